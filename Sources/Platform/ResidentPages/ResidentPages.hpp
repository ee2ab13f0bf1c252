#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// The pages of the program's loaded files (the executable and its libraries) that are in its
// memory, segment by read-only segment. A call or a recording runs code and reads tables that
// nothing else uses (the recognisers' libraries, their language tables); the pages they bring in
// stay counted in the program's memory long after. Taken before such work, a snapshot lets the
// pages brought in since go again when it is over: they are clean copies of the files, which the
// system keeps in its cache as long as it has room, and a later use maps them again.
class ResidentPages {
public:
    // The present pages of every read-only segment of every loaded file now.
    static ResidentPages now();

    // Lets go of the pages of read-only segments present now and not in `before`: only pages that
    // are the file's own (never a copy the program wrote to), and only while the loader's lock
    // keeps the segments mapped. Gives the bytes let go.
    static std::size_t releaseSince(const ResidentPages& before);

    // How many pages of the snapshot are present.
    std::size_t presentPages() const;

private:
    struct Segment {
        std::string file;
        std::uintptr_t start = 0;  // page-aligned
        std::vector<bool> present;
    };
    std::vector<Segment> segments_;
};

}  // namespace corvane
