#pragma once
// The push-message client: two events, a new registration token and a
// received message (with its sender). A desktop has no push service, so
// nothing raises them but tests and tools; a phone backend would raise them
// on the main thread.
//
// The token is a secret of the device: handlers must not log or store it.
#include <functional>
#include <map>
#include <string>

namespace sdk {

class PushMessages {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const std::string& from)>;

    static int onTokenReceived(TokenHandler h);
    static int onMessageReceived(MessageHandler h);
    static void unsubscribe(int id);

    static void raiseToken(const std::string& token);
    static void raiseMessage(const std::string& from);
    static size_t subscribers() { return tokens_.size() + messages_.size(); }

private:
    static inline int next_ = 1;
    static inline std::map<int, TokenHandler> tokens_;
    static inline std::map<int, MessageHandler> messages_;
};

}  // namespace sdk
