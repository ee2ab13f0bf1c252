#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "IslandGeometry/IslandRect.hpp"

// The drop box's and the picture row's values as the island's state carries them while a drag is
// under way. The drop box brings its own rules (what it offers, its layout, its notes); until then
// a choice is only known by its name here.
namespace corvane {

enum class PictureFormat { jpeg, png, heic, webp, avif, tiff, gif, bmp };

inline constexpr std::array<PictureFormat, 8> kAllPictureFormats{
    PictureFormat::jpeg, PictureFormat::png,  PictureFormat::heic, PictureFormat::webp,
    PictureFormat::avif, PictureFormat::tiff, PictureFormat::gif,  PictureFormat::bmp};

std::string_view toString(PictureFormat format);
std::optional<PictureFormat> parsePictureFormat(std::string_view text);

// One chip of the picture row: a copy in one format, or all pictures joined into one PDF.
struct PictureTarget {
    struct Format {
        PictureFormat format = PictureFormat::png;
        bool operator==(const Format&) const = default;
    };
    struct OnePDF {
        bool operator==(const OnePDF&) const = default;
    };
    std::variant<Format, OnePDF> value;

    static PictureTarget format(PictureFormat format) { return {Format{format}}; }
    static PictureTarget onePDF() { return {OnePDF{}}; }
    bool operator==(const PictureTarget&) const = default;
};

// The chips offered for one drag of pictures.
struct PictureOffer {
    std::vector<PictureTarget> targets;  // in display order
    long long count = 0;                 // the dragged items the offer was made for

    static const PictureOffer& none();
    bool isEmpty() const { return targets.empty(); }
    // The chip under a point of the row (both in one coordinate space): the row is split into
    // equal columns with a 6-pt gap between them; a point in a gap, left or right of the row or
    // outside its height (edges inside) is over no chip.
    std::optional<PictureTarget> target(double x, double y, const IslandRect& row) const;
    bool operator==(const PictureOffer&) const = default;
};

inline constexpr double kPictureRowSpacing = 6;

// One thing the drop box can do with what is dropped, known by its name.
struct DropChoice {
    std::string name;
    bool operator==(const DropChoice&) const = default;
};

// The choices the drop box offers for one drag.
struct DropOffer {
    std::vector<DropChoice> formats;
    std::vector<DropChoice> actions;
    long long count = 0;

    static const DropOffer& none();
    bool isEmpty() const { return formats.empty() && actions.empty(); }
    bool operator==(const DropOffer&) const = default;
};

struct DropPocket {
    // open: shown, waiting for the drag; over: the drag reached the catcher above it; landed:
    // items were dropped and its note shows until it expires.
    enum class Phase { open, over, landed };

    std::optional<Phase> phase;  // none while the box is closed
    bool trayHasIt = false;
    bool operator==(const DropPocket&) const = default;
};

// What lies under a point of the drop box.
struct DropPocketTarget {
    struct Shelf {
        bool operator==(const Shelf&) const = default;
    };
    struct AirDrop {
        bool operator==(const AirDrop&) const = default;
    };
    struct Choice {
        DropChoice choice;
        bool operator==(const Choice&) const = default;
    };
    std::variant<Shelf, AirDrop, Choice> value;

    static DropPocketTarget shelf() { return {Shelf{}}; }
    static DropPocketTarget airDrop() { return {AirDrop{}}; }
    static DropPocketTarget choice(DropChoice choice) { return {Choice{std::move(choice)}}; }
    bool operator==(const DropPocketTarget&) const = default;
};

// The line under the drop box after a drop.
struct DropPocketNote {
    enum class Work { none, going, finished, failed };

    std::string line;
    bool ok = true;
    Work work = Work::none;
    bool operator==(const DropPocketNote&) const = default;
};

}  // namespace corvane
