#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace corvane {

class OwnerLogs;

// One component's diagnostic file (appvolume.log, wave.log, controls.log, meetings.log): each line
// is the time of day in the locale's medium form, two spaces and the text. The file is owner-only
// from its creation and never written through a link; nothing is written while the gate of the
// diagnostic logs is closed, and every file error is ignored.
class DiagnosticLog {
public:
    // How the file is kept small, looked at before each line.
    struct SizeRule {
        enum class Kind { restart, trim, own };
        Kind kind = Kind::restart;
        // restart: past this many bytes the file starts again empty. trim: past this many bytes
        // only the newest whole lines of at most `keep` bytes stay. own: `keepSmall` decides.
        uint64_t limit = 65536;
        uint64_t keep = 32768;
        std::function<void(const std::filesystem::path&)> keepSmall = {};

        static SizeRule restartPast(uint64_t limit) { return {Kind::restart, limit, 0}; }
        static SizeRule trimTo(uint64_t limit, uint64_t keep) { return {Kind::trim, limit, keep}; }
        // A rule of the log's own, run on the file before each line.
        static SizeRule own(std::function<void(const std::filesystem::path&)> keepSmall) {
            return {Kind::own, 0, 0, std::move(keepSmall)};
        }
    };

    // Whether a missing folder is made for the file (else the line is lost).
    enum class Folder { create, mustExist };

    // The time of day a line starts with; the real one reads the clock.
    using Now = std::function<std::time_t()>;

    // `gate` outlives the log.
    DiagnosticLog(const OwnerLogs& gate, std::filesystem::path file, SizeRule rule = SizeRule::restartPast(65536),
                  Now now = {}, Folder folder = Folder::create);

    // Appends one line, when the gate is open. Safe from any thread.
    void write(std::string_view text);

    const std::filesystem::path& file() const { return file_; }

    // "10:04:05 PM" or "22:04:05", as the locale writes a time of day.
    static std::string timeOfDay(std::time_t at);

private:
    void keepSmall();

    const OwnerLogs& gate_;
    const std::filesystem::path file_;
    const SizeRule rule_;
    const Now now_;
    const Folder folder_;
    std::mutex mutex_;
};

}  // namespace corvane
