/*
 * Puts the calendar, clipboard and dictation models behind the interfaces that the setup steps
 * read. The adapters keep no state of their own: they forward calls to their model and pass its
 * change signals on as their interface's changed. SetupStepParts owns the adapters, writes their
 * pointers into the services and builds the step factory from those. The models are held by
 * reference, so they must outlive this object.
 */
#include "CorvaneApp/Shell/SetupStepParts.hpp"

#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "CorvaneApp/Onboarding/Steps/SetupStepBodies.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "Dictation/HoldKey.hpp"
#include "Text/Localization.hpp"
#include "Text/SpokenLanguages.hpp"

namespace corvane {

namespace {

class CalendarAccessParts final : public SetupCalendar {
public:
    explicit CalendarAccessParts(CalendarWidgetModel& model) : model_(model) {
        // The model's signal goes straight on to the interface's, with no slot between; Qt drops
        // the connection when either object is destroyed.
        connect(&model_, &CalendarWidgetModel::changed, this, &SetupCalendar::changed);
    }
    // Full access alone counts as granted; every other authorization reads as not granted.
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
        // A shortcut that is switched off gives no name, even though the model still has a key set
        // for it.
        if (!model_.hotkeyEnabled()) return std::nullopt;
        return model_.hotkey().displayName();
    }

private:
    ClipboardWidgetModel& model_;
};

// Hold to talk as setup shows it: the dictation model's switch, hold key and languages, so that
// the keys step shows the dictation key beside the clipboard's.
class DictationSetupParts final : public SetupDictation {
public:
    explicit DictationSetupParts(DictationModel& model) : model_(model) {
        // Settings and readiness both end in the one changed signal, so a listener can't tell
        // which of them moved and has to read again what it shows.
        connect(&model_, &DictationModel::settingsChanged, this, &SetupDictation::changed);
        connect(&model_, &DictationModel::readinessChanged, this, &SetupDictation::changed);
    }
    bool isEnabled() const override { return model_.isEnabled(); }
    void setEnabled(bool on) override { model_.setEnabled(on); }
    std::string holdKeyName() const override { return holdkey::displayName(model_.holdKey()); }
    std::string secondLanguage() const override { return model_.secondaryLocaleIdentifier(); }
    void setSecondLanguage(const std::string& id) override { model_.setSecondaryLocaleIdentifier(id); }
    SetupLanguages languages() const override {
        const std::string display = l10n::currentLanguage();
        // Names are written in the program's current language; an identifier that has no name in
        // it falls back to its plain form.
        const auto nameOf = [&](const std::string& id) {
            if (auto name = SpokenLanguages::name(id, display)) return *name;
            return SpokenLanguages::plain(id);
        };
        SetupLanguages result;
        const std::string primary = model_.localeIdentifier();
        // No language chosen: dictation hears the desktop's own.
        result.primaryName = nameOf(primary.empty() ? display : primary);
        for (const std::string& id : model_.availableLocales())
            if (id != primary) result.languages.push_back({id, nameOf(id)});
        return result;
    }
    void applyHotkey() override { model_.applyHotkey(); }

private:
    DictationModel& model_;
};

}  // namespace

SetupStepParts::SetupStepParts(SetupStepServices services, CalendarWidgetModel* calendar,
                               ClipboardWidgetModel* clipboard, DictationModel* dictation)
    : services_(std::move(services)) {
    if (calendar) calendar_ = std::make_unique<CalendarAccessParts>(*calendar);
    if (clipboard) clipboard_ = std::make_unique<ClipboardShortcutParts>(*clipboard);
    if (dictation) dictation_ = std::make_unique<DictationSetupParts>(*dictation);
    // Set after the adapters exist, and set even when there is none: whatever the caller had put
    // in these three fields is replaced, with null for a model that wasn't passed.
    services_.calendar = calendar_.get();
    services_.clipboard = clipboard_.get();
    services_.dictation = dictation_.get();
}

SetupStepParts::~SetupStepParts() = default;

// The services carry plain pointers to the adapters owned here, so this object has to stay as long
// as the factory's bodies are in use.
OnboardingStepFactory SetupStepParts::factory() const { return setupStepBodies(services_); }

}  // namespace corvane
