#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallNotes/CallNotesOffers.hpp"
#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "CorvaneApp/Widgets/Clipboard/FormattedCopy.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/CallsLibraryRules.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"

namespace corvane {

// The one model behind the Calls page: the stored calls as last loaded, the chosen call, its tab
// and the search; the transcript line lit after a jump to a spoken moment; which call is being
// taken now and which is being read from a recording; and the page's passing marks (naming sheet,
// rename in place, a recording dragged over, just copied, notes being written again). Its edits
// show at once in memory, then save through the notes controller's hooks or the store and load
// again. Loads run off the main thread; only the newest one publishes. A library over the preview
// store never loads and never saves. Main thread only.
class CallNotesLibrary final : public QObject {
    Q_OBJECT

public:
    // What the page shows of a call that only its whole text tells, worked out once off the main
    // thread when the call is loaded: who spoke among the lines without echoes, and its texts folded
    // for the search.
    struct Worked {
        CallPeople::Heard heard;
        CallsCard::SearchText search;
        static Worked of(const MeetingRecord& record, const std::optional<std::string>& page);
    };
    // Kept with the call it was worked out from; it follows from the call, so two calls with equal
    // records are equal whatever they keep.
    struct Kept {
        std::shared_ptr<const Worked> worked;
        bool operator==(const Kept&) const { return true; }
    };
    // One stored call. Its identity is the folder's own name, never the whole path.
    struct Call {
        std::filesystem::path folder;
        MeetingRecord record;
        std::optional<std::string> page;  // Notes.md; none when missing or unreadable
        Kept kept = {};                   // none for a call changed in memory until worked out again

        std::string name() const { return folder.filename().string(); }
        bool operator==(const Call&) const = default;
    };
    using Tab = CallsPageTab;
    struct Spotlight {
        std::string call;
        size_t entry = 0;  // into MeetingTimeline::entries(record, longestShown)
        int64_t serial = 0;
        bool lit = true;
        bool operator==(const Spotlight&) const = default;
    };
    struct TakeNotes {
        std::function<MeetingNotesFlow::HandButton()> state;
        std::function<void()> press;
    };
    struct Renaming {
        std::string call;
        int64_t entry = 0;  // index of the transcript entry
        bool operator==(const Renaming&) const = default;
    };
    struct WordAnswer {
        std::string best;
        std::vector<std::string> heard;
        bool use = false;
        std::optional<std::string> listed;
        bool operator==(const WordAnswer&) const = default;
    };
    struct Recordings {
        std::function<std::optional<RecordingReading>()> reading;
        std::function<bool(const std::filesystem::path&)> takes;
        std::function<void()> add;
        std::function<void(const std::filesystem::path&)> drop;
        std::function<void()> stop;
    };
    struct Dropping {
        std::optional<std::string> fileName;
        std::optional<double> seconds;
        bool operator==(const Dropping&) const = default;
    };
    struct Copied {
        std::string call;
        Tab tab = Tab::notes;
        bool operator==(const Copied&) const = default;
    };
    struct Live {
        QPointer<CallNotesLive> call;
        // Opened from the keyboard, the window takes the keyboard once it shows.
        std::function<void(bool takeKeyboard)> openWindow;
        std::function<bool()> isPaused;
    };
    using RedoOutcome = CallsLibraryRules::RedoOutcome;
    struct Offering {
        std::function<CallNotesOffers(const Call&)> offers;
        // Writes the call's notes again online; `done` comes back on the main thread.
        std::function<void(const Call&, std::function<void(RedoOutcome)> done)> redo;
    };
    struct Redone {
        std::string call;
        std::string said;
        bool operator==(const Redone&) const = default;
    };
    struct DayGroup {
        Date day;
        std::string heading;
        std::vector<Call> calls;
        bool operator==(const DayGroup&) const = default;
    };
    using SaveNames = std::function<void(const std::filesystem::path&, const std::vector<MeetingVoiceName>&)>;
    using CheckWord = std::function<void(const std::filesystem::path&, const WordAnswer&)>;
    // Writes a stored call's notes again with this computer's local model; `done` on the main
    // thread once they are saved, written or not.
    using WriteAgain = std::function<void(const std::filesystem::path& folder, std::function<void()> done)>;
    // The notes being written now: whether a call's are, and the Stop that calls them off.
    struct NotesWriting {
        std::function<bool(const std::filesystem::path& folder)> isWriting;
        std::function<void(const std::filesystem::path& folder)> stop;
    };

