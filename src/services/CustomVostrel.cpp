/*
 * Subscribes to the push client's token and message events in Start, logs each one, and gives both
 * subscriptions back in OnDestroy.
 */
#include "services/CustomVostrel.h"

#include <spdlog/spdlog.h>

#include "engine/Object.h"
#include "sdk/PushMessages.h"
#include "sdk/UrlCheck.h"

void CustomVostrel::Start() {
    // The callbacks capture this handle, not a raw pointer, so an event that arrives after the
    // component is gone is ignored.
    engine::Ref<CustomVostrel> self(this);
    tokenSub_ = sdk::PushMessages::onTokenReceived([self](const std::string& token) {
        if (self) self->OnTokenReceived(token);
    });
    messageSub_ = sdk::PushMessages::onMessageReceived([self](const std::string& from) {
        if (self) self->OnMessageReceived(from);
    });
}

void CustomVostrel::OnDestroy() {
    // An id of 0 means not subscribed; both are reset below, so a repeated call does nothing.
    if (tokenSub_) sdk::PushMessages::unsubscribe(tokenSub_);
    if (messageSub_) sdk::PushMessages::unsubscribe(messageSub_);
    tokenSub_ = messageSub_ = 0;
}

void CustomVostrel::OnTokenReceived(const std::string&) {
    spdlog::info("push: a registration token was received");
}

void CustomVostrel::OnMessageReceived(const std::string& from) {
    // The sender is outside text: only its safe characters reach the log.
    spdlog::info("Received a new message from: {}", sdk::safePathPart(from, "(unknown)"));
}
