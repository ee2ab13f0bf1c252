#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "IslandGeometry/IslandRect.hpp"

// The drop box's and the picture row's vocabulary: what a dragged item is, what can be made of it,
// which choices one drag is offered, the box's phase and the note under it. Plain values and pure
// rules; reading a drag and doing the work belong to the application.
namespace corvane {

enum class PictureFormat { jpeg, png, heic, webp, avif, tiff, gif, bmp };

// Shown on chips as they are, never translated: JPG, PNG, HEIC, WEBP, AVIF, TIFF, GIF, BMP.
std::string_view pictureLabel(PictureFormat format);
std::string_view pictureFileExtension(PictureFormat format);
std::string_view pictureTypeIdentifier(PictureFormat format);
inline bool keepsTransparency(PictureFormat format) { return format != PictureFormat::jpeg; }
// Letter case of the extension does not matter; the identifier compares exactly.
std::optional<PictureFormat> pictureFormatOfExtension(std::string_view extension);
std::optional<PictureFormat> pictureFormatOfTypeIdentifier(std::string_view identifier);

enum class AudioFormat { m4a, wav, aiff };
inline constexpr std::array<AudioFormat, 3> kAllAudioFormats{AudioFormat::m4a, AudioFormat::wav, AudioFormat::aiff};
std::string_view toString(AudioFormat format);  // also its file extension
std::string audioLabel(AudioFormat format);     // upper case, never translated
std::optional<AudioFormat> audioFormatOfExtension(std::string_view extension);

enum class DocumentFormat { word, rtf, text };
std::optional<DocumentFormat> documentFormatOfExtension(std::string_view extension);

// What one dragged or dropped item is.
struct DropSource {
    enum class Kind { picture, video, audio, document, pdf, folder, other };
    Kind kind = Kind::other;
    std::optional<PictureFormat> picture;    // picture: its format, when the extension names one
    bool isMP4 = false;                      // video: already an MP4 file
    std::optional<AudioFormat> audio;        // audio
    std::optional<DocumentFormat> document;  // document

    static DropSource of(Kind kind) {
        DropSource s;
        s.kind = kind;
        return s;
    }
    static DropSource pictureOf(std::optional<PictureFormat> format) {
        DropSource s = of(Kind::picture);
        s.picture = format;
        return s;
    }
    static DropSource video(bool isMP4) {
        DropSource s = of(Kind::video);
        s.isMP4 = isMP4;
        return s;
    }
    static DropSource audioOf(std::optional<AudioFormat> format) {
        DropSource s = of(Kind::audio);
        s.audio = format;
        return s;
    }
    static DropSource documentOf(std::optional<DocumentFormat> format) {
        DropSource s = of(Kind::document);
        s.document = format;
        return s;
    }
    static DropSource pdf() { return of(Kind::pdf); }
    static DropSource folder() { return of(Kind::folder); }
    static DropSource other() { return of(Kind::other); }
    bool operator==(const DropSource&) const = default;
};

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

// One dragged item as the picture row sees it: a picture (maybe of a known format) or not.
struct PictureSource {
    bool isPicture = false;
    std::optional<PictureFormat> format;
    bool operator==(const PictureSource&) const = default;
};

// The chips offered for one drag of pictures.
struct PictureOffer {
    std::vector<PictureTarget> targets;  // in display order
    long long count = 0;                 // the dragged items the offer was made for

    static const PictureOffer& none();
    // Every writable format but the one all sources share, then one PDF for two or more; none
    // when a source is not a picture.
    static PictureOffer make(const std::vector<PictureSource>& sources, const std::set<std::string>& writable);
    bool isEmpty() const { return targets.empty(); }
    // The chip under a point of the row (both in one coordinate space): the row is split into
    // equal columns with a 6-pt gap between them; a point in a gap, left or right of the row or
    // outside its height (edges inside) is over no chip.
    std::optional<PictureTarget> target(double x, double y, const IslandRect& row) const;
    bool operator==(const PictureOffer&) const = default;
};

inline constexpr double kPictureRowSpacing = 6;

// One thing the drop box can do with what is dropped, known by its name: the plain choices by
// their own name ("onePDF", "smaller" …), the three with a format as "picture.png", "pages.jpeg"
// and "audio.wav".
struct DropChoice {
    std::string name;

    static DropChoice picture(PictureFormat format) { return {"picture." + std::string(toString(format))}; }
    static DropChoice pages(PictureFormat format) { return {"pages." + std::string(toString(format))}; }
    static DropChoice audio(AudioFormat format) { return {"audio." + std::string(toString(format))}; }
    // The format of a picture or pages choice, of an audio choice.
    std::optional<PictureFormat> pictureFormat() const;
    std::optional<AudioFormat> audioFormat() const;

