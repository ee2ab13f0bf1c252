/*
 * Checks the rules around converting pictures: what the copies are called, what is said when some
 * fail, and how an input gets its display name. These are tests on plain values, with no picture
 * read or written. The messages depend on the language chosen through l10n::setUp, which is shared
 * state, so a test that compares them sets it before asking for a text.
 */
#include <gtest/gtest.h>

#include "Shelf/PictureCopies.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

TEST(PictureCopyNamesRules, NamesFollowTheTargetAndStayUnique) {
    const auto jpeg = PictureTarget::format(PictureFormat::jpeg);
    // A name loses its last extension, takes the target's, and is then numbered until it is free.
    // Both photo.png and photo.jpeg want photo.jpg, so the second becomes "photo 2.jpg"; with
    // a.tiff and "a 2.tiff" in the folder, a.png becomes "a 3.tiff". Names given out earlier in
    // the same call count as taken, just like those in the folder.
    struct Case {
        const char* what;
        std::vector<std::string> inputs;
        PictureTarget target;
        std::set<std::string> existing;
        // One name for each input in the same order, except for a single PDF, which gets one name
        // taken from the first input. No inputs give no names, for the PDF as well.
        std::vector<std::string> expected;
    } cases[] = {
        {"two bases alike", {"photo.png", "photo.jpeg"}, jpeg, {}, {"photo.jpg", "photo 2.jpg"}},
        {"one per input, in order",
         {"b.gif", "a.bmp"},
         PictureTarget::format(PictureFormat::webp),
         {},
         {"b.webp", "a.webp"}},
        {"only the last extension goes",
         {"scan.final.tif"},
         PictureTarget::format(PictureFormat::png),
         {},
         {"scan.final.png"}},
        {"taken in the folder",
         {"a.png"},
         PictureTarget::format(PictureFormat::tiff),
         {"a.tiff", "a 2.tiff"},
         {"a 3.tiff"}},
        {"same format, same name", {"a.png"}, PictureTarget::format(PictureFormat::png), {"a.png"}, {"a 2.png"}},
        {"no extension", {"README"}, PictureTarget::format(PictureFormat::heic), {}, {"README.heic"}},
        {"only a leading dot", {".hidden"}, jpeg, {}, {".hidden.jpg"}},
        {"empty names", {"", ""}, PictureTarget::format(PictureFormat::avif), {}, {"Picture.avif", "Picture 2.avif"}},
        {"no inputs", {}, jpeg, {"a.jpg"}, {}},
        {"one PDF of all", {"a.png", "b.png"}, PictureTarget::onePDF(), {}, {"a.pdf"}},
        {"one PDF, taken", {"a.png", "b.png"}, PictureTarget::onePDF(), {"a.pdf"}, {"a 2.pdf"}},
        {"one PDF of nothing", {}, PictureTarget::onePDF(), {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureCopyNames::names(c.inputs, c.target, c.existing), c.expected) << c.what;
}

TEST(PictureConversionResultRules, MessageOnlyWhenSomethingFailed) {
    // Has to come before the two sentences are fetched, because they come back as finished text in
    // the current language.
    l10n::setUp("en");
    const std::string unreadable = PictureConversionResult::unreadable();
    const std::string unwritable = PictureConversionResult::unwritable();
    EXPECT_EQ(unreadable, "It isn't a picture this computer can open.");
    EXPECT_EQ(unwritable, "This computer couldn't write that format.");
    // A message depends on failures, not on the number of copies: zero copies and no failures
    // still give none. One failure names its file; several give a count and the reason of the
    // first, so a.png's reason is told and b.png's is not. A failed PDF is described without a
    // file name.
    struct Case {
        PictureConversionResult result;
        std::optional<std::string> expected;
    } cases[] = {
        {{PictureTarget::format(PictureFormat::jpeg), 2, {}}, std::nullopt},
        {{PictureTarget::onePDF(), 0, {}}, std::nullopt},
        {{PictureTarget::format(PictureFormat::jpeg), 1, {{"b.txt", unreadable}}},
         "b.txt couldn't be copied as JPG. It isn't a picture this computer can open."},
        {{PictureTarget::format(PictureFormat::webp), 0, {{"a.png", unwritable}, {"b.png", unreadable}}},
         "2 pictures couldn't be copied as WEBP. This computer couldn't write that format."},
        {{PictureTarget::onePDF(), 0, {{"a.pdf", unreadable}}},
         "The PDF couldn't be made. It isn't a picture this computer can open."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result.message(), c.expected);
}

// A file takes the last part of its path as its name, while data keeps the name it was given, even
// when the data itself is empty.
TEST(PictureInputRules, NameIsTheDataNameOrTheFileName) {
    struct Case {
        PictureInput input;
        bool isFile;
        std::string name;
    } cases[] = {
        {PictureInput::ofFile("/home/me/Desk/photo.heic"), true, "photo.heic"},
        {PictureInput::ofFile("relative/scan"), true, "scan"},
        {PictureInput::ofData("\x89PNG", "Dropped image.png"), false, "Dropped image.png"},
        {PictureInput::ofData("", "cat.jpg"), false, "cat.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.input.isFile(), c.isFile) << c.name;
        EXPECT_EQ(c.input.displayName(), c.name);
    }
    // The names are equal here, so the difference must come from the bytes: equality covers the
    // content too.
    EXPECT_NE(PictureInput::ofData("a", "x.png"), PictureInput::ofData("b", "x.png"));
}

TEST(PictureConversionResultRules, MessagesInSpanish) {
    l10n::setUp("es");
    // The failures below store this sentence as text and message() puts it after its own, so both
    // halves must have been produced in Spanish.
    const std::string unreadable = PictureConversionResult::unreadable();
    EXPECT_EQ(unreadable, "No es una imagen que este equipo pueda abrir.");
    EXPECT_EQ(PictureConversionResult::unwritable(), "Este equipo no pudo escribir ese formato.");
    struct Case {
        PictureConversionResult result;
        std::string expected;
    } cases[] = {
        {{PictureTarget::format(PictureFormat::png), 0, {{"b.txt", unreadable}}},
         "No se pudo copiar b.txt como PNG. No es una imagen que este equipo pueda abrir."},
        {{PictureTarget::format(PictureFormat::gif), 0, {{"a", unreadable}, {"b", unreadable}, {"c", unreadable}}},
         "No se pudieron copiar 3 imágenes como GIF. No es una imagen que este equipo pueda abrir."},
        {{PictureTarget::onePDF(), 0, {{"a.pdf", unreadable}}},
         "No se pudo crear el PDF. No es una imagen que este equipo pueda abrir."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result.message(), c.expected);
    // The chosen language outlasts the test. Setting English again keeps later tests in the same
    // process from comparing against Spanish texts.
    l10n::setUp("en");
}
