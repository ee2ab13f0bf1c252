// Writes a few finished calls through the store into a Meetings folder, for trying the Calls tab
// by hand: corvane-test-calls-seed <meetings folder> [staged folder]
// With a second folder the calls go there instead, to be moved into the Meetings folder later.
#include <fstream>
#include <iostream>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingStore.hpp"

using namespace corvane;

namespace {

MeetingRecord call(const std::string& title, double hoursAgo, double minutes, std::string appId, std::string appName) {
    MeetingRecord record;
    record.appId = std::move(appId);
    record.appName = std::move(appName);
    record.topic = title;
    record.startedAt = Date::now().addingSeconds(-hoursAgo * 3600);
    record.endedAt = record.startedAt.addingSeconds(minutes * 60);
    record.segments.push_back(MeetingSegment(MeetingSpeaker::me, 1, 3, "hello"));
    return record;
}

std::filesystem::path save(const MeetingStore& store, const MeetingRecord& record) {
    const auto folder = store.makeFolder(record, "");
    store.saveTranscript(record, folder, "");
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: corvane-test-calls-seed <meetings folder> [staged folder]\n";
        return 2;
    }
    const MeetingStore store(argc > 2 ? argv[2] : argv[1]);
    if (argc > 2) {
        save(store, call("Moved in later", 0.5, 9, "org.telegram.desktop", "Telegram"));
        return 0;
    }
    auto meet = call("Design review", 1, 42, "chromium", "Chromium");
    meet.site = MeetingLink::Provider::googleMeet;
    save(store, meet);
    auto voices = call("Team standup", 3, 15, "com.discordapp.Discord", "Discord");
    for (int64_t person = 1; person <= 3; ++person)
        voices.segments.push_back(MeetingSegment(MeetingSpeaker::them, 4.0 + person, 5.0 + person, "hi", person));
    save(store, voices);
    auto memo = call("Voice memo", 26, 12, "com.corvane.recording", "Recording");
    memo.recording = MeetingRecording{"Voice memo.m4a", 720};
    save(store, memo);
    const auto todos = save(store, call("Planning", 28, 30, "slack", "Slack"));
    std::ofstream(todos / "Notes.md") << "# Planning\n\n## To-dos\n\n- [ ] Send the draft\n- [ ] Book the room\n"
                                         "- [x] Share the slides\n";
    return 0;
}
