/*
 * Checks what a clipboard item reports about itself: the fingerprint by which two texts count as
 * the same, the preview, the size label, the searchable text and equality. The table tests send
 * their rows through one expectation, with SCOPED_TRACE naming the row that fails. Expected labels
 * depend on the language in force, so the tests that read localized text call l10n::setUp first.
 */
#include <gtest/gtest.h>

#include <string>

#include "Clipboard/ClipboardItem.hpp"
#include "Clipboard/ClipboardText.hpp"
#include "CorvaneCore/Clipboard/ClipboardTestItems.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Surrounding white space is trimmed and the text brought to one Unicode form before hashing, so
// an accented letter and the same letter with a combining accent meet. Capitals and the parts of
// an emoji sequence still count. Text that is nothing but white space is hashed untrimmed, or
// three spaces, one space and no text at all would share a fingerprint.
TEST(ClipboardFingerprint, TextsThatReadAlikeShareOne) {
    struct Row {
        const char* name;
        std::string a;
        std::string b;
        bool same;
    };
    const Row rows[] = {
        {"surrounding space and line break", "  Hello world\n", "Hello world", true},
        {"capital first letter", "hello world", "Hello world", false},
        {"NFC against NFD", "caf\u00E9", "cafe\u0301", true},
        {"NFD inside surrounding space", "\tcafe\u0301 ", "caf\u00E9", true},
        {"three spaces against one", "   ", " ", false},
        {"three spaces against nothing", "   ", "", false},
        {"line breaks of two kinds", "\n", "\r\n", false},
        {"no-break space and ideographic space trim", "\u00A0word\u3000", "word", true},
        {"emoji sequence with skin tone", "\U0001F44D\U0001F3FD", "\U0001F44D", false},
        {"family sequence kept whole", " \U0001F468\u200D\U0001F469\u200D\U0001F467 ",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClipboardItem::textFingerprint(row.a) == ClipboardItem::textFingerprint(row.b), row.same);
    }
}

TEST(ClipboardFingerprint, HasItsPrefixAndTheDigestInLowerCase) {
    // SHA-256 of "abc", a published test vector.
    EXPECT_EQ(ClipboardItem::textFingerprint(" abc\n"),
              "t:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ClipboardItem::textFingerprint("   "), "t:" + clipboard::sha256Hex("   "));
    EXPECT_EQ(ClipboardItem::imageFingerprint("abc").substr(0, 4), "i:ba");
    EXPECT_EQ(ClipboardItem::fileFingerprint("abc").substr(0, 4), "f:ba");
    // Two characters of prefix and the 64 hex digits of a SHA-256 digest, however short the path.
    EXPECT_EQ(ClipboardItem::fileFingerprint("/a").size(), 66u);
}

TEST(ClipboardPreview, CollapsesSpaceAndCutsLongTextsAtTheirCut) {
    l10n::setUp("en");
    // Two code points, so a cut that counted code points or bytes would come too early.
    const std::string emoji = "\U0001F44D\U0001F3FD";  // one character
    struct Row {
        const char* name;
        std::string text;
        std::string preview;
    };
    // The cut at 2000 characters comes before the collapse. "ab  " 600 times is 2400 characters;
    // the cut keeps 500 pieces, which collapse to 499 times "ab " and a last "ab", and then the
    // ellipsis follows. For the same reason 2000 spaces hide the word behind them.
    const Row rows[] = {
        {"breaks of every kind", "one\ntwo\n\nthree four\tfive\n", "one two three four five"},
        {"only white space", " \t\n\r\n ", "(whitespace)"},
        {"exactly 2000 characters", repeated("a", 2000), repeated("a", 2000)},
        {"2001 characters", repeated("a", 2001), repeated("a", 2000) + "\u2026"},
        {"2000 spaces then a word", repeated(" ", 2000) + "word", "(whitespace)"},
        {"2001 emoji count as characters", repeated(emoji, 2001), repeated(emoji, 2000) + "\u2026"},
        {"a long text collapsed before the mark", repeated("ab  ", 600), repeated("ab ", 499) + "ab\u2026"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textItem("A", row.text, 0).preview(), row.preview);
    }
}

TEST(ClipboardItemLabels, PicturesFilesAndCounts) {
    l10n::setUp("en");
    EXPECT_EQ(textItem("A", "x", 0).sizeLabel(), "1 char");
    EXPECT_EQ(textItem("A", "", 0).sizeLabel(), "0 chars");
    EXPECT_EQ(textItem("A", "\U0001F1EA\U0001F1F8", 0).sizeLabel(), "1 char");  // a flag
    EXPECT_EQ(textItem("A", "ab\U0001F44D\U0001F3FD", 0).sizeLabel(), "3 chars");

    ClipboardItem picture = imageItem("B", "X.png", 0);
    EXPECT_EQ(picture.preview(), "Image \u2014 1280\u00D7800");
    EXPECT_EQ(picture.sizeLabel(), "1280\u00D7800");
    EXPECT_EQ(picture.searchableText(), "image");
    picture.sourceAppName = "Firefox";
    EXPECT_EQ(picture.searchableText(), "image Firefox");

    ClipboardItem file = fileItem("C", "/home/me/Report.PDF", 0);
    file.sourceAppName = "Files";
    EXPECT_EQ(file.preview(), "Report.PDF");
    // The label is the extension in lower case; Makefile below has none and falls back to the word
    // "file".
    EXPECT_EQ(file.sizeLabel(), "pdf");
    EXPECT_EQ(file.searchableText(), "file /home/me/Report.PDF Files");
    EXPECT_EQ(fileItem("D", "/home/me/Makefile", 0).sizeLabel(), "file");
    // The application's name is searchable, its identifier is not: setting it leaves the text as
    // it was.
    file.sourceAppId = "org.gnome.Nautilus";
    EXPECT_EQ(file.searchableText(), "file /home/me/Report.PDF Files");

    EXPECT_EQ(textItem("A", "x", 0).imageFile(), std::nullopt);
    EXPECT_EQ(picture.text(), std::nullopt);
    EXPECT_EQ(picture.filePath(), std::nullopt);
    EXPECT_EQ(file.imageFile(), std::nullopt);
    EXPECT_EQ(*file.filePath(), "/home/me/Report.PDF");
}

TEST(ClipboardItemLabels, SpanishTexts) {
    l10n::setUp("es");
    EXPECT_EQ(textItem("A", "x", 0).sizeLabel(), "1 carácter");
    EXPECT_EQ(textItem("A", "xy", 0).sizeLabel(), "2 caracteres");
    EXPECT_EQ(textItem("A", "  ", 0).preview(), "(espacio en blanco)");
    EXPECT_EQ(imageItem("B", "X.png", 0).preview(), "Imagen \u2014 1280\u00D7800");
    // The language outlasts the test, so English is put back for whatever runs next in this
    // process.
    l10n::setUp("en");
}

TEST(ClipboardItemEquality, EveryFieldCounts) {
    const ClipboardItem a = textItem("A", "x", 5);
    ClipboardItem b = a;
    EXPECT_EQ(a, b);
    b.copyCount = 2;
    EXPECT_NE(a, b);
    EXPECT_NE(a, textItem("B", "x", 5));
}

}  // namespace
