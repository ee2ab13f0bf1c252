#pragma once

#include <algorithm>
#include <string>

namespace corvane::MeetingNotes {

// A stretch of the call, in seconds from its start, for which notes could not be written.
struct Stretch {
    double start = 0;
    double end = 0;

    // Orders the two times: the smaller becomes the start.
    static Stretch between(double a, double b) { return {std::min(a, b), std::max(a, b)}; }

    // The line the notes page shows for it; the page reader recognises exactly this form.
    std::string sentence() const;

    bool operator==(const Stretch&) const = default;
};

}  // namespace corvane::MeetingNotes