    // The action group: smaller, cutOut, copyText, noLocation, splitPages, noSound, writeItOut,
    // notesFromIt, nameInOrder; every other choice is a format.
    bool isAction() const;
    // Chip label, one-line caption and working note for `count` dragged items (below 2 reads as one).
    std::string label(long long count) const;
    std::string caption(long long count) const;
    std::string note(long long count) const;

    static constexpr long long gifSeconds = 10;
    bool operator==(const DropChoice&) const = default;
};

// What this machine can do with dropped items.
struct DropAbilities {
    std::set<std::string> writablePictures;  // picture type identifiers that can be written
    bool cutsOut = false;
    bool writesOut = false;
    bool takesNotes = false;

    static const DropAbilities& everything();
    bool operator==(const DropAbilities&) const = default;
};

// The choices the drop box offers for one drag.
struct DropOffer {
    std::vector<DropChoice> formats;
    std::vector<DropChoice> actions;
    long long count = 0;

    static const DropOffer& none();
    static DropOffer make(const std::vector<DropSource>& sources, const DropAbilities& abilities);
    bool isEmpty() const { return formats.empty() && actions.empty(); }
    std::vector<DropChoice> all() const;
    bool operator==(const DropOffer&) const = default;
};

// The drop box's phase and the thresholds that open and close it as a dragged pointer moves.
// Points and frames are in desktop coordinates (y downwards), so a screen's top edge is its
// smallest y and the depth of a pointer is its y minus that edge.
struct DropBox {
    // open: shown, waiting for the drag; over: the drag reached the catcher above it; landed:
    // items were dropped and its note shows until it expires.
    enum class Phase { open, over, landed };

    static constexpr double opensWithin = 200;
    static constexpr double closesBeyond = 380;
    static constexpr double sideSlack = 60;
    static constexpr double landedFor = 1.2;
    static constexpr double workingFor = 10;
    static constexpr double refusedFor = 2.5;
    static constexpr double dropWait = 0.5;

    std::optional<Phase> phase;  // none while the box is closed
    bool shelfHasIt = false;

    bool isCatching() const { return phase == Phase::open || phase == Phase::over; }
    // Opens in a band 200 deep under the top edge exactly as wide as the column; once open it
    // stays within 380 and 60 either side of the column. Above the screen is never near.
    static bool isNear(IslandPoint pointer, const IslandRect& screen, const IslandRect& column, bool wasNear);
    // Each answers whether the phase changed.
    bool follow(IslandPoint pointer, const IslandRect& screen, const IslandRect& column, bool mayOpen);
    bool entered();
    bool exited();
    bool landed();
    bool expire();
    bool dropMissed();
    bool released();
    bool handToShelf();
    void shelfLetGo() { shelfHasIt = false; }
    bool operator==(const DropBox&) const = default;
};

// The phase's name in the island's trace: "open", "over", "landed".
std::string_view toString(DropBox::Phase phase);

// What lies under a point of the drop box.
struct DropBoxTarget {
    struct Shelf {
        bool operator==(const Shelf&) const = default;
    };
    struct Choice {
        DropChoice choice;
        bool operator==(const Choice&) const = default;
    };
    std::variant<Shelf, Choice> value;

    static DropBoxTarget shelf() { return {Shelf{}}; }
    static DropBoxTarget choice(DropChoice choice) { return {Choice{std::move(choice)}}; }
    const DropChoice* asChoice() const {
        const auto* c = std::get_if<Choice>(&value);
        return c ? &c->choice : nullptr;
    }
    // "shelf" or "choice(<name>)", as notes and the trace write it.
    std::string describe() const;
    bool operator==(const DropBoxTarget&) const = default;
};

// One output a drop-box job could not make: the item's name and the reason.
struct DropFailure {
    std::string name;
    std::string reason;
    bool operator==(const DropFailure&) const = default;
};

// The outcome of one drop-box choice over all dropped items.
struct DropWorkResult {
    DropChoice choice;
    long long made = 0;
    std::vector<DropFailure> failures;
    std::optional<std::string> text;  // the words put up for pasting

    // The fixed reasons the work puts into failures, localized when read.
    static std::string unreadable();
    static std::string unwritable();
    static std::string noWords();
    static std::string noSpeech();
    static std::string noSubject();
    static std::string noSound();
    static std::string alreadySmall();

    // A summary sentence only when something failed.
    std::optional<std::string> message() const;
    bool operator==(const DropWorkResult&) const = default;
};

// The line under the drop box after a drop.
struct DropBoxNote {
    enum class Work { none, going, finished, failed };

    std::string line;
    bool ok = true;
    Work work = Work::none;

    static DropBoxNote done(const DropBoxTarget& target, long long count);
    static DropBoxNote finished(const DropWorkResult& result);
    static DropBoxNote failed(std::string line);
    static DropBoxNote refused(const std::optional<std::string>& reason);
    bool operator==(const DropBoxNote&) const = default;
};

}  // namespace corvane
