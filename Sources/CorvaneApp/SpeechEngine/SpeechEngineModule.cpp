/*
 * Finds the speech engine module on disk, loads it with dlopen and hands out its table of entries.
 * The path is worked out from the running program's own location, and a table that does not match
 * this build is refused. The attempt is made once per process, and its result, a table or null, is
 * what later callers get.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

#include "CorvaneApp/SpeechEngine/SpeechEngineEntries.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// Set once the attempt is over, whether or not it succeeded; tried() reads it without waiting for
// an attempt under way.
std::atomic<bool> triedOnce{false};

}  // namespace

std::filesystem::path SpeechEngineModule::file() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    // readlink writes no terminating zero, so the length it returned bounds the string.
    const std::filesystem::path program(std::string(buffer.data(), std::size_t(length)));
    // With a relative module folder M, a program at /opt/a/bin/p gives /opt/a/M/ and the file
    // name: the ".." cancels "bin" in the text alone, without asking the disk.
    return (program.parent_path() / ".." / CORVANE_MODULE_FOLDER / kFileName).lexically_normal();
}

const SpeechEngineEntries* SpeechEngineModule::open(const std::filesystem::path& file, std::string& problem) {
    // Local, so that the module's own copies of the tree's libraries never stand in for the
    // program's; now, so that a missing library fails here rather than in the middle of a call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        problem = why ? why : "cannot be opened";
        return nullptr;
    }
    using Entry = const SpeechEngineEntries* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "corvane_speech_engine_entries"));
    const SpeechEngineEntries* table = entry ? entry() : nullptr;
    // The version is compared before any later field is read, as another layout may hold something
    // else there. A missing `makeWhisper` is let through: SpeechEngineOnDemand then hears without
    // Whisper.
    if (!table || table->version != SpeechEngineEntries::kVersion || table->size != sizeof(SpeechEngineEntries) ||
        !table->make) {
        problem = "it is not this program's speech engine module";
        return nullptr;
    }
    return table;
}

const SpeechEngineEntries* SpeechEngineModule::entries() {
    static std::once_flag once;
    static const SpeechEngineEntries* table = nullptr;
    std::call_once(once, [] {
        std::string problem;
        table = open(file(), problem);
        triedOnce = true;
        if (table)
            Log::category("speech").info("speech engine module opened");
        else
            Log::category("speech").error("the speech engine module could not be opened — " + problem +
                                          "; speech recognition is unavailable");
    });
    return table;
}

bool SpeechEngineModule::tried() { return triedOnce; }

}  // namespace corvane
