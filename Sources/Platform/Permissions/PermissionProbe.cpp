#include "Platform/Permissions/PermissionProbe.hpp"

namespace corvane {

namespace {

class DesktopPermissionProbe final : public PermissionProbe {
public:
    explicit DesktopPermissionProbe(Places places) : places_(std::move(places)) {}

    bool microphoneReachable() override {
        return probes::soundSourceReachable(places_.soundServer, std::chrono::milliseconds(2000));
    }
    bool canListenToKeys() override { return probes::inputExtensionAvailable(places_.display); }
    bool canSynthesizeInput() override { return probes::testExtensionAvailable(places_.display); }
    bool canReadScreen() override { return probes::displayReachable(places_.display); }
    bool calendarStoreAnswers() override {
        return probes::calendarStoreAnswers(places_.busAddress, std::chrono::milliseconds(3000));
    }

private:
    Places places_;
};

}  // namespace

std::unique_ptr<PermissionProbe> PermissionProbe::make(Places places) {
    return std::make_unique<DesktopPermissionProbe>(std::move(places));
}

}  // namespace corvane
