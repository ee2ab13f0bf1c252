#pragma once

#include <memory>

namespace corvane {

class CallsPage;
class CorvaneCopy;
class IslandClock;
class CallNotesParts;
class ReduceMotion;
class ScreenReaderStatus;
class SettingsWindowParts;
class SpeechSink;

// The Calls page's model as the application runs it: one CallsPage over the workspace's Meetings
// folder, copying through the program's own copy, speaking "Copied" while a screen reader runs and
// showing files in the file manager; handed to the main window, which opens it and tells whether
// it shows.
class CallsPageParts {
public:
    struct Hooks {
        IslandClock* clock = nullptr;
        CorvaneCopy* copy = nullptr;
        SettingsWindowParts* settingsWindow = nullptr;
        ReduceMotion* reduceMotion = nullptr;
        // The notes controller, which makes the page once and hooks its library to the call
        // being taken; without one the page is made here over the store alone.
        CallNotesParts* notes = nullptr;
    };

    explicit CallsPageParts(Hooks hooks);
    ~CallsPageParts();

    CallsPage& page() { return *page_; }

private:
    std::unique_ptr<ScreenReaderStatus> screenReader_;
    std::unique_ptr<SpeechSink> speech_;
    std::unique_ptr<CallsPage> ownPage_;
    CallsPage* page_ = nullptr;
};

}  // namespace corvane
