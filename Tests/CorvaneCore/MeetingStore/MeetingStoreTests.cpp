/*
 * Runs MeetingStore on folders under a temporary home and checks what is left on disk: folder
 * names, file modes, bytes, modification times and the errors thrown. Most tests take the same
 * path: makeFolder creates an empty call folder, saveTranscript puts the record and transcript in
 * it, the notes methods work on the page beside them, and the loading and listing methods read the
 * result. MeetingStoreTest supplies the store and a small set of notes rules whose results can be
 * worked out by hand. File states taken before and after a call show whether it wrote at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "MeetingStore/MeetingWaitingLine.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {
namespace fs = std::filesystem;

const Date kStart{1772616600};  // 2026-03-04T09:30:00Z
constexpr std::string_view kZone = "UTC";

// Builds a finished ten-minute call; the end and the event's start follow the start that is passed
// in. Voice 1 speaks the only segment and is named Ana, so pages that say "Person 1" come out as
// "Ana", while "Person 2" stays until a test names that voice.
MeetingRecord call(std::string title = "Weekly review", Date start = kStart) {
    MeetingRecord record("us.zoom.xos", "Zoom", MeetingLink::Provider::zoom, start, start.addingSeconds(600), {"en-US"},
                         {MeetingSegment(MeetingSpeaker::them, 1, 2, "Hello there", 1)},
                         MeetingEvent{std::move(title), start, {"Ana", "Bo"}}, {{3, "jot"}}, {4}, {}, {}, {},
                         std::nullopt, {{1, "Ana", false}}, std::nullopt, std::nullopt, std::nullopt);
    return record;
}

// Names "Person 1" become the given name; a word answer replaces the heard forms everywhere.
class SimpleRules : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord& record) const override {
        std::string text(page);
        for (const auto& name : record.names) {
            auto label = MeetingRecord::personLabel(name.voice);
            // The search resumes at the spot just replaced, so it relies on names that do not
            // contain the label themselves, as Ana, Bo and Bea do not.
            for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at))
                text.replace(at, label.size(), name.name);
        }
        return text;
    }
    // Replaces the first match of each form in each segment and returns how many replacements it
    // made. With form "Hello" and word "Hi", "Hello there" becomes "Hi there" and the result is 1.
    // A result of 0 means the record is as it was, and the WordAnswers test expects its file to be
    // left alone then.
    int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const override {
        int changed = 0;
        for (auto& segment : record.segments)
            for (const auto& form : forms)
                if (auto at = segment.text.find(form); at != std::string::npos) {
                    segment.text.replace(at, form.size(), word);
                    ++changed;
                }
        return changed;
    }
    // Takes the word's row off the page for either answer, and puts the word in place of the heard
    // forms only when use is true. From "- Kubernetes\nWe use cooper netties\n" a refusal leaves
    // "We use cooper netties\n" and an acceptance leaves "We use Kubernetes\n".
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>& heard, bool use,
                       const std::optional<std::string>&) const override {
        std::string text(page);
        // The newline is part of the row, so erasing it leaves no blank line behind.
        auto row = "- " + std::string(word) + "\n";
        if (auto at = text.find(row); at != std::string::npos) text.erase(at, row.size());
        if (use)
            for (const auto& form : heard)
                for (auto at = text.find(form); at != std::string::npos; at = text.find(form, at))
                    text.replace(at, form.size(), word);
        return text;
    }
};

// Keeps the modification time next to the bytes, because writing the same bytes again would go
// unnoticed if only the contents were compared.
struct FileState {
    std::string bytes;
    struct timespec mtime;
};

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. If stat
// fails, the failure is recorded and the zeroed info is used.
FileState stateOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {test::readFile(path), info.st_mtim};
}

void expectUntouched(const fs::path& path, const FileState& before) {
    auto after = stateOf(path);
    EXPECT_EQ(after.bytes, before.bytes) << path;
    EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec) << path;
    // Two writes can fall within the same second, so the nanoseconds are compared as well.
    EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec) << path;
}

class MeetingStoreTest : public test::IsolatedTest {
protected:
    // Built from home, which belongs to the base class and so exists first. The fixture does not
    // create the root: makeFolder does so on first use, and tests that need it earlier create it
    // themselves.
    MeetingStore store{home.root() / "w" / "Meetings"};
    SimpleRules rules;
};

TEST_F(MeetingStoreTest, SavesAPrivateFolderWithASortedRecordThatReadsBack) {
    home.setEnv("CORVANE_WORKSPACE", (home.root() / "w").string());
    // With a umask of 0 the system masks no permission bits, so the 0700 and 0600 checked below
    // must come from the store. The umask belongs to the whole process, so it is put back as soon
    // as the files are written.
    auto saved = ::umask(0);
    // The default constructor takes its root from CORVANE_WORKSPACE, so the variable has to be set
    // before this line.
    MeetingStore fromEnvironment;
    EXPECT_EQ(fromEnvironment.root, home.root() / "w" / "Meetings");
    auto record = call();
    // The record file keeps whole seconds and drops the rest: 09:30:00.6 is stored as 09:30:00,
    // not rounded up to 09:30:01. That is why the record read back equals a plain call() at the
    // end.
    record.startedAt = kStart.addingSeconds(0.6);
    auto folder = fromEnvironment.makeFolder(record, kZone);
    fromEnvironment.saveTranscript(record, folder, kZone);
    ::umask(saved);

    EXPECT_EQ(test::modeOf(fromEnvironment.root), 0700u);
    EXPECT_EQ(test::modeOf(folder), 0700u);
    EXPECT_EQ(test::modeOf(folder / "meeting.json"), 0600u);
    EXPECT_EQ(test::modeOf(folder / "Transcript.md"), 0600u);

    auto text = test::readFile(folder / "meeting.json");
    auto parsed = parseJson(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(text, writeJson(*parsed, kPrettySorted));  // indented, keys sorted at every level
    // The comparison covers the whole object, so an extra key fails it too. Empty lists are still
    // written as [], while values that are not set, such as the notes writer, have no key.
    auto expected = parseJson(R"({
        "appName": "Zoom", "bundleID": "us.zoom.xos", "site": "zoom",
        "startedAt": "2026-03-04T09:30:00Z", "endedAt": "2026-03-04T09:40:00Z",
        "languages": ["en-US"],
        "segments": [{"speaker": "them", "start": 1, "end": 2, "text": "Hello there", "person": 1}],
        "event": {"title": "Weekly review", "start": "2026-03-04T09:30:00Z", "attendees": ["Ana", "Bo"]},
        "jots": [{"at": 3, "text": "jot"}], "marks": [4], "pauses": [], "listenings": [], "shadow": [],
        "names": [{"voice": 1, "name": "Ana", "isYou": false}]})");
    EXPECT_EQ(*parsed, *expected);

    auto back = fromEnvironment.loadRecord(folder);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, call());
}

TEST_F(MeetingStoreTest, FoldersOfOneMinuteAndTitleAreNumberedAtTheEnd) {
    auto first = store.makeFolder(call(), kZone);
    auto second = store.makeFolder(call(), kZone);
    auto third = store.makeFolder(call(), kZone);
    auto name = first.filename().string();
    EXPECT_TRUE(name.starts_with("2026-03-04 09.30")) << name;
    // Numbering starts at 2, since the first folder keeps the plain name.
    EXPECT_EQ(second.filename().string(), name + " 2");
    EXPECT_EQ(third.filename().string(), name + " 3");
    // makeFolder only claims the name; the record arrives with saveTranscript.
    EXPECT_TRUE(fs::is_empty(first));
}

TEST_F(MeetingStoreTest, AFolderNamedWithAnEnDashBeforeIsReadAsItIsBesideANewOne) {
    const auto older = store.root / "2026-03-04 08.00 \u2013 Zoom";
    fs::create_directories(older);
    // 5400 seconds before 09:30 is 08:00, which matches the time in the folder name made by hand
    // above.
    store.saveTranscript(call("Older", kStart.addingSeconds(-5400)), older, kZone);
    const auto newer = store.makeFolder(call(), kZone);
    store.saveTranscript(call(), newer, kZone);
    EXPECT_NE(newer.filename().string().find(" \u2014 "), std::string::npos) << newer;
    std::vector<fs::path> listed;
    for (const auto& [folder, record] : store.calls()) listed.push_back(folder);
    EXPECT_EQ(listed, (std::vector<fs::path>{newer, older}));
    ASSERT_TRUE(store.loadRecord(older));
    EXPECT_EQ(store.loadRecord(older)->startedAt, kStart.addingSeconds(-5400));
}

TEST_F(MeetingStoreTest, SavingIntoAMissingFolderFailsAndMakesNothing) {
    auto gone = store.root / "gone";
    // Saving does not create the folder again, so a call removed in the meantime does not come
    // back as a folder.
    EXPECT_THROW(store.saveTranscript(call(), gone, kZone), FileError);
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(MeetingStoreTest, ARewrittenFileIsPrivateWhateverItWasBefore) {
    auto folder = store.makeFolder(call(), kZone);
    // Starts with a record that others may read, because a write that kept the old file's mode
    // would leave it at 0644.
    test::writeFile(folder / "meeting.json", "{}");
    ::chmod((folder / "meeting.json").c_str(), 0644);
    store.saveTranscript(call(), folder, kZone);
    EXPECT_EQ(test::modeOf(folder / "meeting.json"), 0600u);
}

TEST_F(MeetingStoreTest, RemoveRefusesAnythingButACallFolder) {
    auto folder = store.makeFolder(call(), kZone);
    store.saveTranscript(call(), folder, kZone);
    auto nested = folder / "inner";
    fs::create_directories(nested);
    auto outside = home.root() / "outside";
    fs::create_directories(outside);
    test::writeFile(outside / "keep.txt", "keep");
    auto hidden = store.root / ".hidden";
    fs::create_directories(hidden);
    auto link = store.root / "link";
    fs::create_directory_symlink(outside, link);

    // A folder can be removed only if it is a real, visible folder directly under the root. These
    // are the root itself, a folder one level too deep, one outside, a hidden one and a link, and
    // each must be refused with the same error number.
    for (const auto& refused : {store.root, nested, outside, hidden, link}) {
        SCOPED_TRACE(refused.string());
        try {
            store.remove(refused);
            ADD_FAILURE() << "removed";
        } catch (const FileError& error) {
            EXPECT_EQ(error.errorNumber, EACCES);
        }
    }
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_EQ(test::readFile(outside / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(hidden));
    EXPECT_TRUE(fs::is_symlink(link));

    // The nested folder refused above goes with its parent here: removing a call takes everything
    // inside it.
    store.remove(folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(store.root));
}

TEST_F(MeetingStoreTest, RemoveNeverFollowsALinkToAnotherCall) {
    auto other = store.makeFolder(call("Other call", kStart), kZone);
    store.saveTranscript(call("Other call", kStart), other, kZone);
    const std::string transcript = test::readFile(other / "Transcript.md");
    auto link = store.root / "Looks like a call";
    fs::create_directory_symlink(other, link);
    auto relative = store.root / "Relative";
    // The target is only a folder name, which the system resolves from the root, where the link
    // lies.
    fs::create_directory_symlink(other.filename(), relative);

    // The last form matters because a trailing slash makes the system resolve the link, so a plain
    // check of that path would report a real folder.
    for (const auto& refused : {link, relative, fs::path(link.string() + "/")}) {
        SCOPED_TRACE(refused.string());
        EXPECT_THROW(
            {
                try {
                    store.remove(refused);
                } catch (const FileError& error) {
                    EXPECT_EQ(error.errorNumber, EACCES);
                    // Thrown again so that EXPECT_THROW still sees the exception once its number
                    // has been checked.
                    throw;
                }
            },
            FileError);
    }
    EXPECT_EQ(test::readFile(other / "Transcript.md"), transcript);
    EXPECT_TRUE(fs::is_symlink(link));

    // A trailing separator names the folder itself.
    store.remove(fs::path(other.string() + "/"));
    EXPECT_FALSE(fs::exists(other));
}

// A failure names its file from the calls folder on, never the person's home, and keeps its error.
TEST_F(MeetingStoreTest, FailuresNameTheirFileFromTheCallsFolderOn) {
    auto folder = store.makeFolder(call(), kZone);
    const std::string name = folder.filename().string();
    // A folder in the record's place lets the write get as far as its final move, which then fails
    // with EISDIR because a file cannot replace a folder.
    fs::create_directory(folder / std::string(MeetingStore::recordName));
    test::writeFile(store.root / "plain.txt", "x");
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string message;
        int errorNumber;
    } cases[] = {
        {"a write", [&] { store.saveTranscript(call(), folder, kZone); },
         "cannot move into place Meetings/" + name + "/meeting.json: ", EISDIR},
        {"a gone folder", [&] { store.saveTranscript(call(), store.root / "gone", kZone); },
         "no call folder for Meetings/gone/meeting.json", ENOENT},
        {"a remove", [&] { store.remove(store.root / "plain.txt"); }, "not a call folder: Meetings/plain.txt", EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.fail();
            ADD_FAILURE() << "did not fail";
        } catch (const FileError& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The message of the failed write goes on after its colon, and that part is not
            // compared.
            EXPECT_EQ(message.rfind(c.message, 0), 0U) << message;
            EXPECT_EQ(message.find(home.root().string()), std::string::npos) << message;
            EXPECT_EQ(error.errorNumber, c.errorNumber);
        }
    }
}

TEST_F(MeetingStoreTest, EveryRemoveFailureIsAFileError) {
    auto folder = store.makeFolder(call(), kZone);
    test::writeFile(store.root / "plain.txt", "x");
    struct Case {
        fs::path path;
        int errorNumber;
    };
    // A path that does not exist gives ENOENT, including the empty path and one two levels below a
    // call. A path that exists but is no call folder, such as a plain file or the root's parent,
    // gives EACCES.
    for (const Case& each :
         {Case{store.root / "gone", ENOENT}, Case{store.root / "plain.txt", EACCES},
          Case{folder / "missing" / "deeper", ENOENT}, Case{fs::path(), ENOENT}, Case{store.root / "..", EACCES}}) {
        SCOPED_TRACE(each.path.string());
        try {
            store.remove(each.path);
            ADD_FAILURE() << "removed";
        } catch (const FileError& error) {
            EXPECT_EQ(error.errorNumber, each.errorNumber);
        } catch (const std::exception& error) {
            // Turns any other exception, such as a filesystem_error, into a failure of this case,
            // so the remaining cases still run.
            ADD_FAILURE() << "another error type: " << error.what();
        }
    }
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(test::readFile(store.root / "plain.txt"), "x");

    // A store whose root is gone refuses with its own error too.
    MeetingStore missingRoot(home.root() / "no-such-root");
    // The folder to remove does exist, so the ENOENT below is about the store's missing root.
    fs::create_directories(home.root() / "elsewhere" / "call");
    try {
        missingRoot.remove(home.root() / "elsewhere" / "call");
        ADD_FAILURE() << "removed";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorNumber, ENOENT);
    }
    EXPECT_TRUE(fs::exists(home.root() / "elsewhere" / "call"));
}

TEST_F(MeetingStoreTest, ListsCallsNewestFirstAndUnfinishedFoldersByName) {
    auto older = store.makeFolder(call("Older", kStart), kZone);
    store.saveTranscript(call("Older", kStart), older, kZone);
    test::writeFile(older / "Notes.md", "# Notes\n");
    auto newer = store.makeFolder(call("Newer", kStart.addingSeconds(3600)), kZone);
    store.saveTranscript(call("Newer", kStart.addingSeconds(3600)), newer, kZone);
    auto open = call("Open", kStart.addingSeconds(60));
    // A call without an end is still going on. It is listed as unfinished even though it gets a
    // notes page below.
    open.endedAt.reset();
    auto openFolder = store.makeFolder(open, kZone);
    store.saveTranscript(open, openFolder, kZone);
    test::writeFile(openFolder / "Notes.md", "# Notes\n");
    auto dropped = call("Dropped", kStart.addingSeconds(7200));
    dropped.droppedAt = kStart;
    auto droppedFolder = store.makeFolder(dropped, kZone);
    store.saveTranscript(dropped, droppedFolder, kZone);

    fs::create_directories(store.root / ".hidden");
    // The copied record is a good one, so this folder is left out for its hidden name and not for
    // its contents.
    fs::copy_file(older / "meeting.json", store.root / ".hidden" / "meeting.json");
    fs::create_directories(store.root / "No record");
    fs::create_directories(store.root / "Broken");
    // Valid JSON that lacks most of a record's fields; the folder appears in neither list.
    test::writeFile(store.root / "Broken" / "meeting.json", R"({"bundleID":"a"})");
    test::writeFile(store.root / "plain.txt", "x");

    std::vector<fs::path> listed;
    for (const auto& [folder, record] : store.calls()) listed.push_back(folder);
    // The starts are 10:30, 09:31 and 09:30, newest first. The dropped call would come before them
    // at 11:30 but is left out.
    EXPECT_EQ(listed, (std::vector<fs::path>{newer, openFolder, older}));
    // Sorted by name, and so by the time each name begins with: 09.31 has no end, while 10.30 and
    // 11.30 have no notes page. The older call has both and is missing here.
    EXPECT_EQ(store.unfinishedFolders(), (std::vector<fs::path>{openFolder, newer, droppedFolder}));
    // keptRecord hides a dropped call, while loadRecord still returns its record.
    EXPECT_FALSE(store.keptRecord(droppedFolder));
    EXPECT_TRUE(store.loadRecord(droppedFolder));
    EXPECT_TRUE(MeetingStore(home.root() / "nowhere").calls().empty());
}

TEST_F(MeetingStoreTest, WriterAndTopicAreRewrittenOnlyWhenTheyChange) {
    auto folder = store.makeFolder(call(), kZone);
    auto record = call();
    record.notesWriter = MeetingNotesWriter::thisComputer(kStart, false);
    store.saveTranscript(record, folder, kZone);
    auto json = stateOf(folder / "meeting.json");
    auto transcript = stateOf(folder / "Transcript.md");

    // The same writer, no topic and a blank topic all match what is stored, so none of these three
    // calls may write.
    store.saveNotesWriter(record.notesWriter, folder);
    store.saveTopic(std::nullopt, folder, kZone);
    store.saveTopic("  ", folder, kZone);
    expectUntouched(folder / "meeting.json", json);
    expectUntouched(folder / "Transcript.md", transcript);

    // Clearing the writer removes its key from the record. The transcript does not depend on the
    // writer, so it is not rewritten.
    store.saveNotesWriter(std::nullopt, folder);
    EXPECT_EQ(test::readFile(folder / "meeting.json").find("notesWriter"), std::string::npos);
    expectUntouched(folder / "Transcript.md", transcript);

    // The topic is tidied before it is stored: the leading "Title: " and the closing full stop are
    // dropped.
    store.saveTopic("Title: Launch plan.", folder, kZone);
    EXPECT_EQ(store.loadRecord(folder)->topic, "Launch plan");

    auto empty = store.root / "empty";
    fs::create_directories(empty);
    // Without a record there is nothing to update, and neither call may create one.
    store.saveNotesWriter(record.notesWriter, empty);
    store.saveTopic("Plan", empty, kZone);
    EXPECT_TRUE(fs::is_empty(empty));
}

TEST_F(MeetingStoreTest, NotesPagesAndEarlierVersions) {
    auto folder = store.makeFolder(call(), kZone);
    store.saveNotes("Person 1 spoke\n", folder, rules);  // no record yet: the same text twice
    EXPECT_EQ(test::readFile(folder / ".Notes as written.md"), "Person 1 spoke\n");
    EXPECT_EQ(test::readFile(folder / "Notes.md"), "Person 1 spoke\n");
    store.saveTranscript(call(), folder, kZone);
    // Now that a record names voice 1, the two pages differ: the page as written keeps "Person 1"
    // and Notes.md shows "Ana".
    store.saveNotes("Person 1 spoke\n", folder, rules);
    EXPECT_EQ(store.notesPage(folder), "Ana spoke\n");
    EXPECT_EQ(test::modeOf(folder / "Notes.md"), 0600u);

    EXPECT_EQ(store.keepEarlierNotes(folder), "Notes (earlier version).md");
    // The page is copied and not moved, so each further call finds Notes.md again and takes the
    // next free number, starting at 2.
    EXPECT_EQ(store.keepEarlierNotes(folder), "Notes (earlier version) 2.md");
    EXPECT_EQ(store.keepEarlierNotes(folder), "Notes (earlier version) 3.md");
    EXPECT_EQ(test::readFile(folder / "Notes (earlier version) 3.md"), "Ana spoke\n");
    auto bare = store.root / "bare";
    fs::create_directories(bare);
    EXPECT_FALSE(store.keepEarlierNotes(bare));
    EXPECT_FALSE(store.notesPage(bare));
    EXPECT_TRUE(fs::is_empty(bare));
}

TEST_F(MeetingStoreTest, WaitingLines) {
    auto folder = store.makeFolder(call(), kZone);
    // The line stands between underscores and is followed by a blank line. Dropping it must take
    // both newlines too, so that "Date" and "## Summary" end up one blank line apart.
    const std::string failed = "_" + std::string(MeetingFiles::noNotesFailedLine) + "_\n\n";
    store.saveNotes("# Call\n\nDate\n\n" + failed + "## Summary\n", folder, rules);

    // The file states are taken after this call, so the comparison below judges only the repeated
    // one.
    store.setWaitingLine(MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::failed, kStart), folder);
    // Nothing to change: neither page is rewritten.
    auto written = stateOf(folder / ".Notes as written.md");
    auto shown = stateOf(folder / "Notes.md");
    store.setWaitingLine(MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::failed, kStart), folder);
    expectUntouched(folder / ".Notes as written.md", written);
    expectUntouched(folder / "Notes.md", shown);

    store.dropWaitingLine(folder);
    EXPECT_EQ(test::readFile(folder / ".Notes as written.md"), "# Call\n\nDate\n\n## Summary\n");
    EXPECT_EQ(test::readFile(folder / "Notes.md"), "# Call\n\nDate\n\n## Summary\n");

    // A hand-edited line that lost its closing mark stays as it is, Summary and all.
    const std::string edited = "# Call\n\nDate\n\n_No notes yet. Still waiting\n\n## Summary\n\nText\n\n_Kept_\n\n";
    // The next underscore after the broken line belongs to "_Kept_". A search for the closing mark
    // that ran past the end of the line would take the Summary out with it.
    test::writeFile(folder / "Notes.md", edited);
    // With the page as written gone, dropping the line must work from Notes.md alone and must not
    // create the other page.
    fs::remove(folder / ".Notes as written.md");
    store.dropWaitingLine(folder);
    EXPECT_EQ(test::readFile(folder / "Notes.md"), edited);
    EXPECT_FALSE(fs::exists(folder / ".Notes as written.md"));
}

TEST_F(MeetingStoreTest, SavingNamesKeepsTheStoredWriterAndTopic) {
    auto folder = store.makeFolder(call(), kZone);
    auto stored = call();
    stored.notesWriter = MeetingNotesWriter::online("m", kStart);
    stored.topic = "Launch";
    store.saveTranscript(stored, folder, kZone);
    test::writeFile(folder / "Notes.md", "Person 1 and Person 2\n");  // from before the page as written

    // This copy carries no writer and no topic, as if it had been taken before they were stored.
    // saveNames must take over its names without clearing those two.
    auto renamed = call();
    renamed.name(2, "Bo", false);
    store.saveNames(renamed, folder, kZone, rules);
    // With no page as written to start from, the shown page becomes it, labels included, before
    // names are applied.
    EXPECT_EQ(test::readFile(folder / ".Notes as written.md"), "Person 1 and Person 2\n");
    EXPECT_EQ(test::readFile(folder / "Notes.md"), "Ana and Bo\n");
    auto back = store.loadRecord(folder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->notesWriter, stored.notesWriter);
    EXPECT_EQ(back->topic, "Launch");

    // The second renaming works because names are applied to the page as written, which still says
    // "Person 2". The shown page already says "Bo" and has no label left to replace.
    renamed.name(2, "Bea", false);
    store.saveNames(renamed, folder, kZone, rules);
    EXPECT_EQ(test::readFile(folder / "Notes.md"), "Ana and Bea\n");
}

TEST_F(MeetingStoreTest, WordAnswers) {
    auto folder = store.makeFolder(call(), kZone);
    store.saveTranscript(call(), folder, kZone);
    store.saveNotes("- Kubernetes\nWe use cooper netties\n", folder, rules);
    auto json = stateOf(folder / "meeting.json");
    auto transcript = stateOf(folder / "Transcript.md");

    // Answering no removes the row from the notes and leaves the record alone. No record is passed
    // in, so the one returned is the one stored in the folder.
    auto kept =
        store.checkWord("Kubernetes", {"cooper netties"}, false, std::nullopt, folder, std::nullopt, kZone, rules);
    EXPECT_EQ(kept, call());
    expectUntouched(folder / "meeting.json", json);
    expectUntouched(folder / "Transcript.md", transcript);
    EXPECT_EQ(test::readFile(folder / "Notes.md"), "We use cooper netties\n");

    // Puts back the row and the heard form, since the answer above took the row away.
    store.saveNotes("- Kubernetes\nWe use cooper netties\n", folder, rules);
    store.checkWord("Kubernetes", {"cooper netties"}, true, std::nullopt, folder, std::nullopt, kZone, rules);
    expectUntouched(folder / "meeting.json", json);  // no transcript line held the heard form
    EXPECT_EQ(test::readFile(folder / ".Notes as written.md"), "We use Kubernetes\n");

    // This form does occur in the transcript, so the changed record is both returned and saved.
    auto used = store.checkWord("Hi", {"Hello"}, true, std::nullopt, folder, std::nullopt, kZone, rules);
    ASSERT_TRUE(used);
    EXPECT_EQ(used->segments[0].text, "Hi there");
    EXPECT_EQ(store.loadRecord(folder)->segments[0].text, "Hi there");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A name must match exactly, including case. After "(earlier version)" only a number may follow,
// so "12" passes while "two" and nothing at all do not. A temporary name is a dot, one of the
// program's own names, ".tmp-" and a suffix, so ".my notes.txt.tmp-1" fails because "my notes.txt"
// is not such a name.
TEST(MeetingStoreOwnFiles, OnlyTheNamesThisProgramWritesAreItsOwn) {
    struct Case {
        std::string_view name;
        bool own;
    } cases[] = {
        {"meeting.json", true},
        {"Transcript.md", true},
        {"Notes.md", true},
        {".Notes as written.md", true},
        {".reading", true},
        {"Notes (earlier version).md", true},
        {"Notes (earlier version) 12.md", true},
        {".meeting.json.tmp-a8Zq01", true},
        {".Notes.md.tmp-x", true},
        {"my notes.txt", false},
        {"Notes (earlier version) two.md", false},
        {"Notes (earlier version) .md", false},
        {"notes.md", false},
        {".tmp-", false},
        {".my notes.txt.tmp-1", false},
        {"meeting.json.bak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MeetingStore::isOwnFileName(c.name), c.own) << c.name;
}

TEST_F(MeetingStoreTest, AFolderWithAnythingOfThePersonsIsNotOnlyOurs) {
    auto folder = store.makeFolder(call(), kZone);
    store.saveTranscript(call(), folder, kZone);
    EXPECT_TRUE(store.holdsOnlyOwnFiles(folder));
    fs::create_directories(folder / "Slides");
    EXPECT_FALSE(store.holdsOnlyOwnFiles(folder));
    // The extra folder has to go first, or the next check would be false because of it and not
    // because of the link.
    fs::remove(folder / "Slides");
    fs::create_symlink(home.root() / "elsewhere", folder / "Notes.md");
    EXPECT_FALSE(store.holdsOnlyOwnFiles(folder)) << "a link in an own file's place";
    fs::remove(folder / "Notes.md");
    // A folder that is not there gives false and does not throw.
    EXPECT_FALSE(store.holdsOnlyOwnFiles(home.root() / "missing"));
}

TEST_F(MeetingStoreTest, ALinkInTheRootIsNeverAnUnfinishedCall) {
    MeetingStore elsewhere{home.root() / "Elsewhere"};
    auto open = call("Open");
    // Without an end, this call would count as unfinished if the link to it were followed.
    open.endedAt.reset();
    auto target = elsewhere.makeFolder(open, kZone);
    elsewhere.saveTranscript(open, target, kZone);
    // Only the other store has made a folder so far, so this root has to be created before a link
    // can be put in it.
    fs::create_directories(store.root);
    fs::create_directory_symlink(target, store.root / "Linked");
    EXPECT_TRUE(store.calls().empty()) << "a linked record is never read, so never a call going on";
    EXPECT_TRUE(store.unfinishedFolders().empty());
    EXPECT_EQ(store.unreadableFolders(), (std::vector<fs::path>{store.root / "Linked"}));
}

// A record cut in half or nested beyond reason is a call the list names as unreadable, never one
// that silently goes missing, and so is a link to a folder with a record, whatever that record
// holds; a folder with no record, a hidden one, or a link to a file or to a folder without a
// record is none.
TEST_F(MeetingStoreTest, RecordsThatCannotBeReadAreNamedByTheirFolder) {
    auto good = store.makeFolder(call(), kZone);
    store.saveTranscript(call(), good, kZone);
    const auto whole = test::readFile(good / "meeting.json");
    fs::create_directories(store.root / "Cut");
    test::writeFile(store.root / "Cut" / "meeting.json", whole.substr(0, whole.size() / 2));
    fs::create_directories(store.root / "Deep");
    // The brackets balance, so only the depth is unusual: a parser that recursed through 100000
    // levels without a limit could run out of stack instead of giving up.
    test::writeFile(store.root / "Deep" / "meeting.json", std::string(100000, '[') + std::string(100000, ']'));
    fs::create_directories(store.root / "No record");
    fs::create_directories(store.root / ".Hidden");
    test::writeFile(store.root / ".Hidden" / "meeting.json", "{");
    fs::create_directories(home.root() / "Elsewhere");
    test::writeFile(home.root() / "Elsewhere" / "meeting.json", "{");
    fs::create_directory_symlink(home.root() / "Elsewhere", store.root / "Linked");
    // Points at a call in the same root whose record is readable. It is still named as unreadable,
    // and it must not make that call count twice.
    fs::create_directory_symlink(good, store.root / "Linked good");
    fs::create_directories(home.root() / "Empty");
    fs::create_directory_symlink(home.root() / "Empty", store.root / "Linked empty");
    fs::create_symlink(good / "meeting.json", store.root / "Linked file");
    fs::create_symlink(home.root() / "gone", store.root / "Linked nowhere");
    // The folders come back in name order. The links to an empty folder, to a file and to nothing
    // are absent because no record lies in a folder behind them.
    EXPECT_EQ(store.unreadableFolders(), (std::vector<fs::path>{store.root / "Cut", store.root / "Deep",
                                                                store.root / "Linked", store.root / "Linked good"}));
    EXPECT_EQ(store.calls().size(), 1u);
    EXPECT_TRUE(MeetingStore::previewing().unreadableFolders().empty());
}

}  // namespace
}  // namespace corvane
