/*
 * Checks that a preview store reads nothing and changes nothing, first at its default root and
 * then pointed at a folder that holds a call. An ordinary store writes that call beforehand and
 * reads it back at the end, so any effect of the preview store would show. Reads come back empty
 * without an error, while writes throw a FileError.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/AtomicFile.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Changes nothing: the preview store must refuse before any rule is asked.
class UnusedRules : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 1; }
    std::string answer(std::string_view page, std::string_view, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        return std::string(page);
    }
};

MeetingRecord previewCall() {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    // This is 2026-06-03T09:00:00Z. It has no fraction of a second, which the record file would
    // not keep, so the record read back at the end can equal this one.
    record.startedAt = Date{1780477200};
    record.endedAt = record.startedAt.addingSeconds(600);
    record.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "Hello", 1)};
    return record;
}

TEST(MeetingStorePreview, ItsRootReadsAsTheEmptyFolder) {
    const auto store = MeetingStore::previewing();
    EXPECT_TRUE(store.preview);
    EXPECT_EQ(store.root, std::filesystem::path("/var/empty"));
    // Preview comes from how the store is made, not from its path: an ordinary store on the same
    // path is not one.
    EXPECT_FALSE(MeetingStore(std::filesystem::path("/var/empty")).preview);
}

// A real folder with a real call in it: the preview store pointed at it still sees and changes
// nothing, so a gallery that names a real folder cannot touch it.
TEST(MeetingStorePreview, ItListsReadsAndWritesNothingWhateverFolderItIsGiven) {
    test::TemporaryHome home;
    const MeetingStore real(home.root() / "Meetings");
    const auto record = previewCall();
    const auto folder = real.makeFolder(record, "UTC");
    real.saveTranscript(record, folder, "UTC");
    real.saveNotes("# Notes\n", folder, UnusedRules());

    auto store = MeetingStore::previewing();
    // Moving the root leaves the preview flag set, so the empty answers below cannot be put down
    // to an empty folder.
    store.root = real.root;
    EXPECT_TRUE(store.calls().empty());
    EXPECT_TRUE(store.unfinishedFolders().empty());
    EXPECT_FALSE(store.loadRecord(folder));
    EXPECT_FALSE(store.notesPage(folder));
    EXPECT_FALSE(store.keepEarlierNotes(folder));

    const UnusedRules rules;
    // Each write is held as a callable so the loop can try them all, even after one of them fails
    // its check. The lambdas capture by reference and run while everything they use is still in
    // scope.
    const std::vector<std::pair<std::string, std::function<void()>>> writes = {
        {"makeFolder", [&] { store.makeFolder(record, "UTC"); }},
        {"saveTranscript", [&] { store.saveTranscript(record, folder, "UTC"); }},
        {"saveNotes", [&] { store.saveNotes("x", folder, rules); }},
        {"saveNames", [&] { store.saveNames(record, folder, "UTC", rules); }},
        {"checkWord", [&] { store.checkWord("Ann", {"an"}, true, std::nullopt, folder, record, "UTC", rules); }},
        {"remove", [&] { store.remove(folder); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "no refusal";
        } catch (const FileError& error) {
            // The error number tells a refusal from an attempt that went wrong on disk, which
            // would carry another number.
            EXPECT_EQ(error.errorNumber, EROFS);
        }
    }
    // What the real store wrote is still all there is.
    ASSERT_EQ(real.calls().size(), 1u);
    EXPECT_EQ(real.calls()[0].second, record);
    EXPECT_EQ(real.notesPage(folder), "# Notes\n");
}

}  // namespace
}  // namespace corvane
