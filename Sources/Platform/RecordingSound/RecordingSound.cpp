#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

#include "Foundation/Log.hpp"
#include "Platform/RecordingSound/RecordingSoundEntries.hpp"

namespace corvane {

namespace {

std::atomic<bool> triedOnce{false};

std::filesystem::path moduleFile() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    const std::filesystem::path program(std::string(buffer.data(), std::size_t(length)));
    return (program.parent_path() / ".." / CORVANE_MODULE_FOLDER / RecordingSound::kFileName).lexically_normal();
}

const RecordingSoundEntries* openModule(std::string& problem) {
    // Local, so that the module's own copies of the tree's libraries never stand in for the
    // program's; now, so that a missing library fails here rather than in the middle of a read.
    void* handle = ::dlopen(moduleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        problem = why ? why : "cannot be opened";
        return nullptr;
    }
    using Entry = const RecordingSoundEntries* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "corvane_recording_sound_entries"));
    const RecordingSoundEntries* table = entry ? entry() : nullptr;
    if (!table || table->version != RecordingSoundEntries::kVersion || table->size != sizeof(RecordingSoundEntries)) {
        problem = "it is not this program's recording sound module";
        return nullptr;
    }
    return table;
}

}  // namespace

const RecordingSoundEntries* RecordingSound::entries() {
    static std::once_flag once;
    static const RecordingSoundEntries* table = nullptr;
    std::call_once(once, [] {
        std::string problem;
        table = openModule(problem);
        triedOnce = true;
        if (table) {
            Log::category("meetings").info("recording sound module opened");
            // A command-line replay must not print FFmpeg's notes ("Could not update timestamps for
            // skipped samples") among its own output: they are the log's.
            table->setLog([](bool error, const char* line) {
                const std::string text = std::string("ffmpeg: ") + line;
                if (error)
                    Log::category("meetings").error(text);
                else
                    Log::category("meetings").info(text);
            });
        } else
            Log::category("meetings")
                .error("the recording sound module could not be opened — " + problem + "; recordings cannot be read");
    });
    return table;
}

bool RecordingSound::tried() { return triedOnce; }

std::optional<double> RecordingSound::length(const std::filesystem::path& file) {
    if (!isRegularFile(file)) return std::nullopt;
    const RecordingSoundEntries* table = entries();
    return table ? table->length(file) : std::nullopt;
}

bool RecordingSound::isRegularFile(const std::filesystem::path& file) {
    // Opened without blocking, since a FIFO's open waits for a writer; the kind is then read from
    // what was opened, not from the name.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

}  // namespace corvane
