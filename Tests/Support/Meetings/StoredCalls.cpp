#include "Support/Meetings/StoredCalls.hpp"

#include <fstream>

namespace corvane::test {

std::filesystem::path StoredCalls::add(const MeetingRecord& record, const std::optional<std::string>& notes) {
    const std::filesystem::path call = store.makeFolder(record, "UTC");
    store.saveTranscript(record, call, "UTC");
    if (notes) std::ofstream(call / "Notes.md") << *notes;
    return call;
}

MeetingRecord exampleCall(std::vector<MeetingSegment> segments) {
    MeetingRecord record;
    record.appId = "org.example.call";
    record.appName = "Example Call";
    record.startedAt = Date{1772616600};
    record.endedAt = Date{1772617600};
    record.segments = std::move(segments);
    return record;
}

}  // namespace corvane::test
