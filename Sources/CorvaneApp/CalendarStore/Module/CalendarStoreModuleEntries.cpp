/*
 * Hands out, through a function with C linkage, the address of one static table whose make entry
 * builds the default calendar store; the first call fills it.
 */
#include "CorvaneApp/CalendarStore/CalendarStoreEntries.hpp"

namespace corvane {
namespace {

std::unique_ptr<CalendarStore> make() { return CalendarStore::makeDefault(); }

const CalendarStoreEntries& entries() {
    static const CalendarStoreEntries table = [] {
        CalendarStoreEntries out;
        out.make = &make;
        return out;
    }();
    return table;
}

}  // namespace
}  // namespace corvane

extern "C" const corvane::CalendarStoreEntries* corvane_calendar_store_entries() { return &corvane::entries(); }
