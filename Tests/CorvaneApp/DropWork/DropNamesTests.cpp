#include <gtest/gtest.h>

#include "CorvaneApp/DropWork/DropNames.hpp"

using namespace corvane;

namespace {

TEST(DropNames, NamesByChoice) {
    using Names = std::vector<std::string>;
    const std::set<std::string> pictures{"jpg", "jpeg", "png"};
    const std::set<std::string> videos{"mp4", "mov", "m4v"};
    struct Row {
        Names inputs;
        DropChoice choice;
        std::set<std::string> existing;
        std::optional<std::set<std::string>> keeps;
        std::string fallback;
        Names expected;
    };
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
        {{".hidden"}, DropChoice{"rtf"}, {}, std::nullopt, "", {".hidden.rtf"}},
        {{"a.txt", "b.txt"}, DropChoice{"copyText"}, {}, std::nullopt, "", {}},
        {{}, DropChoice{"onePDF"}, {}, std::nullopt, "", {}},
        {{}, DropChoice{"zip"}, {}, std::nullopt, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice.name + " over " + (row.inputs.empty() ? "nothing" : row.inputs.front()));
        EXPECT_EQ(DropNames::names(row.inputs, row.choice, row.existing, row.keeps, row.fallback), row.expected);
    }
}

}  // namespace
