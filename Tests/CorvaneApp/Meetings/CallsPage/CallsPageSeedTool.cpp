// Writes calls for trying the Calls page by hand, through the real store:
// corvane-test-calls-page-seed <meetings folder>
// A call with notes, two numbered voices, jots, a mark, a pause and a switch to Spanish; a call read
// from a recording; one without an end; calls today, yesterday and last month.
#include <iostream>
#include <string>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "MeetingStore/MeetingStore.hpp"

using namespace corvane;

namespace {

// saveNotes has to be handed a MeetingNotesRules. This one returns the page it was given and
// answers 0 from useWord without touching the record, so the rules change nothing in a seeded
// page.
class KeepPages : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 0; }
    std::string answer(std::string_view page, std::string_view, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        return std::string(page);
    }
};

// Builds a call relative to the clock at run time: hoursAgo 26 and minutes 25 start it 26 hours
// back and end it 25 hours 35 minutes back. The lines, jot, mark, pause and languages below keep
// fixed second offsets from the start whatever the length.
MeetingRecord call(const std::string& title, double hoursAgo, double minutes) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.event = MeetingEvent{title, Date::now().addingSeconds(-hoursAgo * 3600), {}};
    record.startedAt = Date::now().addingSeconds(-hoursAgo * 3600);
    record.endedAt = record.startedAt.addingSeconds(minutes * 60);
    record.segments = {MeetingSegment(MeetingSpeaker::them, 2, 9, "Shall we start with the budget for the spring?", 1),
                       MeetingSegment(MeetingSpeaker::them, 10, 14, "The numbers came in on Friday.", 1),
                       MeetingSegment(MeetingSpeaker::me, 20, 26, "Yes, let's go through them line by line."),
                       MeetingSegment(MeetingSpeaker::them, 30, 36, "I can share my screen for that.", 2),
                       MeetingSegment(MeetingSpeaker::them, 200, 206, "Vale, seguimos en español.", 2)};
    record.jots = {MeetingJot{28, "ask about the travel line"}};
    record.marks = {11};
    // The pause lies in the gap between the line that ends at 36 and the one that starts at 200,
    // so no spoken line falls inside it.
    record.pauses = {MeetingPause{60, 120}};
    // The second entry starts at 190, ten seconds before the Spanish line at 200, so that line is
    // already under es-ES.
    record.listenings = {MeetingListening{MeetingSpeaker::them, 0, "en-US"},
                         MeetingListening{MeetingSpeaker::them, 190, "es-ES"}};
    return record;
}

