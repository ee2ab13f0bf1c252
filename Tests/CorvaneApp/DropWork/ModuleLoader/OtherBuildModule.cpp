#include "CorvaneApp/DropWork/DropWorkEntries.hpp"

// A drop work module of another build: its entries say a version this program does not know.
extern "C" const corvane::DropWorkEntries* corvane_drop_work_entries() {
    static corvane::DropWorkEntries entries = [] {
        corvane::DropWorkEntries out;
        out.version = corvane::DropWorkEntries::kVersion + 1;
        return out;
    }();
    return &entries;
}
