#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The choices behind the drop box's media copies that need no media library: containers, frame
// times, sizes and the encoder settings of each kind of copy.
namespace corvane::MediaCopyRules {

enum class Container { mpeg4, quickTime, m4v };

// By the output's extension, compared in lower case: "mov" a QuickTime movie, "m4v" an M4V file,
// anything else (none included) MPEG-4.
Container container(const std::filesystem::path& output);
// FFmpeg's name of the writer of a container.
const char* muxer(Container container);

// The times of an animated picture's frames over a clip of `seconds`: k × 0.1 s for k = 0, 1, 2 …
// while below the length, at most the first 10 seconds. Empty for a length not over 0.
std::vector<double> gifFrameTimes(double seconds);

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};
// `size` scaled down, aspect kept, to fit inside `box`; never enlarged. Sides are rounded to the
// nearest pixel and at least 1; with `even` they are rounded down to even numbers (what H.264's
// 4:2:0 pictures need), at least 2.
Size fitInside(Size size, Size box, bool even = false);

// How one kind of copy encodes: x264's constant rate factor, AAC's bit rate, and the box the
// picture is fitted into (none: kept).
struct Preset {
    int crf = 0;
    int audioBitRate = 0;
    Size box{};
    bool operator==(const Preset&) const = default;
};
Preset highest();
Preset hd720();
Preset medium();
// The presets a smaller copy tries in order, by the video's larger side: 1280 × 720 first only for
// pictures over 1280 pixels on a side.
std::vector<Preset> smallerLadder(int largerSide);
// The box of a preset turned to the picture's orientation: a portrait picture fits a portrait box.
Size orientedBox(Size box, Size picture);

}  // namespace corvane::MediaCopyRules
