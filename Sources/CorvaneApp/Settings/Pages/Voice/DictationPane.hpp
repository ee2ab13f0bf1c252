#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Pages/Voice/CleanupInstructionsSheet.hpp"
#include "CorvaneApp/Settings/Pages/Voice/SpeechModelRows.hpp"
#include "CorvaneApp/Settings/Pages/Voice/VoicePageRules/VoicePageRules.hpp"

class QLineEdit;
class QVBoxLayout;

namespace corvane {

class DefaultsStore;
class KnownWordsRow;
class LookMenu;
class LookRow;
class LookStatus;
class PermissionWatch;
class SettingsModel;
class VoicePageModels;

// The Voice page: hold-to-dictate's key and language, call notes with their languages, past calls,
// notes online, the words to know and telling voices apart, tidying up, pausing music and the
// permissions dictation still needs; in its more options the microphone, a second language, how to
// tidy, the local model's address and the advanced details. Every value is a model's or a stored
// setting's; the page redraws its rows whenever one may have changed. Made with fixed listeners and
// a fixed download state (canned pictures) it asks the system for nothing and starts nothing.
// Main thread only.
class DictationPane final : public LookPage {
    Q_OBJECT
public:
    struct Services {
        VoicePageModels* dictation = nullptr;  // required
        DefaultsStore* defaults = nullptr;     // required
        SettingsModel* settings = nullptr;     // reveals and "Open past calls"; none: both do nothing
        PermissionWatch* watch = nullptr;      // held while shown; each change applies the hold key
        // Whether the build names an online notes service.
        bool hasNotesService = false;
        // The call listeners, read off the main thread; `done` is dropped once `context` has gone.
        std::function<void(QObject* context, std::function<void(CallListeners)> done)> readCallListeners;
        // Prepares a call language; `done` (whether it found a listener) always runs, page or not.
        std::function<void(const std::string& identifier, std::function<void(bool found)> done)> prepareCallLanguage;
        // Whether the local model reads a language.
        std::function<bool(const std::string& identifier)> modelReads;
        // The language names are shown in; none: the program's language.
        std::string displayLocale;
        // The Whisper models: none leaves their rows out.
        SpeechModelChoices* speechModels = nullptr;
        SpeechModelRows::PickFolder pickModelFolder;  // none: the folder dialog
    };

    DictationPane(Services services, bool moreOptions, std::optional<CallListeners> callListeners,
                  std::optional<std::vector<std::string>> knownWords, QWidget* parent = nullptr);
    ~DictationPane() override;

    // Draws the rows again from the models now (a change schedules this for the next turn).
    void sync();

    // The parts of the page, for the keyboard and for tests.
    LookMenu* holdKeyMenu() const { return holdKeyMenu_; }
    LookMenu* languageMenu() const { return languageMenu_; }
    LookMenu* microphoneMenu() const { return microphoneMenu_; }
    LookMenu* secondaryMenu() const { return secondaryMenu_; }
    LookMenu* callLanguageMenu() const { return callLanguageMenu_; }
    LookRow* howToTidyRow() const { return howToTidy_; }
    LookRow* needsModelRow() const { return needsModel_; }
    LookRow* notesOnlineRow() const { return notesOnline_; }
    LookRow* permissionsHeader() const { return permissionsHeader_; }
    QLineEdit* addressField() const { return addressField_; }
    LookStatus* addressStatus() const { return addressStatus_; }
    // Why the address typed last was not taken; none once it was, or while none was refused.
    std::optional<QString> addressRefusal() const;
    KnownWordsRow* knownWordsRow() const { return knownWords_; }
    SpeechModelRows* speechModelRows() const { return speechModels_; }
    CleanupInstructionsSheet* sheet() const { return sheet_; }
    const CallListeners& callListeners() const { return callListeners_; }
    // The row titles of the main rows and of the more-options part as drawn now.
    std::vector<std::string> rowTitles() const;

    // The page's actions.
    void editInstructions();
    void openPastCalls();
    // "Set the Address" of the tidy-up row: shows the address row and puts the keyboard in its field.
    void showAddress();
    // The window landed a reveal here: the local model's lands in its address field.
    void landedOn(SettingsAnchor anchor) override;
    // Scrolls the page so that the address field shows whole, with a margin around it.
    void bringAddressIntoView();
    void requestInputMonitoring();
    void requestAccessibility();
    void requestMicrophone();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleSync();
    void buildMain(QVBoxLayout* rows, const VoicePageState& state);
    void buildMore(QVBoxLayout* rows, const VoicePageState& state);
    void buildPermissions(QVBoxLayout* rows, const VoicePageState& state);
    void buildCallRows(QVBoxLayout* rows, const VoicePageState& state);
    void buildAddressRow();
    void showAddressRefusal(std::optional<std::string> refusal);
    void readCallListeners();
    void prepareCallModel(const std::string& identifier);
    std::string displayLocale() const;
    void setStoredBool(std::string_view key, bool on);

    Services services_;
    const bool asksCallListeners_;
    CallListeners callListeners_;
    QWidget* main_;
    QWidget* more_;
    KnownWordsRow* knownWords_ = nullptr;
    SpeechModelRows* speechModels_ = nullptr;
    LookRow* address_ = nullptr;
    QLineEdit* addressField_ = nullptr;
    QWidget* addressTrailing_ = nullptr;
    LookStatus* addressStatus_ = nullptr;
    bool addressRefused_ = false;
    LookMenu* holdKeyMenu_ = nullptr;
    LookMenu* languageMenu_ = nullptr;
    LookMenu* microphoneMenu_ = nullptr;
    LookMenu* secondaryMenu_ = nullptr;
    LookMenu* callLanguageMenu_ = nullptr;
    LookRow* howToTidy_ = nullptr;
    LookRow* needsModel_ = nullptr;
    LookRow* notesOnline_ = nullptr;
    LookRow* permissionsHeader_ = nullptr;
    QPointer<CleanupInstructionsSheet> sheet_;
    bool triedRequesting_ = false;
    bool triedAccessibility_ = false;
    bool triedMicrophone_ = false;
    QString lastFocused_;  // the accessible name of the page's control that last had the keyboard
    // "Heard by …" as the rows show it; none without the speech models.
    std::optional<std::string> heardBy() const;
    std::optional<std::string> shownHeardBy_;
    std::optional<int> keepScroll_;  // the place to stay at while rebuilt rows settle
    int keepSerial_ = 0;
    bool syncPending_ = false;
    bool holding_ = false;
    bool readingListeners_ = false;
};

// Registers the Voice page's view over the running models.
class SettingsPageViews;
void registerVoicePage(SettingsPageViews& pages, std::function<DictationPane::Services()> services);

}  // namespace corvane
