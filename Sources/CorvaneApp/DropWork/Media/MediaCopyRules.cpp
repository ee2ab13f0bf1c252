/*
 * Pure lookups and arithmetic that settle a media copy's container, frame times and size without
 * touching a file. A video's larger side picks a list of presets, whose box can be turned by
 * `orientedBox` and then handed to `fitInside`. No function keeps state, so calls may come from
 * any thread.
 */
#include "CorvaneApp/DropWork/Media/MediaCopyRules.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Text.hpp"

namespace corvane::MediaCopyRules {

Container container(const std::filesystem::path& output) {
    std::string extension = output.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    extension = text::lowercased(extension);
    if (extension == "mov") return Container::quickTime;
    if (extension == "m4v") return Container::m4v;
    return Container::mpeg4;
}

const char* muxer(Container container) {
    switch (container) {
        case Container::quickTime:
            return "mov";
        case Container::m4v:
            return "ipod";
        case Container::mpeg4:
            break;
    }
    return "mp4";
}

std::vector<double> gifFrameTimes(double seconds) {
    std::vector<double> times;
    // Written as a negation so that NaN, which fails every comparison, also returns an empty list.
    if (!(seconds > 0)) return times;
    const double used = std::min(seconds, 10.0);
    // Each time is k × 0.1, never a running sum, so that no rounding drift adds or loses a frame.
    for (int k = 0;; ++k) {
        const double t = k * 0.1;
        // The end is exclusive: 0.25 s gives 0, 0.1 and 0.2, and 10 s or more stops after k = 99,
        // at 100 frames.
        if (!(t < used)) break;
        times.push_back(t);
    }
    return times;
}

Size fitInside(Size size, Size box, bool even) {
    if (size.width <= 0 || size.height <= 0) return size;
    // A box with a zero side makes the scale 0 and the result 1 × 1, so a preset without a box
    // must not be passed here.
    const double scale =
        std::min({1.0, double(box.width) / double(size.width), double(box.height) / double(size.height)});
    int width = std::max(1, int(std::lround(size.width * scale)));
    int height = std::max(1, int(std::lround(size.height * scale)));
    if (even) {
        width = std::max(2, width - width % 2);
        height = std::max(2, height - height % 2);
    }
    return {width, height};
}

Preset highest() { return {18, 192000, {}}; }
Preset hd720() { return {23, 128000, {1280, 720}}; }
Preset medium() { return {28, 96000, {}}; }

std::vector<Preset> smallerLadder(int largerSide) {
    if (largerSide > 1280) return {hd720(), medium()};
    return {medium()};
}

Size orientedBox(Size box, Size picture) {
    // A square picture takes the landscape box; 1080 × 1920 turns 1280 × 720 into 720 × 1280.
    if (picture.height > picture.width) return {std::min(box.width, box.height), std::max(box.width, box.height)};
    return {std::max(box.width, box.height), std::min(box.width, box.height)};
}

}  // namespace corvane::MediaCopyRules
