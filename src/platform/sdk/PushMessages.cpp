/*
 * Keeps two handler maps fed by one id counter. An id is therefore unique across both, and
 * unsubscribe() can erase it from each without knowing its kind.
 */
#include "sdk/PushMessages.h"

#include <vector>

namespace sdk {

int PushMessages::onTokenReceived(TokenHandler h) {
    const int id = next_++;
    tokens_.emplace(id, std::move(h));
    return id;
}

int PushMessages::onMessageReceived(MessageHandler h) {
    const int id = next_++;
    messages_.emplace(id, std::move(h));
    return id;
}

void PushMessages::unsubscribe(int id) {
    tokens_.erase(id);
    messages_.erase(id);
}

// Handlers are copied first: one may unsubscribe while the event runs.
void PushMessages::raiseToken(const std::string& token) {
    // A handler removed during the event still gets this one; handlers run in subscription order.
    std::vector<TokenHandler> hs;
    for (auto& [id, h] : tokens_) hs.push_back(h);
    for (auto& h : hs) h(token);
}

void PushMessages::raiseMessage(const std::string& from) {
    std::vector<MessageHandler> hs;
    for (auto& [id, h] : messages_) hs.push_back(h);
    for (auto& h : hs) h(from);
}

}  // namespace sdk
