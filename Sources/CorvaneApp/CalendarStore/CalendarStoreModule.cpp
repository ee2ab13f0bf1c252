#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

#include "CorvaneApp/CalendarStore/CalendarStoreEntries.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

std::atomic<bool> triedOnce{false};

}  // namespace

std::filesystem::path CalendarStoreModule::file() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    const std::filesystem::path program(std::string(buffer.data(), std::size_t(length)));
    return (program.parent_path() / ".." / CORVANE_MODULE_FOLDER / kFileName).lexically_normal();
}

const CalendarStoreEntries* CalendarStoreModule::open(const std::filesystem::path& file, std::string& problem) {
    // Local, so that the module's own copies of the tree's libraries never stand in for the
    // program's; now, so that a missing library fails here rather than in the middle of a read.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        problem = why ? why : "cannot be opened";
        return nullptr;
    }
    using Entry = const CalendarStoreEntries* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "corvane_calendar_store_entries"));
    if (!entry) {
        ::dlclose(handle);
        problem = "it is not this program's calendar store module";
        return nullptr;
    }
    const CalendarStoreEntries* table = entry();
    if (!table || table->version != CalendarStoreEntries::kVersion || table->size != sizeof(CalendarStoreEntries) ||
        !table->make) {
        // Left open: what a module of another build started at load may still be running.
        problem = "it was built for another version of the program";
        return nullptr;
    }
    return table;
}

const CalendarStoreEntries* CalendarStoreModule::entries() {
    static std::once_flag once;
    static const CalendarStoreEntries* table = nullptr;
    std::call_once(once, [] {
        std::string problem;
        table = open(file(), problem);
        triedOnce = true;
        if (table)
            Log::widgets().info("calendar store module opened");
        else
            Log::widgets().error("the calendar store module could not be opened — " + problem +
                                 "; the calendar cannot be read");
    });
    return table;
}

bool CalendarStoreModule::tried() { return triedOnce; }

}  // namespace corvane
