#include "CorvaneApp/Shell/SetupStepParts.hpp"

#include "CorvaneApp/Onboarding/Steps/SetupStepBodies.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"

namespace corvane {

namespace {

class CalendarAccessParts final : public SetupCalendar {
public:
    explicit CalendarAccessParts(CalendarWidgetModel& model) : model_(model) {
        connect(&model_, &CalendarWidgetModel::changed, this, &SetupCalendar::changed);
    }
    bool isGranted() const override { return model_.authorization() == CalendarAuthorization::fullAccess; }
    std::optional<CalendarAccessCard> accessCard() const override { return model_.accessCard(); }
    std::optional<std::string> accessNote() const override { return model_.accessNote(); }
    void recheck() override { model_.recheckAuthorization(); }

private:
    CalendarWidgetModel& model_;
};

class ClipboardShortcutParts final : public SetupClipboard {
public:
    explicit ClipboardShortcutParts(ClipboardWidgetModel& model) : model_(model) {
        connect(&model_, &ClipboardWidgetModel::changed, this, &SetupClipboard::changed);
    }
    std::optional<std::string> shortcut() const override {
        if (!model_.hotkeyEnabled()) return std::nullopt;
        return model_.hotkey().displayName();
    }

private:
    ClipboardWidgetModel& model_;
};

}  // namespace

SetupStepParts::SetupStepParts(SetupStepServices services, CalendarWidgetModel* calendar,
                               ClipboardWidgetModel* clipboard)
    : services_(std::move(services)) {
    if (calendar) calendar_ = std::make_unique<CalendarAccessParts>(*calendar);
    if (clipboard) clipboard_ = std::make_unique<ClipboardShortcutParts>(*clipboard);
    services_.calendar = calendar_.get();
    services_.clipboard = clipboard_.get();
    services_.dictation = nullptr;
}

SetupStepParts::~SetupStepParts() = default;

OnboardingStepFactory SetupStepParts::factory() const { return setupStepBodies(services_); }

}  // namespace corvane
