/*
 * Checks the file names planned for the outputs of a choice, without touching a disk: names
 * already taken are passed in as a set. DropNames::names takes a base from the inputs, adds the
 * choice's words and an extension, and then numbers the result until it is free. The first test
 * goes through the choices one by one, and the second holds the results to the 255-byte limit.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/DropWork/DropNames.hpp"

using namespace corvane;

namespace {

TEST(DropNames, NamesByChoice) {
    using Names = std::vector<std::string>;
    const std::set<std::string> pictures{"jpg", "jpeg", "png"};
    const std::set<std::string> videos{"mp4", "mov", "m4v"};
    // When keeps is set, an input's extension survives only if it is in that set, and otherwise
    // the fallback takes its place: pic.webp becomes a .jpg, while clip.mov stays .mov. Without a
    // set the extension is kept as written, even "PDF".
    struct Row {
        Names inputs;
        DropChoice choice;
        std::set<std::string> existing;
        std::optional<std::set<std::string>> keeps;
        std::string fallback;
        Names expected;
    };
    // The first row shows that names given out in the same call count as taken: both photos become
    // photo.jpg, so the second gets " 2". With nameInOrder every output takes the first input's
    // base, and a taken "minutes 1.md" turns into "minutes 1 2.md" without shifting the numbers
    // that follow.
    const Row rows[] = {
        {{"photo.png", "photo.heic"},
         DropChoice::picture(PictureFormat::jpeg),
         {},
         pictures,
         "jpg",
         {"photo.jpg", "photo 2.jpg"}},
        {{"scan.PDF"}, DropChoice{"smaller"}, {}, std::nullopt, "", {"scan (smaller).PDF"}},
        {{"pic.webp"}, DropChoice{"smaller"}, {}, pictures, "jpg", {"pic (smaller).jpg"}},
        {{"clip.mov"}, DropChoice{"noSound"}, {}, videos, "mp4", {"clip (no sound).mov"}},
        {{"photo.jpeg"}, DropChoice{"cutOut"}, {}, pictures, "jpg", {"photo (no background).png"}},
        {{"b.txt", "a.png", "README"}, DropChoice{"nameInOrder"}, {}, std::nullopt, "", {"b 1.txt", "b 2.png", "b 3"}},
        {{"minutes.md", "todo.md", "plan.txt"},
         DropChoice{"nameInOrder"},
         {"minutes 1.md"},
         std::nullopt,
         "",
         {"minutes 1 2.md", "minutes 2.md", "minutes 3.txt"}},
        {{"Stuff"}, DropChoice{"zip"}, {}, std::nullopt, "", {"Stuff.zip"}},
        {{"a.png", "b.txt"}, DropChoice{"zip"}, {}, std::nullopt, "", {"a and more.zip"}},
        {{"report.pdf", "x.pdf"},
         DropChoice{"splitPages"},
         {"report pages"},
         std::nullopt,
         "",
         {"report pages 2", "x pages"}},
        {{"a.png", "b.png"}, DropChoice{"onePDF"}, {}, pictures, "jpg", {"a.pdf"}},
        {{"notes.md"}, DropChoice{"textFile"}, {"notes.txt"}, std::nullopt, "", {"notes 2.txt"}},
        // An output never starts with a dot: the shelf would hide it.
        {{".hidden"}, DropChoice{"rtf"}, {}, std::nullopt, "", {"hidden.rtf"}},
        {{"..."}, DropChoice{"onePDF"}, {}, std::nullopt, "", {"File.pdf"}},
        {{".bashrc"}, DropChoice{"smaller"}, {}, std::nullopt, "", {"bashrc (smaller)"}},
        {{"..pdf"}, DropChoice{"smaller"}, {}, std::nullopt, "", {"File (smaller).pdf"}},
        {{"a.txt", "b.txt"}, DropChoice{"copyText"}, {}, std::nullopt, "", {}},
        {{}, DropChoice{"onePDF"}, {}, std::nullopt, "", {}},
        {{}, DropChoice{"zip"}, {}, std::nullopt, "", {}},
    };
    for (const Row& row : rows) {
        // The check for empty inputs is needed because front() on an empty vector is undefined,
        // and some rows have no inputs.
        SCOPED_TRACE(row.choice.name + " over " + (row.inputs.empty() ? "nothing" : row.inputs.front()));
        EXPECT_EQ(DropNames::names(row.inputs, row.choice, row.existing, row.keeps, row.fallback), row.expected);
    }
}

// A 255-byte name is the longest a file system takes: every output made from it is shortened in its
// base, on a character, before the words and the extension are added.
TEST(DropNames, OutputsOfTheLongestNameFitAndKeepTheirWords) {
    // Each é takes two bytes, so a cut at an odd byte would split a character and show up below.
    std::string base;
    for (int i = 0; i < 125; ++i) base += "\xC3\xA9";  // 250 bytes
    const std::string longest = base + "x.pdf";        // 255 bytes
    struct Row {
        DropChoice choice;
        std::string ending;
    };
    // The endings differ in length on purpose. ".zip" takes 4 bytes, so the 251-byte base fits
    // whole. " (smaller).pdf" takes 14 and leaves 241, which allows at most 240 bytes of whole
    // characters.
    const Row rows[] = {{DropChoice{"smaller"}, " (smaller).pdf"},
                        {DropChoice{"splitPages"}, " pages"},
                        {DropChoice{"zip"}, ".zip"},
                        {DropChoice{"nameInOrder"}, " 1.pdf"},
                        {DropChoice{"textFile"}, ".txt"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice.name);
        const auto names = DropNames::names({longest}, row.choice, {longest}, std::nullopt, "");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_LE(names[0].size(), 255u);
        EXPECT_TRUE(names[0].ends_with(row.ending)) << names[0];
        // Kept whole when it fits, else cut on a character: whole "é"s.
        const std::string kept = names[0].substr(0, names[0].size() - row.ending.size());
        EXPECT_TRUE(kept == base + "x" || (kept.size() % 2 == 0 && base.rfind(kept, 0) == 0)) << kept.size();
    }
    // Taken already: the free name is shortened again for its " 2".
    const auto again = DropNames::names({longest}, DropChoice{"onePDF"}, {base + "x.pdf"}, std::nullopt, "");
    // " 2.pdf" takes 6 bytes. 250 bytes of é would make 256, so one character more is dropped: 248
    // + 6 = 254.
    EXPECT_EQ(again, (std::vector<std::string>{base.substr(0, 248) + " 2.pdf"}));
}

}  // namespace
