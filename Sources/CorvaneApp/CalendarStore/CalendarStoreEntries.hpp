#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Calendar/CalendarStore.hpp"

namespace corvane {

// What the calendar store module hands the program: the store of evolution-data-server, in a
// library of its own so that libecal, libedataserver and what they bring (libical, libsoup,
// libsecret, NSS…) load when the calendar is first read rather than at start. Module and program
// are built together; `version` and `size` guard against a stale module.
struct CalendarStoreEntries {
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::size_t size = sizeof(CalendarStoreEntries);

    // A store on the person's calendars, made and used on the main thread; the module's code
    // runs it and deletes it.
    std::unique_ptr<CalendarStore> (*make)() = nullptr;
};

// The program's side: the module beside the program (`<program folder>/../lib/corvane/modules`), opened
// once, from any thread; nothing when it cannot be opened (logged once).
namespace CalendarStoreModule {
inline constexpr const char* kFileName = "corvane-calendar-store.so";
std::filesystem::path file();
const CalendarStoreEntries* entries();
// Whether the module has been opened (or tried), without opening it.
bool tried();
// Opens a module file as this program's calendar store module; on failure, `problem` says why.
const CalendarStoreEntries* open(const std::filesystem::path& file, std::string& problem);
}  // namespace CalendarStoreModule

}  // namespace corvane

// The module's one exported symbol: its entries, alive until the process ends.
extern "C" const corvane::CalendarStoreEntries* corvane_calendar_store_entries();
