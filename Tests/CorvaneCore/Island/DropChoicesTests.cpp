/*
 * Covers the values behind the drop box: what is offered for a set of dropped sources, how a
 * choice is worded, which note follows a drop, and when the box opens and closes. DropOffer::make
 * turns sources and abilities into format and action choices; a choice then supplies its label,
 * caption and note, and DropBoxNote builds on that wording once something has been dropped.
 * DropBox is a small state machine whose methods report whether they changed anything. Most tests
 * are tables, so a new rule usually means a new row.
 */
#include <gtest/gtest.h>

#include "Island/DropBoxValues.hpp"

namespace corvane {
namespace {

// Reducing choices to their names lets a table row list them as plain strings, and the comparison
// still checks their order.
std::vector<std::string> names(const std::vector<DropChoice>& choices) {
    std::vector<std::string> out;
    for (const DropChoice& c : choices) out.push_back(c.name);
    return out;
}

// One flag drives cutting out, writing out and taking notes together, so a row can't tell which of
// the three an action depends on.
DropAbilities abilities(std::set<std::string> writable, bool flags) {
    DropAbilities a;
    a.writablePictures = std::move(writable);
    a.cutsOut = a.writesOut = a.takesNotes = flags;
    return a;
}

// The format that all sources share is left out: one PNG gets no picture.png, but a PNG with a
// JPEG gets both, since each is new to one of them.
TEST(DropOffer, OffersByTheKindOfEverySource) {
    const DropSource png = DropSource::pictureOf(PictureFormat::png);
    const DropSource jpeg = DropSource::pictureOf(PictureFormat::jpeg);
    const DropSource wav = DropSource::audioOf(AudioFormat::wav);
    const DropSource word = DropSource::documentOf(DocumentFormat::word);
    const auto all = DropAbilities::everything();
    struct Row {
        const char* name;
        std::vector<DropSource> sources;
        DropAbilities abilities;
        std::vector<std::string> formats;
        std::vector<std::string> actions;
    };
    // The writable set limits picture and page formats only: with an empty set, audio still offers
    // m4a, wav and aiff. Several sources add nameInOrder, except where a folder is among them, and
    // two PDFs or documents gain onePDF. notesFromIt is there for one recording but not for two.
    // Mixed kinds fall back to onePDF and zip, and a folder leaves just zip.
    const Row rows[] = {
        {"one png",
         {png},
         all,
         {"picture.jpeg", "picture.heic", "picture.webp", "picture.avif", "picture.tiff", "picture.gif", "picture.bmp",
          "onePDF"},
         {"smaller", "cutOut", "copyText", "noLocation"}},
        {"png and jpeg, little writable, no cut-out",
         {png, jpeg},
         abilities({"public.png", "public.jpeg"}, false),
         {"picture.jpeg", "picture.png", "onePDF"},
         {"smaller", "copyText", "noLocation", "nameInOrder"}},
        {"one pdf",
         {DropSource::pdf()},
         all,
         {"pages.jpeg", "pages.png", "pages.tiff", "textFile"},
         {"smaller", "copyText", "splitPages"}},
        {"two pdfs, only png writable",
         {DropSource::pdf(), DropSource::pdf()},
         abilities({"public.png"}, true),
         {"pages.png", "textFile", "onePDF"},
         {"smaller", "copyText", "splitPages", "nameInOrder"}},
        {"two mp4s",
         {DropSource::video(true), DropSource::video(true)},
         all,
         {"gif", "soundOnly"},
         {"smaller", "noSound", "nameInOrder"}},
        {"a mov", {DropSource::video(false)}, all, {"mp4", "gif", "soundOnly"}, {"smaller", "noSound"}},
        {"one wav", {wav}, all, {"audio.m4a", "audio.aiff"}, {"writeItOut", "notesFromIt"}},
        {"two wavs", {wav, wav}, all, {"audio.m4a", "audio.aiff"}, {"writeItOut", "nameInOrder"}},
        {"wav and m4a, no speech",
         {wav, DropSource::audioOf(AudioFormat::m4a)},
         abilities({}, false),
         {"audio.m4a", "audio.wav", "audio.aiff"},
         {"nameInOrder"}},
        {"markdown", {DropSource::documentOf(DocumentFormat::text)}, all, {"documentPDF", "rtf"}, {"copyText"}},
        {"rtf", {DropSource::documentOf(DocumentFormat::rtf)}, all, {"documentPDF", "textFile"}, {"copyText"}},
        {"two word documents",
         {word, word},
         all,
         {"documentPDF", "textFile", "rtf", "onePDF"},
         {"copyText", "nameInOrder"}},
        {"picture and pdf", {png, DropSource::pdf()}, all, {"onePDF", "zip"}, {"nameInOrder"}},
        {"a folder", {DropSource::folder()}, all, {"zip"}, {}},
        {"folder and file", {DropSource::folder(), png}, all, {"zip"}, {}},
        {"one other file", {DropSource::other()}, all, {}, {}},
        {"nothing", {}, all, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DropOffer offer = DropOffer::make(row.sources, row.abilities);
        EXPECT_EQ(names(offer.formats), row.formats);
        EXPECT_EQ(names(offer.actions), row.actions);
        // An offer without choices must report 0 even though a source was dropped, as with the
        // single other file; otherwise the count is the number of sources.
        EXPECT_EQ(offer.count, offer.isEmpty() ? 0 : static_cast<long long>(row.sources.size()));
        for (const DropChoice& c : offer.formats) EXPECT_FALSE(c.isAction()) << c.name;
        for (const DropChoice& c : offer.actions) EXPECT_TRUE(c.isAction()) << c.name;
    }
    // Compares the whole value, so a leftover count or list in an empty offer would show.
    EXPECT_EQ(DropOffer::make({DropSource::other()}, all), DropOffer::none());
}

TEST(DropChoice, LabelsCaptionsAndNotes) {
    struct Row {
        DropChoice choice;
        long long count;
        std::string label, caption, note;
    };
    // The count picks the wording: 0 and 1 read as a single copy, 3 gives "3 AVIF copies". onePDF
    // is the odd one, as its label at 0 is already "One PDF" while its caption still speaks of
    // "it". Page and GIF captions ignore the count. A note is the caption with its verb in the
    // -ing form plus "on the shelf", except for notesFromIt, which points to Calls.
    const Row rows[] = {
        {DropChoice::picture(PictureFormat::avif), 1, "AVIF", "Make an AVIF copy", "Making an AVIF copy on the shelf"},
        {DropChoice::picture(PictureFormat::avif), 3, "AVIF", "Make 3 AVIF copies",
         "Making 3 AVIF copies on the shelf"},
        {DropChoice::picture(PictureFormat::jpeg), 0, "JPG", "Make a JPG copy", "Making a JPG copy on the shelf"},
        {DropChoice{"mp4"}, 1, "MP4", "Make an MP4 copy", "Making an MP4 copy on the shelf"},
        {DropChoice::audio(AudioFormat::wav), 1, "WAV", "Make a WAV copy", "Making a WAV copy on the shelf"},
        {DropChoice::pages(PictureFormat::png), 2, "PNG", "Make a PNG of each page",
         "Making a PNG of each page on the shelf"},
        {DropChoice{"onePDF"}, 1, "PDF", "Make a PDF of it", "Making a PDF of it on the shelf"},
        {DropChoice{"onePDF"}, 2, "One PDF", "Put all 2 in one PDF", "Putting all 2 in one PDF on the shelf"},
        {DropChoice{"onePDF"}, 0, "One PDF", "Make a PDF of it", "Making a PDF of it on the shelf"},
        {DropChoice{"gif"}, 5, "GIF", "Make a GIF of it (first 10 seconds)",
         "Making a GIF of it (first 10 seconds) on the shelf"},
        {DropChoice{"smaller"}, 3, "Smaller", "Make 3 smaller copies", "Making 3 smaller copies on the shelf"},
        {DropChoice{"zip"}, 1, "Zip", "Put it in a zip", "Putting it in a zip on the shelf"},
        {DropChoice{"notesFromIt"}, 1, "Notes from it", "Get notes from it, the way a call gets them",
         "Getting notes from it, in Calls"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice.name + " ×" + std::to_string(row.count));
        EXPECT_EQ(row.choice.label(row.count), row.label);
        EXPECT_EQ(row.choice.caption(row.count), row.caption);
        EXPECT_EQ(row.choice.note(row.count), row.note);
    }
}

TEST(DropFormats, ExtensionsAndIdentifiers) {
    // Extensions match in any letter case, but type identifiers are case-sensitive, so
    // "Public.png" finds nothing. Several spellings can lead to one format: "JPE" is jpeg, "dib"
    // is bmp and "public.heif" is heic.
    EXPECT_EQ(audioFormatOfExtension("WAVE"), AudioFormat::wav);
    EXPECT_EQ(audioFormatOfExtension("mp3"), std::nullopt);
    EXPECT_EQ(documentFormatOfExtension("MD"), DocumentFormat::text);
    EXPECT_EQ(documentFormatOfExtension("pages"), std::nullopt);
    EXPECT_EQ(pictureFormatOfExtension("JPE"), PictureFormat::jpeg);
    EXPECT_EQ(pictureFormatOfExtension("dib"), PictureFormat::bmp);
    EXPECT_EQ(pictureFormatOfExtension("svg"), std::nullopt);
    EXPECT_EQ(pictureFormatOfTypeIdentifier("public.heif"), PictureFormat::heic);
    EXPECT_EQ(pictureFormatOfTypeIdentifier("com.google.webp"), PictureFormat::webp);
    EXPECT_EQ(pictureFormatOfTypeIdentifier("Public.png"), std::nullopt);
    // The file extension is "jpg" although the format's own name is "jpeg", so the two strings
    // can't stand in for each other.
    EXPECT_EQ(pictureFileExtension(PictureFormat::jpeg), "jpg");
    EXPECT_FALSE(keepsTransparency(PictureFormat::jpeg));
    EXPECT_TRUE(keepsTransparency(PictureFormat::gif));
    // A page choice gives back the picture format it was made with; a choice that has none gives
    // nullopt.
    EXPECT_EQ(DropChoice::pages(PictureFormat::tiff).pictureFormat(), PictureFormat::tiff);
    EXPECT_EQ(DropChoice{"zip"}.pictureFormat(), std::nullopt);
}

TEST(PictureOffer, MakeLeavesOutTheSharedFormat) {
    // Starts with the identifiers of all picture formats, so at first nothing is missing for lack
    // of a writer. The set is changed further down, and the checks after that see the smaller one.
    std::set<std::string> every;
    for (PictureFormat f : kAllPictureFormats) every.insert(std::string(pictureTypeIdentifier(f)));
    const PictureSource png{true, PictureFormat::png}, jpeg{true, PictureFormat::jpeg};
    // Flattens the targets to strings; a target is either the one-PDF marker or a format, and
    // std::get would throw on the wrong one.
    const auto formats = [](const PictureOffer& offer) {
        std::vector<std::string> out;
        for (const PictureTarget& t : offer.targets)
            out.push_back(std::holds_alternative<PictureTarget::OnePDF>(t.value)
                              ? "onePDF"
                              : std::string(toString(std::get<PictureTarget::Format>(t.value).format)));
        return out;
    };
    // There are eight formats. Two PNGs drop png and gain onePDF, which makes 7 + 1 = 8; a single
    // PNG has no onePDF here, so 7; a PNG with a JPEG shares no format and gets 8 + 1 = 9.
    const PictureOffer two = PictureOffer::make({png, png}, every);
    EXPECT_EQ(formats(two), (std::vector<std::string>{"jpeg", "heic", "webp", "avif", "tiff", "gif", "bmp", "onePDF"}));
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(formats(PictureOffer::make({png}, every)).size(), 7u);
    EXPECT_EQ(formats(PictureOffer::make({png, jpeg}, every)).size(), 9u);
    every.erase("org.webmproject.webp");
    // A picture of unknown format has nothing to leave out, so png is offered as well; only the
    // erased webp is gone.
    EXPECT_EQ(formats(PictureOffer::make({PictureSource{true, std::nullopt}}, every)),
              (std::vector<std::string>{"jpeg", "png", "heic", "avif", "tiff", "gif", "bmp"}));
    // One default-made source empties the whole offer, even beside a PNG, and so does an empty
    // list.
    EXPECT_EQ(PictureOffer::make({png, PictureSource{}}, every), PictureOffer::none());
    EXPECT_EQ(PictureOffer::make({}, every), PictureOffer::none());
}

TEST(DropBoxNote, NotesForEachOutcome) {
    // Keeping files on the shelf is finished at once, so no work is shown and the count of 3
    // doesn't matter. A choice shows its own note as work under way, apart from notesFromIt, which
    // leaves the box with no work to follow.
    EXPECT_EQ(DropBoxNote::done(DropBoxTarget::shelf(), 3),
              (DropBoxNote{"Kept on the shelf", true, DropBoxNote::Work::none}));
    EXPECT_EQ(DropBoxNote::done(DropBoxTarget::choice(DropChoice{"smaller"}), 3),
              (DropBoxNote{"Making 3 smaller copies on the shelf", true, DropBoxNote::Work::going}));
    EXPECT_EQ(DropBoxNote::done(DropBoxTarget::choice(DropChoice{"notesFromIt"}), 1).work, DropBoxNote::Work::none);
    // The fields are the choice, the number made, the failures and the text. The number picks
    // between "it's" and "they're", but text, once set, wins over both because the result went to
    // the clipboard.
    DropWorkResult result{DropChoice{"smaller"}, 1, {}, std::nullopt};
    EXPECT_EQ(DropBoxNote::finished(result),
              (DropBoxNote{"Done, it's on the shelf", true, DropBoxNote::Work::finished}));
    result.made = 2;
    EXPECT_EQ(DropBoxNote::finished(result).line, "Done, they're on the shelf");
    result.text = "words";
    EXPECT_EQ(DropBoxNote::finished(result).line, "Copied, ready to paste");
    // A refusal without a reason falls back to a standard sentence. Refused and failed notes both
    // carry false, yet only a failure counts as work that ended badly.
    EXPECT_EQ(DropBoxNote::refused(std::nullopt),
              (DropBoxNote{"That couldn't go on the shelf.", false, DropBoxNote::Work::none}));
    EXPECT_EQ(DropBoxNote::refused(std::string("Full.")).line, "Full.");
    EXPECT_EQ(DropBoxNote::failed("Broke."), (DropBoxNote{"Broke.", false, DropBoxNote::Work::failed}));
}

TEST(DropWorkResult, MessageOnlyWhenSomethingFailed) {
    DropWorkResult result{DropChoice::picture(PictureFormat::png), 2, {}, std::nullopt};
    EXPECT_EQ(result.message(), std::nullopt);
    // Any failure brings a message, even though two copies were made. One failure is named by its
    // file; with two, the files are only counted and the reason is the first one's, so the
    // unwritable second file doesn't show in the text.
    result.failures = {{"a.heic", DropWorkResult::unreadable()}};
    EXPECT_EQ(result.message(), "a.heic: PNG didn't work. This computer couldn't open it.");
    result.failures.push_back({"b.heic", DropWorkResult::unwritable()});
    EXPECT_EQ(result.message(), "2 files: PNG didn't work. This computer couldn't open it.");
}

// Opening and closing use different limits, so a pointer resting near an edge doesn't make the box
// flicker.
TEST(DropBox, OpensAndClosesWithHysteresis) {
    const IslandRect screen{0, 0, 1920, 1080};
    const IslandRect column{480, 0, 960, 1080};
    struct Row {
        const char* name;
        std::optional<DropBox::Phase> phase;
        bool shelfHasIt;
        bool mayOpen;
        IslandPoint pointer;
        bool changed;
        std::optional<DropBox::Phase> after;
    };
    using P = DropBox::Phase;
    // A closed box opens down to y = 200 within the column's 480 to 1440. An open one stays down
    // to 380 and up to 60 outside the column: 480 - 59 = 421 keeps it, 480 - 61 = 419 closes it.
    // mayOpen blocks opening only, and a landed box stays wherever the pointer goes.
    const Row rows[] = {
        {"opens at 200 down", std::nullopt, false, true, {960, 200}, true, P::open},
        {"not at 200.5", std::nullopt, false, true, {960, 200.5}, false, std::nullopt},
        {"not 1 left of the column", std::nullopt, false, true, {479, 10}, false, std::nullopt},
        {"not when it may not open", std::nullopt, false, false, {960, 10}, false, std::nullopt},
        {"not while the shelf has it", std::nullopt, true, true, {960, 10}, false, std::nullopt},
        {"never from above the screen", std::nullopt, false, true, {960, -1}, false, std::nullopt},
        {"open stays at 380", P::open, false, true, {960, 380}, false, P::open},
        {"open closes at 381", P::open, false, true, {960, 381}, true, std::nullopt},
        {"open stays 59 left", P::open, false, true, {421, 10}, false, P::open},
        {"over closes 61 left", P::over, false, true, {419, 10}, true, std::nullopt},
        {"may-not-open keeps it open", P::open, false, false, {960, 10}, false, P::open},
        {"above the screen closes", P::over, false, true, {960, -0.5}, true, std::nullopt},
        {"landed ignores the pointer", P::landed, false, true, {0, 900}, false, P::landed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DropBox pocket{row.phase, row.shelfHasIt};
        // The return value says whether the phase changed, so a box that stays open must answer
        // false just as one that stays closed does.
        EXPECT_EQ(pocket.follow(row.pointer, screen, column, row.mayOpen), row.changed);
        EXPECT_EQ(pocket.phase, row.after);
    }
}

TEST(DropBox, PhaseSteps) {
    using P = DropBox::Phase;
    DropBox pocket{P::open, false};
    // Leaving means something only once the drag is over the box; a merely open box ignores it.
    EXPECT_FALSE(pocket.exited());
    EXPECT_TRUE(pocket.entered());
    EXPECT_EQ(pocket.phase, P::over);
    EXPECT_FALSE(pocket.released()) << "an over box stays";
    EXPECT_TRUE(pocket.exited());
    // Landing is accepted even after the drag was reported to have left.
    EXPECT_TRUE(pocket.landed());
    // A braced list runs its calls from left to right before the loop starts, so these are five
    // steps in a row on one landed box. None may move it; only expire closes it.
    for (bool changed :
         {pocket.entered(), pocket.exited(), pocket.dropMissed(), pocket.released(), pocket.handToShelf()})
        EXPECT_FALSE(changed);
    EXPECT_EQ(pocket.phase, P::landed);
    EXPECT_TRUE(pocket.expire());
    EXPECT_EQ(pocket.phase, std::nullopt);

    pocket = DropBox{P::over, false};
    // Handing over sets shelfHasIt, the flag that keeps follow from opening the box again until
    // shelfLetGo clears it.
    EXPECT_TRUE(pocket.handToShelf());
    EXPECT_TRUE(pocket.shelfHasIt);
    pocket.shelfLetGo();
    EXPECT_FALSE(pocket.shelfHasIt);
    // Releasing the button over an open box also takes the drag back from the shelf, so the next
    // drag isn't blocked by a stale flag.
    pocket = DropBox{P::open, true};
    EXPECT_TRUE(pocket.released());
    EXPECT_FALSE(pocket.shelfHasIt);
    pocket = DropBox{P::over, false};
    EXPECT_TRUE(pocket.dropMissed());
}

}  // namespace
}  // namespace corvane
