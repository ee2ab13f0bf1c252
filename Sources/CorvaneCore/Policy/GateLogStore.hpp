#pragma once

#include <filesystem>
#include <string>

#include "Foundation/PersonalFile.hpp"
#include "Policy/GateLog.hpp"

namespace corvane {

// Keeps the gate log in "gates.json": one compact line with sorted keys, "/" escaped, times in
// milliseconds since 1970, written owner-only. The store touches the file only when asked to and
// keeps no state beyond the location. The file is the person's: one that cannot be read is moved
// aside, a symbolic link is written through and a read-only file is left as it is.
class GateLogStore final {
public:
    explicit GateLogStore(std::filesystem::path filePath);

    const std::filesystem::path& filePath() const { return filePath_; }

    // gates.json in the state folder (CORVANE_STATE_HOME whenever present).
    static std::filesystem::path defaultFilePath();

    // Never fails: a missing or unreadable file is an empty log; a corrupt one too, after it is
    // moved aside as "gates.json.unreadable-<time>" with a line in the "policy" log.
    GateLog load() const;
    // Leaves a read-only file as it is (false, logged once). Throws FileError.
    bool save(const GateLog& log) const;
    // Removes the file; never fails.
    void remove() const noexcept;

    // The file's exact bytes for a log, and the log read back from them (throws on any fault).
    static std::string encode(const GateLog& log);
    static GateLog decode(std::string_view bytes);

private:
    std::filesystem::path filePath_;
    PersonalFile file_;
};

}  // namespace corvane
