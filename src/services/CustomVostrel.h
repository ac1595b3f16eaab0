#pragma once
// Listens to the push-message client and only logs: that a registration
// token arrived (never its value: it is the device's secret) and who sent a
// message.
#include "engine/Component.h"

class CustomVostrel : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const std::string& from);

private:
    int tokenSub_ = 0;
    int messageSub_ = 0;
};
