#pragma once

#include <filesystem>
#include <string>

#include "Policy/GateLog.hpp"

namespace corvane {

// Keeps the gate log in "gates.json": one compact line with sorted keys, "/" escaped, times in
// milliseconds since 1970, written owner-only. The store touches the file only when asked to and
// keeps no state beyond the location.
class GateLogStore final {
public:
    explicit GateLogStore(std::filesystem::path filePath) : filePath_(std::move(filePath)) {}

    const std::filesystem::path& filePath() const { return filePath_; }

    // gates.json in the state folder (CORVANE_STATE_HOME whenever present).
    static std::filesystem::path defaultFilePath();

    // Never fails: a missing or unreadable file is an empty log; a corrupt one too, after a line
    // in the "policy" log. The file is left as it is.
    GateLog load() const;
    // Throws FileError.
    void save(const GateLog& log) const;
    // Removes the file; never fails.
    void remove() const noexcept;

    // The file's exact bytes for a log, and the log read back from them (throws on any fault).
    static std::string encode(const GateLog& log);
    static GateLog decode(std::string_view bytes);

private:
    std::filesystem::path filePath_;
};

}  // namespace corvane
