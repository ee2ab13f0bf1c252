#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// A meetings store in a temporary folder, with calls saved into it as the recorder saves them: the
// call's folder and its transcript (times in UTC), and its notes page where one is given.
struct StoredCalls {
    TemporaryFolder folder;
    MeetingStore store{folder.path() / "Meetings"};

    // The saved call's folder.
    std::filesystem::path add(const MeetingRecord& record, const std::optional<std::string>& notes = std::nullopt);
};

// A call of "Example Call" (org.example.call) on 4 March 2026 from 9:30 UTC, a thousand seconds
// long, with these segments.
MeetingRecord exampleCall(std::vector<MeetingSegment> segments);

}  // namespace corvane::test
