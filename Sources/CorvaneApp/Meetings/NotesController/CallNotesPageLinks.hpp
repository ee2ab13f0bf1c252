#pragma once

#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

class CallNotesController;
class CallsPage;
class LiveTranscriptWindowController;
class RecordingImporter;
struct LiveTranscriptActions;

// Where the notes controller leads the person: the Calls page (made on first use and kept), whose
// library works on the store's calls and comes back here for what touches the call being taken;
// the live transcript window with its actions; the recordings read into calls, whose saved calls
// glance in the island; and the notes cards' actions (copy, Try again, Stop), names and words
// checked. Part of the controller it serves, which outlives it. Main thread only.
class CallNotesPageLinks final {
public:
    explicit CallNotesPageLinks(CallNotesController& notes);
    ~CallNotesPageLinks();
    CallNotesPageLinks(const CallNotesPageLinks&) = delete;
    CallNotesPageLinks& operator=(const CallNotesPageLinks&) = delete;

    CallsPage& callsPage();
    bool madeCallsPage() const { return madeCallsPage_ != nullptr; }
    // The Calls page, when it shows, reads the store again.
    void refresh();
    // The recording importer the Calls page and the island read through; its saved calls glance.
    void setImporter(RecordingImporter* importer);
    // An importer only read through, its callbacks left unconnected (a canned controller's).
    void readThrough(RecordingImporter* importer);

    void showCall(const std::string& folderName);
    void showCallsPage();
    void addRecording();
    void stopReading();
    std::optional<RecordingReading> reading() const;
    bool addsRecordings() const;
    void showNotes();
    void copyNotes();
    // The notes-ready card's "Try again" of notes that could not be written: the saved call's
    // notes are asked for once more and announced as the first time.
    void retryNotes();
    // The writing card's Stop: the notes being written are called off, the transcript stays, and
    // the call shows its notes as not written, with Try again.
    void stopWritingNotes();
    // Writes a stored call's notes again (the Calls page's Try again); `done` once they are saved.
    void writeNotesAgain(const std::filesystem::path& folder, std::function<void()> done);
    void saveNames(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder);
    void checkWord(const CallNotesLibrary::WordAnswer& answer, const std::filesystem::path& folder);
    // `takeKeyboard`: asked for from the keyboard, the window takes it once it shows.
    void openLiveWindow(bool takeKeyboard = false);
    LiveTranscriptWindowController* liveWindow() const { return liveWindow_.get(); }
    LiveTranscriptActions liveActions();
    // `notWritten`: the local model was asked and gave no notes; the glance says so.
    void recordingSaved(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                        const std::filesystem::path& folder, bool notWritten = false);
    // Folder names from outside (a notice, a Calls tab row): none for an empty name, "." or "..",
    // or one holding "/" or NUL.
    static std::optional<std::string> safeFolderName(const std::string& name);

private:
    void nameLiveCall(const std::vector<MeetingVoiceName>& names);

    CallNotesController& notes_;
    std::shared_ptr<CallsPage> madeCallsPage_;
    std::shared_ptr<LiveTranscriptWindowController> liveWindow_;
    QPointer<RecordingImporter> importer_;
};

}  // namespace corvane
