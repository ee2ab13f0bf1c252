#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/RecordingImport.hpp"

namespace corvane {

// A sound recording being read into a new call: how far the reader has come, the call folder once
// it is made, and whether stop was pressed and the reading is winding down.
struct RecordingReading {
    RecordingImport::Progress progress;
    std::optional<std::filesystem::path> folder;
    std::optional<Date> startedAt;
    std::vector<MeetingSegment> lines;
    bool stopping = false;

    bool operator==(const RecordingReading&) const = default;
};

}  // namespace corvane
