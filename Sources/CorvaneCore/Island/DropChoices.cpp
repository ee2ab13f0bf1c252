/*
 * Decides what can be done with a set of dragged items and words every step of it. Extensions and
 * type identifiers become formats, the make functions turn the sources into offers, and a choice
 * then travels by its name alone, from which its format, label, caption and note are worked out.
 * Notes and failure messages are built from that same name once something is dropped. The drop
 * box's phase changes come last: pointer moves go through follow, the other events through one
 * method each, and shelfHasIt keeps a drag handed to the shelf from opening the box again.
 */
#include <algorithm>
#include <cctype>
#include <map>

#include "Island/DropBoxValues.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

using l10n::Arg;

// The cast matters: tolower on a negative char is undefined, and bytes of non-ASCII text are
// negative where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Counts below 2 read as one item.
std::string counted(long long count, std::string_view one, std::string_view many, std::vector<Arg> oneArgs,
                    std::vector<Arg> manyArgs) {
    // Each wording has its own argument list, because the sentence for one item often has no
    // placeholder while the one for many takes the count.
    return count < 2 ? l10n::tr(one, oneArgs) : l10n::tr(many, manyArgs);
}

// "an MP4", "an RTF", "an AVIF", but "a JPG", "a WAV": by how the label is spoken.
bool takesAn(std::string_view label) {
    // front() on an empty view is undefined, so this test has to come first.
    if (label.empty()) return false;
    // Only the first letter is looked at. M and R are here because their names start with a vowel
    // sound, as in "an M4A"; H is not, so HEIC gets "a".
    return std::string_view("AEIOMR").find(label.front()) != std::string_view::npos;
}

// For the label PNG, a count of 1 gives "Make a PNG copy" and a count of 3 gives "Make 3 PNG
// copies". The article is chosen before translation, so the two singular sentences are separate
// translation keys.
std::string copiesCaption(const std::string& label, long long count) {
    if (count < 2) return l10n::tr(takesAn(label) ? "Make an %@ copy" : "Make a %@ copy", {label});
    return l10n::tr("Make %lld %@ copies", {count, label});
}

std::string copiesNote(const std::string& label, long long count) {
    if (count < 2)
        return l10n::tr(takesAn(label) ? "Making an %@ copy on the shelf" : "Making a %@ copy on the shelf", {label});
    return l10n::tr("Making %lld %@ copies on the shelf", {count, label});
}

// substr cuts the length to what is there, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The label a copies sentence names for the plain choices that make copies.
std::optional<std::string> copiesLabel(const DropChoice& choice) {
    // pictureFormat() also answers for "pages." names, which have sentences of their own; the
    // prefix test keeps them out of the copies wording.
    if (auto f = choice.pictureFormat(); f && startsWith(choice.name, "picture.")) return std::string(pictureLabel(*f));
    if (auto a = choice.audioFormat()) return audioLabel(*a);
    if (choice.name == "mp4") return std::string("MP4");
    if (choice.name == "documentPDF") return std::string("PDF");
    if (choice.name == "rtf") return std::string("RTF");
    return std::nullopt;
}

// Needs at least one source, since it reads the front; DropOffer::make returns early on an empty
// list. No value means mixed kinds.
std::optional<DropSource::Kind> commonKind(const std::vector<DropSource>& sources) {
    const DropSource::Kind kind = sources.front().kind;
    for (const DropSource& s : sources)
        if (s.kind != kind) return std::nullopt;
    return kind;
}

// The member pointer picks which format field to compare, so pictures, audio and documents share
// this rule. An unknown format in the first source, or a different or unknown one later, gives no
// common format. Sources must not be empty.
template <typename Format>
std::optional<Format> commonFormat(const std::vector<DropSource>& sources, std::optional<Format> DropSource::*field) {
    const std::optional<Format> first = sources.front().*field;
    if (!first) return std::nullopt;
    for (const DropSource& s : sources)
        if (s.*field != first) return std::nullopt;
    return first;
}

}  // namespace