    // What the library uses of the rest of the program; every member may be left empty, and then
    // that service does nothing (no clock: marks never fade on their own).
    struct Services {
        IslandClock* clock = nullptr;
        // Puts names into a page and carries out word answers, for edits without the notes
        // controller's hooks and for the in-memory change.
        std::shared_ptr<const MeetingNotesRules> rules;
        // The program's own copy onto the clipboard (with its HTML and RTF).
        std::function<void(const std::string& text, const FormattedCopy& formatted)> copy;
        // Says a short word to a screen reader ("Copied").
        std::function<void(const std::string&)> announce;
        // Shows a file in the file manager.
        std::function<void(const std::filesystem::path&)> reveal;
        // The calendar the copied transcript's times follow (the machine's by default).
        CallsCard::Calendar calendar;
        // How a load reads a call's notes page, on a pool thread; the store's by default.
        std::function<std::optional<std::string>(const MeetingStore&, const std::filesystem::path&)> readPage;
    };

    // What the state gallery shows: canned calls, the first one carrying every per-call mark.
    struct Preview {
        std::vector<Call> calls;
        Tab tab = Tab::notes;
        std::optional<double> spotlightAt;
        std::string search;
        MeetingNotesFlow::HandButton hand = MeetingNotesFlow::HandButton::takeNotes;
        bool naming = false;
        std::optional<size_t> renamingAt;
        std::optional<RecordingReading> reading;
        std::optional<Dropping> dropping;
        bool copied = false;
        bool live = false;
        std::vector<CallLive::Hearing> hearing;
        std::optional<CallNotesOffers> offers;
        std::optional<std::string> redone;
    };

    static constexpr double calmSpotlight = 1.5;
    static constexpr double litSpotlight = 1.0;
    static constexpr double copiedFor = 1.6;

    CallNotesLibrary(MeetingStore store, Services services, QObject* parent = nullptr);
    // Over the preview store, with the preview's calls loaded and hooks that only answer.
    CallNotesLibrary(Preview preview, Services services, QObject* parent = nullptr);
    ~CallNotesLibrary() override;

    // Observed fields.
    const std::vector<Call>& calls() const { return calls_; }
    // The folder names of calls whose record cannot be read, as the last load found them.
    const std::vector<std::string>& unreadable() const { return unreadable_; }
    // Shows a call folder by its name in the file manager, a call whose record cannot be read too.
    void revealFolder(const std::string& name);
    bool loaded() const { return loaded_; }
    const std::optional<std::string>& selection() const { return selection_; }
    Tab tab() const { return tab_; }
    const std::optional<Spotlight>& spotlight() const { return spotlight_; }
    const std::string& search() const { return search_; }
    int searchRequest() const { return searchRequest_; }
    const std::optional<std::string>& naming() const { return naming_; }
    const std::optional<Renaming>& renaming() const { return renaming_; }
    const std::optional<Dropping>& dropping() const { return dropping_; }
    const std::optional<Copied>& copied() const { return copied_; }
    const std::optional<std::string>& redoing() const { return redoing_; }
    const std::optional<Redone>& redone() const { return redone_; }

    void setSelection(const std::optional<std::string>& folderName);
    void setTab(Tab tab);
    void setSearch(const std::string& search);
    // The main window's Find: asks the search field to take the focus.
    void raiseSearchRequest();
    void setNaming(const std::optional<std::string>& folderName);
    void setRenaming(const std::optional<Renaming>& renaming);
    void setDropping(const std::optional<Dropping>& dropping);