// makeFolder comes first because the transcript and the notes are both written into the folder it
// returns. Without a page saveNotes is skipped and the call stays without notes. The printed path
// tells whoever runs the tool where each call went.
void save(const MeetingStore& store, const MeetingRecord& record, const std::optional<std::string>& page = {}) {
    const auto folder = store.makeFolder(record, "");
    store.saveTranscript(record, folder, "");
    if (page) store.saveNotes(*page, folder, KeepPages());
    std::cout << folder.string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Without a folder argument the tool stops with status 2 before any store is opened.
    if (argc < 2) {
        std::cerr << "usage: corvane-test-calls-page-seed <meetings folder>\n";
        return 2;
    }
    const MeetingStore store(argv[1]);
    save(store, call("Budget review", 2, 38),
         std::string("# Budget review\n\n## Summary\n\nThe spring budget holds.\n\n## To-dos\n\n- [ ] Send the travel "
                     "numbers\n- [ ] Book the room\n"));
    auto recording = call("Voice memo", 5, 12);
    // Turns an ordinary call into one read from a file: no calendar event, no app, and a recording
    // of 720 seconds, which matches the 12 minutes passed to call().
    recording.event.reset();
    recording.appId = "";
    recording.appName = "";
    recording.recording = MeetingRecording{"Voice memo.wav", 720};
    save(store, recording, std::string("# Voice memo\n\n## Summary\n\nA memo about the garden.\n"));
    // The 0 minutes do not matter, as the end they produce is cleared on the next line.
    auto open = call("Planning", 1, 0);
    open.endedAt.reset();
    save(store, open);
    save(store, call("Design sync", 26, 25));
    // 33 days is longer than any month, so this call lands in an earlier month on whatever day the
    // tool runs.
    save(store, call("Quarterly look back", 24 * 33, 55));
    // A page as the notes writer renders it: every card kind, owned and timed to-dos, topics and
    // words to check, written on this computer.
    using Item = MeetingNotes::Item;
    using Point = MeetingNotes::Point;
    // The times are seconds into the call and follow the lines of call(): 10 is the line about the
    // numbers, 20 the reply, 30 the shared screen, 200 the Spanish line. "Ask finance" has neither
    // owner nor time, which gives the page a bare to-do as well.
    const MeetingNotes notes(
        "The spring budget holds; travel moves to **May** and the room is booked.",
        {Item{"Send the travel numbers", "Person 2", {}, 10.0}, Item{"Book the room", "You", {}, 20.0},
         Item{"Check the venue", "Everyone", {}, 30.0}, Item{"Draft the memo", "Person 1, You", {}, 36.0},
         Item{"Ask finance", std::nullopt, {}, std::nullopt}},
        {Item{"Keep the spring budget", std::nullopt, {}, 14.0}},
        {Item{"Who signs the travel line?", std::nullopt, {}, 28.0, "finance was not on the call"}},
        {Item{"Numbers: came in on Friday", std::nullopt, {}, 10.0}}, {MeetingNotes::Stretch{60, 120}}, "Roadmap sync",
        {MeetingNotes::Topic::made(
             "Budget", "The numbers for the spring.",
             {Point{"Keep the spring budget", true, {}, 14.0}, Point{"Screens shared", false, {}, 30.0}}, 2.0),
         MeetingNotes::Topic::made("Travel", "", {Point{"Moves to May", false, {}, 36.0}}, 30.0),
         MeetingNotes::Topic::made("Spanish part", "Seguimos en español.", {}, 200.0)},
        {MeetingNotes::Word{"Kubernetes", {"Kuber Netes"}, {}, 10.0},
         MeetingNotes::Word{"Figma", {"fig ma"}, {}, 30.0}});
    auto rich = call("Roadmap sync", 3, 40);
    // Puts the misheard spellings from the two Word entries into the lines they point to, at 10
    // and 30 seconds. The indexes 1 and 3 depend on the order of the segments in call().
    rich.segments[1].text = "The numbers for Kuber Netes came in on Friday.";
    rich.segments[3].text = "I can share my screen in fig ma for that.";
    // Answers English at 0.99 for whatever text it gets, so the pages do not hang on real language
    // detection.
    const TextLanguageReader english = [](std::string_view, const std::vector<std::string>&) {
        return std::vector<std::pair<std::string, double>>{{"en", 0.99}};
    };
    save(store, rich,
         MeetingFiles::notesPage(rich, notes, std::nullopt, std::nullopt,
                                 MeetingNotesWriter::thisComputer(Date::now(), false), std::nullopt, english, ""));
    // A page written while the local model was switched off, and one waiting for the online service.
    const auto off = call("Standup", 4, 15);
    save(store, off,
         MeetingFiles::notesPage(off, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 ModelAvailability::needsOnDeviceModel(), english, ""));
    const auto waiting = call("Vendor call", 6, 20);
    MeetingNotesWriter failed = MeetingNotesWriter::thisComputer(Date::now(), true);
    // This page gets no notes and no model availability; the failed state on its writer is what
    // sets it apart from the page before it.
    failed.noNotesYet = MeetingNotesWriter::NoNotesYet::failed;
    save(store, waiting,
         MeetingFiles::notesPage(waiting, std::nullopt, std::nullopt, std::nullopt, failed, std::nullopt, english, ""));
    return 0;
}