std::string_view pictureLabel(PictureFormat format) {
    static const std::map<PictureFormat, std::string_view> labels{
        {PictureFormat::jpeg, "JPG"},  {PictureFormat::png, "PNG"},   {PictureFormat::heic, "HEIC"},
        {PictureFormat::webp, "WEBP"}, {PictureFormat::avif, "AVIF"}, {PictureFormat::tiff, "TIFF"},
        {PictureFormat::gif, "GIF"},   {PictureFormat::bmp, "BMP"}};
    // at() throws for a format that has no entry, so a new PictureFormat needs a label in this
    // table.
    return labels.at(format);
}

// Files get "jpg", while choice names keep "jpeg" from toString; the two must not be swapped,
// because parsePictureFormat knows only the latter.
std::string_view pictureFileExtension(PictureFormat format) {
    return format == PictureFormat::jpeg ? "jpg" : toString(format);
}

std::string_view pictureTypeIdentifier(PictureFormat format) {
    switch (format) {
        case PictureFormat::jpeg:
            return "public.jpeg";
        case PictureFormat::png:
            return "public.png";
        case PictureFormat::heic:
            return "public.heic";
        case PictureFormat::webp:
            return "org.webmproject.webp";
        case PictureFormat::avif:
            return "public.avif";
        case PictureFormat::tiff:
            return "public.tiff";
        case PictureFormat::gif:
            return "com.compuserve.gif";
        case PictureFormat::bmp:
            return "com.microsoft.bmp";
    }
    // Reached only by a value outside the enumerators.
    return "public.png";
}

// Several spellings lead to one format, so "heif" and "hif" both count as HEIC. The extension
// comes without its dot: ".jpg" finds nothing.
std::optional<PictureFormat> pictureFormatOfExtension(std::string_view extension) {
    static const std::map<std::string, PictureFormat, std::less<>> table{
        {"jpg", PictureFormat::jpeg}, {"jpeg", PictureFormat::jpeg}, {"jpe", PictureFormat::jpeg},
        {"png", PictureFormat::png},  {"heic", PictureFormat::heic}, {"heif", PictureFormat::heic},
        {"hif", PictureFormat::heic}, {"tif", PictureFormat::tiff},  {"tiff", PictureFormat::tiff},
        {"gif", PictureFormat::gif},  {"webp", PictureFormat::webp}, {"avif", PictureFormat::avif},
        {"bmp", PictureFormat::bmp},  {"dib", PictureFormat::bmp}};
    const auto found = table.find(lower(extension));
    if (found == table.end()) return std::nullopt;
    return found->second;
}