    // Hooks (not observed).
    const std::optional<TakeNotes>& takeNotes() const { return takeNotes_; }
    const std::optional<Recordings>& recordings() const { return recordings_; }
    const std::optional<Live>& live() const { return live_; }
    const std::optional<Offering>& offering() const { return offering_; }
    void setTakeNotes(std::optional<TakeNotes> hook) { takeNotes_ = std::move(hook); }
    void setSaveNames(SaveNames hook) { saveNames_ = std::move(hook); }
    void setCheckWord(CheckWord hook) { checkWord_ = std::move(hook); }
    void setWriteAgain(WriteAgain hook) { writeAgain_ = std::move(hook); }
    bool writesAgain() const { return static_cast<bool>(writeAgain_); }
    void setNotesWriting(NotesWriting hook) { notesWriting_ = std::move(hook); }
    // Whether the call's notes are being written now, so that they can be stopped.
    bool isWriting(const Call& call) const { return notesWriting_.isWriting && notesWriting_.isWriting(call.folder); }
    void stopWriting(const Call& call);
    void setRecordings(std::optional<Recordings> hook);
    void setLive(std::optional<Live> hook);
    void setOffering(std::optional<Offering> hook) { offering_ = std::move(hook); }
    // The importer's reading changed: the views read it again through `recordings`.
    void noteReadingChanged() { emit readingChanged(); }

    const MeetingStore& store() const { return store_; }
    bool isPreview() const;

    // Loading.
    void reload(const std::optional<std::string>& selecting = std::nullopt, std::optional<double> saidAt = std::nullopt,
                bool reduceMotion = false);
    void reloadOnNewest();
    // How many loads have started, and how many came back (published or dropped).
    uint64_t loadsStarted() const { return generation_; }
    uint64_t loadsFinished() const { return finished_; }

    // The calls the search finds. A search runs on a pool thread: until it comes back, the hits of
    // the one before stand (every call before the first).
    std::vector<Call> shown() const;
    // Whether the hits shown are those of the search as it stands.
    bool searched() const;
    // How many searches have started, and how many of them published their hits.
    uint64_t searchesStarted() const { return searchGeneration_->load(); }
    uint64_t searchesPublished() const { return searchesPublished_; }
    std::optional<Call> selected() const;
    Call current(const Call& call) const;
    bool isLive(const Call& call) const;
    bool isRead(const Call& call) const;
    std::optional<RecordingReading> reading() const;
    void showSaid(double at, const Call& call, bool reduceMotion);

    // Edits and actions.
    void name(const Call& call, const std::vector<MeetingVoiceName>& names);
    void check(const Call& call, const WordAnswer& answer);
    void copy(const Call& call);
    bool justCopied(const Call& call) const;
    // The file `reveal` shows for the call on the current tab.
    std::filesystem::path revealed(const Call& call) const;
    void reveal(const Call& call);
    void redo(const Call& call);
    // Writes the call's notes again with these hooks, without asking its offers first: a page that
    // waits for the online service offers no redo, yet its banner's "Try again" starts one.
    void rewrite(const Call& call, const Offering& offering);
    // The "Try again" of notes not written: the local model is asked again, while `redoing` names
    // the call; nothing while another call is written again or without the hook.
    void writeAgain(const Call& call);

