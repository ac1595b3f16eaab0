#pragma once
// The app-services side of the desktop build: the bootstrap the database
// client is configured with, the analytics share event, the lookup of
// installed games and the game's own identifier. A desktop has no store and
// no installed phone games, so the lookup finds only what tests put in.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class AppServices {
public:
    static constexpr const char* kAppIdEnv = "STUNTBIKE_APP_ID";
    static constexpr std::string_view kAppId = "com.brindlefox.velmora.quintaro";

    // The game's own package identifier: the environment variable when set
    // and not empty, else kAppId.
    static std::string appIdentifier();

    // The bootstrap: remembers the database address the services run with.
    static void initialize(std::string databaseUrl);
    static bool initialized() { return initialized_; }
    static const std::string& databaseUrl() { return databaseUrl_; }

    // The analytics share event (the group id is a package id); recorded and
    // logged.
    static void logShare(const std::string& groupId);
    static const std::vector<std::string>& shares() { return shares_; }

    // True when a game with this package id is installed. `error` is set when
    // the lookup itself failed (the answer is then false).
    static bool launchIntentFor(const std::string& packageId, std::string& error);
    static std::set<std::string>& installedPackages() { return installed_; }

    // Back to the state of a fresh start (tests).
    static void reset();

private:
    static inline bool initialized_ = false;
    static inline std::string databaseUrl_;
    static inline std::vector<std::string> shares_;
    static inline std::set<std::string> installed_;
};

}  // namespace sdk
