#include "CorvaneApp/Shell/CallsPageParts.hpp"

#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowController.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowView.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesPageBlocks.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "CorvaneApp/Shell/CallNotesParts.hpp"
#include "CorvaneApp/Shell/SettingsWindowParts.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/FileReveal/FileReveal.hpp"

namespace corvane {

CallsPageParts::CallsPageParts(Hooks hooks)
    : screenReader_(ScreenReaderStatus::makeDefault()), speech_(SpeechSink::speechDispatcher()) {
    CallNotesLibrary::Services services;
    services.clock = hooks.clock;
    if (CorvaneCopy* copy = hooks.copy)
        services.copy = [copy](const std::string& text, const FormattedCopy& formatted) { copy->put(text, formatted); };
    ScreenReaderStatus* reader = screenReader_.get();
    SpeechSink* speech = speech_.get();
    services.announce = [reader, speech](const std::string& text) {
        if (reader && speech && reader->screenReaderRuns()) speech->speak(text);
    };
    services.reveal = [](const std::filesystem::path& path) { FileReveal::reveal(path); };
    if (CallNotesParts* notes = hooks.notes) {
        page_ = &notes->callsPage(std::move(services));
    } else {
        ownPage_ = std::make_unique<CallsPage>(std::make_unique<CallNotesLibrary>(MeetingStore(), std::move(services)));
        page_ = ownPage_.get();
    }

    // The main window opens the page and tells whether it shows; both ask the window anew, since
    // it can be closed and made again.
    SettingsWindowParts* settings = hooks.settingsWindow;
    if (!settings) return;
    page_->open = [settings] {
        if (CorvaneWindowController* window = settings->window()) window->openCalls();
    };
    page_->isShowing = [settings] {
        CorvaneWindowController* window = settings->window();
        return window && window->callsPageIsShowing();
    };
    // The no-model page's "Open Settings": the Voice page at the local model's address.
    CallNotesPageBlocks::openLocalModelSettings() = [settings] {
        settings->settings().setShowsCalls(false);
        settings->settings().reveal(SettingsAnchor::localModel);
    };
    CallNotesLibrary* library = &page_->library();
    CallsPageHooks calls;
    ReduceMotion* motion = hooks.reduceMotion;
    calls.makeView = [library, motion](QWidget* parent) -> QWidget* {
        return new CallNotesView(
            *library, [motion] { return motion && motion->reduceMotion(); }, recordingLength, parent);
    };
    calls.reload = [library] { library->reload(); };
    calls.focusSearch = [library] { library->raiseSearchRequest(); };
    if (CorvaneWindowController* window = settings->window()) window->setCallsPage(std::move(calls));
}

CallsPageParts::~CallsPageParts() = default;

}  // namespace corvane