    // The rules, on the library's own values.
    static bool matches(std::string_view search, const Call& call);
    // Who spoke in the call, and its people, from what was worked out when it was loaded.
    static CallPeople::Heard heard(const Call& call);
    static std::vector<CallPeople::Person> people(const Call& call);
    static bool canName(const Call& call) { return call.record.endedAt.has_value() && !heard(call).voices.empty(); }
    static bool canName(const MeetingRecord& record) { return CallsLibraryRules::canName(record); }
    static std::vector<MeetingVoiceName> sorted(std::vector<MeetingVoiceName> names) {
        return CallsLibraryRules::sorted(std::move(names));
    }
    static std::vector<DayGroup> days(const std::vector<Call>& calls, Date now, const CallsCard::Calendar& calendar);
    static std::string markdownTranscript(const MeetingRecord& record, const CallsCard::Calendar& calendar);

signals:
    void callsChanged();
    void loadedChanged();
    void selectionChanged();
    void tabChanged();
    void spotlightChanged();
    void searchChanged();
    // The hits of a search came back: `shown` changed.
    void shownChanged();
    void searchRequestChanged();
    void namingChanged();
    void renamingChanged();
    void droppingChanged();
    void copiedChanged();
    void redoingChanged();
    void redoneChanged();
    // Not observed fields, but what the views draw from them changed: the live call's record,
    // folder, outcome or words heard now, or the recording being read.
    void liveChanged();
    void readingChanged();

private:
    struct Moment {
        std::string call;
        double time = 0;
        bool reduceMotion = false;
    };
    void setCalls(std::vector<Call> calls);
    void setLoaded();
    void setSpotlight(const std::optional<Spotlight>& spotlight);
    void setCopied(const std::optional<Copied>& copied);
    void setRedoing(const std::optional<std::string>& redoing);
    void setRedone(const std::optional<Redone>& redone);
    void published(std::vector<Call> calls);
    void unlight(int64_t serial);
    void replaceCall(const Call& call);
    // Starts the search as it stands over the calls as they stand; a search still running is
    // dropped. Among the last hits only, when the search only grew narrower.
    void startSearch();
    // Whether the search as last answered shows the call.
    bool isShown(const Call& call) const;
    // Works out again, off the main thread, what a call changed in memory keeps.
    void workOut(const Call& call);
    std::unique_ptr<IslandClock::Task> after(double seconds, std::function<void()> callback);

    MeetingStore store_;
    Services services_;
    std::vector<Call> calls_;
    std::vector<std::string> unreadable_;
    bool loaded_ = false;
    std::optional<std::string> selection_;
    Tab tab_ = Tab::notes;
    std::optional<Spotlight> spotlight_;
    std::string search_;
    int searchRequest_ = 0;
    // The search the hits are for, none before the first; the folder names of the calls found.
    std::optional<std::string> searchedFor_;
    std::vector<std::string> hits_;
    std::shared_ptr<std::atomic<uint64_t>> searchGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t searchesPublished_ = 0;
    std::optional<TakeNotes> takeNotes_;
    std::optional<std::string> naming_;
    std::optional<Renaming> renaming_;
    SaveNames saveNames_;
    CheckWord checkWord_;
    WriteAgain writeAgain_;
    NotesWriting notesWriting_;
    std::optional<Recordings> recordings_;
    std::optional<Dropping> dropping_;
    std::optional<Copied> copied_;
    std::optional<Live> live_;
    std::vector<QMetaObject::Connection> liveConnections_;
    std::optional<Offering> offering_;
    std::optional<std::string> redoing_;
    std::optional<Redone> redone_;
    // The newest load's number; a load whose number is older publishes nothing and stops reading.
    std::shared_ptr<std::atomic<uint64_t>> latest_ = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t generation_ = 0;
    uint64_t finished_ = 0;
    int64_t spotlights_ = 0;
    std::unique_ptr<IslandClock::Task> fading_;
    std::unique_ptr<IslandClock::Task> copiedEnds_;
    std::optional<Moment> pendingMoment_;
    bool pendingNewest_ = false;
    // The preview's live model, owned here.
    std::unique_ptr<CallNotesLive> previewLive_;
};

// The hook through which the rest of the program opens the Calls page on a call. The main window
// fills `open` (its Calls section, brought forward) and `isShowing`.
class CallsPage {
public:
    explicit CallsPage(std::unique_ptr<CallNotesLibrary> library) : library_(std::move(library)) {}

    CallNotesLibrary& library() const { return *library_; }
    std::function<void()> open;
    std::function<bool()> isShowing;

    // Reloads selecting the folder's call (the newest with none) and opens the page.
    void show(const std::optional<std::filesystem::path>& folder);
    // Reloads selecting the call, shows the tab and opens the page.
    void show(const std::filesystem::path& folder, CallNotesLibrary::Tab tab);
    bool showing() const { return isShowing && isShowing(); }

private:
    std::unique_ptr<CallNotesLibrary> library_;
};

}  // namespace corvane
