/*
 * Keeps the service state in static members that the whole process shares; what the calls store
 * stays until reset() clears it.
 */
#include "sdk/AppServices.h"

#include <cstdlib>

#include <spdlog/spdlog.h>

namespace sdk {

std::string AppServices::appIdentifier() {
    const char* v = std::getenv(kAppIdEnv);
    return v && *v ? std::string(v) : std::string(kAppId);
}

void AppServices::initialize(std::string databaseUrl) {
    databaseUrl_ = std::move(databaseUrl);
    initialized_ = true;
}

void AppServices::logShare(const std::string& groupId) {
    shares_.push_back(groupId);
    spdlog::info("analytics: share event, group {}", groupId);
}

bool AppServices::launchIntentFor(const std::string& packageId, std::string& error) {
    // Cleared first, so text left from an earlier call cannot be read as a failed lookup.
    error.clear();
    if (packageId.empty()) return false;
    return installed_.count(packageId) > 0;
}

void AppServices::reset() {
    initialized_ = false;
    databaseUrl_.clear();
    shares_.clear();
    installed_.clear();
}

}  // namespace sdk