// More identifiers are read than pictureTypeIdentifier gives back: "com.google.webp" becomes webp,
// which is then written as "org.webmproject.webp". std::less<> lets find take the view without
// building a string.
std::optional<PictureFormat> pictureFormatOfTypeIdentifier(std::string_view identifier) {
    static const std::map<std::string, PictureFormat, std::less<>> table{
        {"public.jpeg", PictureFormat::jpeg},          {"public.png", PictureFormat::png},
        {"public.heic", PictureFormat::heic},          {"public.heif", PictureFormat::heic},
        {"public.tiff", PictureFormat::tiff},          {"com.compuserve.gif", PictureFormat::gif},
        {"org.webmproject.webp", PictureFormat::webp}, {"com.google.webp", PictureFormat::webp},
        {"public.webp", PictureFormat::webp},          {"public.avif", PictureFormat::avif},
        {"com.microsoft.bmp", PictureFormat::bmp}};
    const auto found = table.find(identifier);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::string_view toString(AudioFormat format) {
    switch (format) {
        case AudioFormat::m4a:
            return "m4a";
        case AudioFormat::wav:
            return "wav";
        case AudioFormat::aiff:
            return "aiff";
    }
    // As with pictures, only a value outside the enumerators gets here.
    return "m4a";
}

std::string audioLabel(AudioFormat format) {
    std::string label(toString(format));
    for (char& c : label) c = char(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

// Spellings fold into the three formats, "aifc" into aiff for instance. Any other extension gives
// no value, so such a file can still be audio, just of an unknown format.
std::optional<AudioFormat> audioFormatOfExtension(std::string_view extension) {
    const std::string e = lower(extension);
    if (e == "m4a") return AudioFormat::m4a;
    if (e == "wav" || e == "wave") return AudioFormat::wav;
    if (e == "aif" || e == "aiff" || e == "aifc") return AudioFormat::aiff;
    return std::nullopt;
}

// Markdown files count as plain text, and "odt" goes with the Word formats.
std::optional<DocumentFormat> documentFormatOfExtension(std::string_view extension) {
    const std::string e = lower(extension);
    if (e == "doc" || e == "docx" || e == "odt") return DocumentFormat::word;
    if (e == "rtf" || e == "rtfd") return DocumentFormat::rtf;
    if (e == "txt" || e == "text" || e == "md" || e == "markdown") return DocumentFormat::text;
    return std::nullopt;
}

// Two PNG files, with JPEG and PNG writable, get a JPG chip and the PDF chip: PNG is left out as
// the format they share. The count is set even when no chip remains, as for one PNG when only PNG
// is writable, so isEmpty() rather than count tells whether there is anything to show.
PictureOffer PictureOffer::make(const std::vector<PictureSource>& sources, const std::set<std::string>& writable) {
    if (sources.empty()) return none();
    for (const PictureSource& s : sources)
        if (!s.isPicture) return none();
    // When all formats are unknown this is true as well, but an absent format equals none of the
    // formats below, so nothing is left out.
    const bool shared = std::all_of(sources.begin(), sources.end(),
                                    [&](const PictureSource& s) { return s.format == sources.front().format; });
    PictureOffer offer;
    for (PictureFormat f : kAllPictureFormats)
        if (!(shared && sources.front().format == f) && writable.count(std::string(pictureTypeIdentifier(f))))
            offer.targets.push_back(PictureTarget::format(f));
    if (sources.size() >= 2) offer.targets.push_back(PictureTarget::onePDF());
    offer.count = static_cast<long long>(sources.size());
    return offer;
}

// "pages.png" gives png. A known prefix with an unknown rest gives no value, and so does a plain
// name such as "gif", which is a choice of its own.
std::optional<PictureFormat> DropChoice::pictureFormat() const {
    for (std::string_view prefix : {"picture.", "pages."})
        if (startsWith(name, prefix)) return parsePictureFormat(std::string_view(name).substr(prefix.size()));
    return std::nullopt;
}

// 6 is the length of "audio."; the prefix test above the loop guarantees the name is at least that
// long, so substr cannot throw.
std::optional<AudioFormat> DropChoice::audioFormat() const {
    if (!startsWith(name, "audio.")) return std::nullopt;
    for (AudioFormat f : kAllAudioFormats)
        if (name.substr(6) == toString(f)) return f;
    return std::nullopt;
}

// This set has to agree with the names DropOffer::make puts into actions; one added there and not
// here would be taken for a format.
bool DropChoice::isAction() const {
    static const std::set<std::string, std::less<>> actions{"smaller",    "cutOut",      "copyText",
                                                            "noLocation", "splitPages",  "noSound",
                                                            "writeItOut", "notesFromIt", "nameInOrder"};
    return actions.count(name) > 0;
}

// Names with a format are settled first, then the plain ones. Only "onePDF" looks at the count;
// the other labels read the same for any number of items.
std::string DropChoice::label(long long count) const {
    if (auto f = pictureFormat()) return std::string(pictureLabel(*f));
    if (auto a = audioFormat()) return audioLabel(*a);
    if (name == "onePDF") return count == 1 ? std::string("PDF") : l10n::tr("One PDF");
    // Format names are returned as they stand, while the table after this one holds keys that go
    // through translation.
    static const std::map<std::string, std::string, std::less<>> plain{
        {"mp4", "MP4"}, {"gif", "GIF"}, {"documentPDF", "PDF"}, {"rtf", "RTF"}, {"zip", "Zip"}};
    if (auto found = plain.find(name); found != plain.end()) return found->second;
    static const std::map<std::string, std::string, std::less<>> localized{
        {"textFile", "Text file"},        {"soundOnly", "M4A (sound only)"}, {"smaller", "Smaller"},
        {"cutOut", "Remove background"},  {"copyText", "Copy text"},         {"noLocation", "No location"},
        {"splitPages", "Split pages"},    {"noSound", "No sound"},           {"writeItOut", "Write it out"},
        {"notesFromIt", "Notes from it"}, {"nameInOrder", "Name in order"}};
    if (auto found = localized.find(name); found != localized.end()) return l10n::tr(found->second);
    // An unlisted name is shown as it is, so the chip still has a text.
    return name;
}

// Tests run from the particular to the general: page pictures, then choices that make plain
// copies, then sentences that depend on the count, then those that do not. With 3 items
// "audio.wav" reads "Make 3 WAV copies" and "zip" reads "Put all 3 in one zip".
std::string DropChoice::caption(long long count) const {
    if (startsWith(name, "pages.")) {
        const std::string l = label(count);
        return l10n::tr(takesAn(l) ? "Make an %@ of each page" : "Make a %@ of each page", {l});
    }
    if (auto l = copiesLabel(*this)) return copiesCaption(*l, count);
    if (name == "onePDF") return counted(count, "Make a PDF of it", "Put all %lld in one PDF", {}, {count});
    if (name == "textFile")
        return counted(count, "Make a text file of the words in it", "Make a text file of the words in each", {}, {});
    // The seconds come from gifSeconds, so this sentence and the one in note() change together
    // with the constant.
    if (name == "gif") return l10n::tr("Make a GIF of it (first %lld seconds)", {gifSeconds});
    if (name == "zip") return counted(count, "Put it in a zip", "Put all %lld in one zip", {}, {count});
    if (name == "smaller")
        return counted(count, "Make a smaller copy, good for email", "Make %lld smaller copies", {}, {count});
    if (name == "noSound")
        return counted(count, "Make a copy with no sound", "Make %lld copies with no sound", {}, {count});
    // The table keeps the untranslated keys and tr runs at each call; translating while building
    // it would fix the wording at the first use.
    static const std::map<std::string, std::string, std::less<>> same{
        {"soundOnly", "Keep only the sound, as an M4A"},
        {"cutOut", "Remove the background, leaving it see-through"},
        {"copyText", "Copy the words in it, to paste anywhere"},
        {"noLocation", "Make a copy without where it was taken"},
        {"splitPages", "Make a PDF of each page"},
        {"writeItOut", "Write out what's said, to paste anywhere"},
        {"notesFromIt", "Get notes from it, the way a call gets them"},
        {"nameInOrder", "Copy them named in order: 1, 2, 3…"}};
    if (auto found = same.find(name); found != same.end()) return l10n::tr(found->second);
    return name;
}

// Follows the order of caption(), in the wording for work under way. A new choice name needs its
// text here as well as in label() and caption(), or the bare name is shown.
std::string DropChoice::note(long long count) const {
    if (startsWith(name, "pages.")) {
        const std::string l = label(count);
        return l10n::tr(takesAn(l) ? "Making an %@ of each page on the shelf" : "Making a %@ of each page on the shelf",
                        {l});
    }
    if (auto l = copiesLabel(*this)) return copiesNote(*l, count);
    if (name == "onePDF")
        return counted(count, "Making a PDF of it on the shelf", "Putting all %lld in one PDF on the shelf", {},
                       {count});
    if (name == "textFile")
        return counted(count, "Making a text file of the words in it on the shelf",
                       "Making a text file of the words in each on the shelf", {}, {});
    if (name == "gif") return l10n::tr("Making a GIF of it (first %lld seconds) on the shelf", {gifSeconds});
    if (name == "zip")
        return counted(count, "Putting it in a zip on the shelf", "Putting all %lld in one zip on the shelf", {},
                       {count});
    if (name == "smaller")
        return counted(count, "Making a smaller copy on the shelf", "Making %lld smaller copies on the shelf", {},
                       {count});
    if (name == "noSound")
        return counted(count, "Making a copy with no sound on the shelf",
                       "Making %lld copies with no sound on the shelf", {}, {count});
    static const std::map<std::string, std::string, std::less<>> same{
        {"soundOnly", "Keeping only the sound on the shelf"},
        {"cutOut", "Removing the background on the shelf"},
        {"copyText", "Reading the words, then they're yours to paste"},
        {"noLocation", "Making a copy without where it was taken on the shelf"},
        {"splitPages", "Making a PDF of each page on the shelf"},
        {"writeItOut", "Listening, then the words are yours to paste"},
        {"notesFromIt", "Getting notes from it, in Calls"},
        {"nameInOrder", "Copying them named in order on the shelf"}};
    if (auto found = same.find(name); found != same.end()) return l10n::tr(found->second);
    return name;
}

const DropAbilities& DropAbilities::everything() {
    // Built once, at the first call, and kept for the life of the program, so the returned
    // reference stays valid. The identifiers come from pictureTypeIdentifier, the same function
    // the offers use to look a format up.
    static const DropAbilities all = [] {
        DropAbilities a;
        for (PictureFormat f : kAllPictureFormats) a.writablePictures.insert(std::string(pictureTypeIdentifier(f)));
        a.cutsOut = a.writesOut = a.takesNotes = true;
        return a;
    }();
    return all;
}

// Returns a new list with the formats ahead of the actions, each group in its own order.
std::vector<DropChoice> DropOffer::all() const {
    std::vector<DropChoice> out = formats;
    out.insert(out.end(), actions.begin(), actions.end());
    return out;
}

// The kind shared by all sources selects one branch; mixed drags, folders and unknown files meet
// in the last one. The order of the push_back calls is the order within each group. Two PNG files
// with every ability get the seven other picture formats and "onePDF", then "smaller", "cutOut",
// "copyText", "noLocation" and "nameInOrder".
DropOffer DropOffer::make(const std::vector<DropSource>& sources, const DropAbilities& abilities) {
    using Kind = DropSource::Kind;
    if (sources.empty()) return none();
    const auto n = static_cast<long long>(sources.size());
    const auto writable = [&](PictureFormat f) {
        return abilities.writablePictures.count(std::string(pictureTypeIdentifier(f))) > 0;
    };
    const auto choice = [](const char* name) { return DropChoice{name}; };
    DropOffer offer;
    offer.count = n;
    auto& formats = offer.formats;
    auto& actions = offer.actions;
    // Numbering needs at least two items. The branches call this last, so the choice ends the
    // action list.
    const auto tail = [&] {
        if (n >= 2) actions.push_back(choice("nameInOrder"));
    };
    const auto kind = commonKind(sources);

    if (kind == Kind::picture) {
        // Without a common format, f != common holds for every f, so a PNG dropped with a JPEG
        // still gets both offered, where writable.
        const auto common = commonFormat(sources, &DropSource::picture);
        for (PictureFormat f : kAllPictureFormats)
            if (writable(f) && f != common) formats.push_back(DropChoice::picture(f));
        // Offered for a single picture too, unlike in PictureOffer::make, which asks for two.
        formats.push_back(choice("onePDF"));
        actions.push_back(choice("smaller"));
        if (abilities.cutsOut) actions.push_back(choice("cutOut"));
        actions.push_back(choice("copyText"));
        actions.push_back(choice("noLocation"));
        tail();
    } else if (kind == Kind::pdf) {
        // Pages are offered in these three formats only, and of them just those this machine can
        // write.
        for (PictureFormat f : {PictureFormat::jpeg, PictureFormat::png, PictureFormat::tiff})
            if (writable(f)) formats.push_back(DropChoice::pages(f));
        formats.push_back(choice("textFile"));
        // Joining takes at least two; a lone PDF is one already.
        if (n >= 2) formats.push_back(choice("onePDF"));
        for (const char* a : {"smaller", "copyText", "splitPages"}) actions.push_back(choice(a));
        tail();
    } else if (kind == Kind::video) {
        // One video that is not MP4 is enough to offer the conversion, and the choice then stands
        // for the whole drag.
        const bool allMP4 = std::all_of(sources.begin(), sources.end(), [](const DropSource& s) { return s.isMP4; });
        if (!allMP4) formats.push_back(choice("mp4"));
        formats.push_back(choice("gif"));
        formats.push_back(choice("soundOnly"));
        actions.push_back(choice("smaller"));
        actions.push_back(choice("noSound"));
        tail();
    } else if (kind == Kind::audio) {
        // Audio formats are not checked against the abilities; only the common one is left out.
        // Two WAV files are offered M4A and AIFF.
        const auto common = commonFormat(sources, &DropSource::audio);
        for (AudioFormat f : kAllAudioFormats)
            if (f != common) formats.push_back(DropChoice::audio(f));
        if (abilities.writesOut) actions.push_back(choice("writeItOut"));
        // Notes are taken from a single recording, so two or more audio items do not get this
        // choice.
        if (abilities.takesNotes && n == 1) actions.push_back(choice("notesFromIt"));
        tail();
    } else if (kind == Kind::document) {
        const auto common = commonFormat(sources, &DropSource::document);
        // Plain text drops "textFile" and RTF drops "rtf", but only when all documents share that
        // format. A text file with an RTF file has no common format and keeps both.
        formats.push_back(choice("documentPDF"));
        if (common != DocumentFormat::text) formats.push_back(choice("textFile"));
        if (common != DocumentFormat::rtf) formats.push_back(choice("rtf"));
        if (n >= 2) formats.push_back(choice("onePDF"));
        actions.push_back(choice("copyText"));
        tail();
    } else {
        const bool anyFolder =
            std::any_of(sources.begin(), sources.end(), [](const DropSource& s) { return s.kind == Kind::folder; });
        // A single item that is no folder can only be of kind other here, and nothing is offered
        // for it. A lone folder goes on and gets "zip".
        if (!anyFolder && n == 1) return none();
        // Every item has to be something that can become pages. A picture with a PDF gets "onePDF"
        // and "zip"; a picture with a video gets only "zip" as a format.
        const bool pagesOnly = std::all_of(sources.begin(), sources.end(), [](const DropSource& s) {
            return s.kind == Kind::picture || s.kind == Kind::document || s.kind == Kind::pdf;
        });
        if (pagesOnly) formats.push_back(choice("onePDF"));
        formats.push_back(choice("zip"));
        // tail() is not used here because one folder in the drag rules out naming in order.
        if (n >= 2 && !anyFolder) actions.push_back(choice("nameInOrder"));
    }
    return offer;
}

std::string DropBoxTarget::describe() const {
    if (std::holds_alternative<Shelf>(value)) return "shelf";
    return "choice(" + std::get<Choice>(value).choice.name + ")";
}

std::string DropWorkResult::unreadable() { return l10n::tr("This computer couldn't open it."); }
std::string DropWorkResult::unwritable() { return l10n::tr("This computer couldn't write that."); }
std::string DropWorkResult::noWords() { return l10n::tr("There were no words in it to copy."); }
std::string DropWorkResult::noSpeech() { return l10n::tr("Nobody could be heard in it."); }
std::string DropWorkResult::noSubject() {
    return l10n::tr("It couldn't tell what to keep. Try a photo of a person, a pet or a thing.");
}
std::string DropWorkResult::noSound() { return l10n::tr("There's no sound in it."); }
std::string DropWorkResult::alreadySmall() { return l10n::tr("It's already about as small as it gets."); }

std::optional<std::string> DropWorkResult::message() const {
    if (failures.empty()) return std::nullopt;
    // Asking for the label of one item makes "onePDF" read "PDF" here, however many were dropped.
    const std::string label = choice.label(1);
    if (failures.size() == 1)
        return l10n::tr("%@: %@ didn't work. %@", {failures.front().name, label, failures.front().reason});
    // With several failures only the first reason is told and no item is named: three failed WAV
    // copies can read "3 files: WAV didn't work. There's no sound in it."
    return l10n::tr("%lld files: %@ didn't work. %@",
                    {static_cast<long long>(failures.size()), label, failures.front().reason});
}

// A target that is not a choice is the shelf, where keeping the items is all there is to do.
// Choices start as going, except "notesFromIt", whose note is shown without a work state.
DropBoxNote DropBoxNote::done(const DropBoxTarget& target, long long count) {
    const DropChoice* choice = target.asChoice();
    if (!choice) return {l10n::tr("Kept on the shelf"), true, Work::none};
    if (choice->name == "notesFromIt") return {choice->note(count), true, Work::none};
    return {choice->note(count), true, Work::going};
}

DropBoxNote DropBoxNote::finished(const DropWorkResult& result) {
    // Text wins over the number made, since the words are what the user pastes next. A count of 0
    // or 1 reads as one item. Failures are not looked at here; message() words those.
    std::string line = result.text       ? l10n::tr("Copied, ready to paste")
                       : result.made > 1 ? l10n::tr("Done, they're on the shelf")
                                         : l10n::tr("Done, it's on the shelf");
    return {std::move(line), true, Work::finished};
}

DropBoxNote DropBoxNote::failed(std::string line) { return {std::move(line), false, Work::failed}; }

// Differs from failed() in its work state: none, as no work was begun. Only an absent reason
// brings up the standard sentence.
DropBoxNote DropBoxNote::refused(const std::optional<std::string>& reason) {
    return {reason ? *reason : l10n::tr("That couldn't go on the shelf."), false, Work::none};
}

// The limits are wider for a box already open, so a pointer wavering at the edge does not make it
// flicker. At depth 300 a closed box stays closed and an open one stays open. With a column from
// 500 to 900, x = 950 counts only while open, up to 960. The limits themselves are inside.
bool DropBox::isNear(IslandPoint pointer, const IslandRect& screen, const IslandRect& column, bool wasNear) {
    const double depth = pointer.y - screen.top();
    if (depth < 0) return false;
    const double reach = wasNear ? closesBeyond : opensWithin;
    const double slack = wasNear ? sideSlack : 0;
    if (depth > reach) return false;
    return column.left() - slack <= pointer.x && pointer.x <= column.right() + slack;
}

// isCatching() chooses between the narrow and the wide limits, so it must be read before the phase
// changes. mayOpen holds back only the opening; a box already open is judged by distance alone.
bool DropBox::follow(IslandPoint pointer, const IslandRect& screen, const IslandRect& column, bool mayOpen) {
    const bool near = isNear(pointer, screen, column, isCatching());
    if (!phase) {
        // shelfHasIt blocks opening until released() or shelfLetGo() clears it, even with the
        // pointer in the band.
        if (!mayOpen || !near || shelfHasIt) return false;
        phase = Phase::open;
        return true;
    }
    // A landed box ignores the pointer, so its note stays until expire() ends it.
    if (phase == Phase::landed || near) return false;
    phase.reset();
    return true;
}

// Only an open box can go over, so a repeated call answers false and signals no change.
bool DropBox::entered() {
    if (phase != Phase::open) return false;
    phase = Phase::over;
    return true;
}

// Leaving the catcher goes back to open rather than closing; the next follow() decides whether the
// pointer is still near enough.
bool DropBox::exited() {
    if (phase != Phase::over) return false;
    phase = Phase::open;
    return true;
}

// Accepts a drop from open as well as from over, so it does not depend on entered() having come
// first.
bool DropBox::landed() {
    if (!isCatching()) return false;
    phase = Phase::landed;
    return true;
}

// Acts on landed alone, so a call that comes late does nothing to a box that is closed or open for
// a new drag.
bool DropBox::expire() {
    if (phase != Phase::landed) return false;
    phase.reset();
    return true;
}

// Closes without passing through landed, so no landed phase is left waiting for expire().
bool DropBox::dropMissed() {
    if (!isCatching()) return false;
    phase.reset();
    return true;
}

// The shelf flag is cleared before the phase test, because after handToShelf() the box is already
// closed and this would return too early. An over box is left as it is, for landed() or
// dropMissed() to settle, and a landed one keeps its note.
bool DropBox::released() {
    shelfHasIt = false;
    if (phase != Phase::open) return false;
    phase.reset();
    return true;
}

// Closing alone would not do: the pointer may still be in the band, and the next follow() could
// open the box again. The flag prevents that for the rest of the drag, unless the shelf lets go.
bool DropBox::handToShelf() {
    if (!isCatching()) return false;
    phase.reset();
    shelfHasIt = true;
    return true;
}

}  // namespace corvane
