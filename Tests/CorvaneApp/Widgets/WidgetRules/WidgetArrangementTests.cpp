/*
 * Checks how the stored widget order and columns are read, changed and reset. The merge of an
 * order and the forgetting of ids are tested on plain lists and maps; the rest goes through a
 * settings store in a temporary folder. Reading is strict: a value of the wrong type makes the
 * whole column dictionary count as absent. The launch resets run behind sentinels, which the tests
 * check for fresh, seeded and already marked settings.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using List = std::vector<std::string>;

// Ids that are not stored keep their default slots. Stored ids that are known are dealt, in stored
// order, into the slots they hold between them: {"d", "b"} owns the second and fourth slots, so d
// goes second and b fourth, giving a, d, c, b.
TEST(WidgetArrangement, StoredIdsFillTheSlotsStoredIdsHold) {
    const List defaults{"a", "b", "c", "d"};
    struct Case {
        List stored;
        List arranged;
    };
    const Case cases[] = {
        {{}, {"a", "b", "c", "d"}},
        {{"x", "y"}, {"a", "b", "c", "d"}},
        {{"c", "a"}, {"c", "b", "a", "d"}},
        {{"d", "b"}, {"a", "d", "c", "b"}},
        {{"b"}, {"a", "b", "c", "d"}},
        {{"d", "x", "a"}, {"d", "b", "c", "a"}},
        // A repeated id counts once, so no id loses its slot.
        {{"d", "d", "a"}, {"d", "b", "c", "a"}},
        {{"c", "a", "c"}, {"c", "b", "a", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.stored));
        EXPECT_EQ(WidgetArrangement::arranged(defaults, c.stored), c.arranged);
    }
}

class WidgetArrangementStoreTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
};

TEST_F(WidgetArrangementStoreTest, ColumnsReadOnlyColumnWordsFromADictionaryOfTexts) {
    struct Case {
        const char* name;
        nlohmann::json stored;
        std::optional<WidgetColumn> media, sound;
    };
    // An unknown word, such as "Leading" with a capital, voids only its own entry. A value that is
    // not text voids the dictionary, so the 2 under sound also hides the valid column of media.
    const Case cases[] = {
        {"words", {{"media", "leading"}, {"sound", "full"}}, WidgetColumn::leading, WidgetColumn::full},
        {"another word", {{"media", "Leading"}, {"sound", "trailing"}}, std::nullopt, WidgetColumn::trailing},
        {"a number voids all", {{"media", "leading"}, {"sound", 2}}, std::nullopt, std::nullopt},
        {"not a dictionary", nlohmann::json::array({"media"}), std::nullopt, std::nullopt},
        {"empty", nlohmann::json::object(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.set(WidgetArrangement::kColumnKey, c.stored);
        EXPECT_EQ(WidgetArrangement::column(defaults, "media"), c.media);
        EXPECT_EQ(WidgetArrangement::column(defaults, "sound"), c.sound);
    }
}

TEST_F(WidgetArrangementStoreTest, SetColumnWritesTheWholeDictionary) {
    // Clearing a column that was never stored still writes the key, as an empty dictionary.
    WidgetArrangement::setColumn(defaults, std::nullopt, "media");
    EXPECT_EQ(defaults.value(WidgetArrangement::kColumnKey), nlohmann::json::object());
    WidgetArrangement::setColumn(defaults, WidgetColumn::trailing, "media");
    WidgetArrangement::setColumn(defaults, WidgetColumn::full, "keymap");
    WidgetArrangement::setColumn(defaults, std::nullopt, "media");
    // Clearing media leaves the entry of keymap alone.
    EXPECT_EQ(defaults.value(WidgetArrangement::kColumnKey), (nlohmann::json{{"keymap", "full"}}));
    // Something that is no text dictionary is replaced by the one new entry.
    defaults.set(WidgetArrangement::kColumnKey, nlohmann::json{{"keymap", 3}, {"sound", "leading"}});
    // The 3 under keymap makes the old dictionary unreadable, so the valid entry for sound is
    // dropped with it.
    WidgetArrangement::setColumn(defaults, WidgetColumn::leading, "media");
    EXPECT_EQ(defaults.value(WidgetArrangement::kColumnKey), (nlohmann::json{{"media", "leading"}}));
}

TEST_F(WidgetArrangementStoreTest, ResetsForgetTheirIdsOnceAndCreateNothing) {
    // Fresh settings: only the sentinels appear.
    WidgetArrangement::runLaunchResets(defaults);
    // The sentinels are set even when there was nothing to forget; otherwise a later launch would
    // drop places stored in the meantime.
    EXPECT_EQ(defaults.value(WidgetArrangement::kDashboardSentinel), nlohmann::json(true));
    EXPECT_EQ(defaults.value(WidgetArrangement::kHomeSoundSentinel), nlohmann::json(true));
    EXPECT_FALSE(defaults.contains(WidgetArrangement::kOrderKey));
    EXPECT_FALSE(defaults.contains(WidgetArrangement::kColumnKey));

    // Stored places of both sets go, the others stay in their order; a second run changes nothing.
    DefaultsStore seeded(folder.path() / "seeded.json");
    const List order{"calendar", "media", "sound", "system", "systemControls", "clipboard"};
    const nlohmann::json columns{{"calendar", "trailing"},       {"sound", "leading"}, {"system", "full"},
                                 {"systemControls", "trailing"}, {"media", "leading"}, {"clipboard", "full"}};
    seeded.set(WidgetArrangement::kOrderKey, nlohmann::json(order));
    seeded.set(WidgetArrangement::kColumnKey, columns);
    WidgetArrangement::runLaunchResets(seeded);
    // Order and columns must lose the same ids, or a forgotten widget would keep half of its
    // stored place.
    EXPECT_EQ(seeded.value(WidgetArrangement::kOrderKey), (nlohmann::json{"media", "clipboard"}));
    EXPECT_EQ(seeded.value(WidgetArrangement::kColumnKey),
              (nlohmann::json{{"media", "leading"}, {"clipboard", "full"}}));
    // Comparing the file's text, not just the two keys, also catches a second run that writes
    // anything else.
    const std::string once = test::readFile(seeded.file());
    WidgetArrangement::runLaunchResets(seeded);
    EXPECT_EQ(test::readFile(seeded.file()), once);

    // A sentinel already true skips its reset even over stored places.
    DefaultsStore marked(folder.path() / "marked.json");
    marked.set(WidgetArrangement::kDashboardSentinel, true);
    marked.set(WidgetArrangement::kOrderKey, nlohmann::json{"calendar", "sound", "media"});
    WidgetArrangement::runLaunchResets(marked);
    // Each reset has its own sentinel. Only the dashboard one was set, so calendar stays, while
    // the home sound reset still runs and drops sound.
    EXPECT_EQ(marked.value(WidgetArrangement::kOrderKey), (nlohmann::json{"calendar", "media"}));
}

TEST(WidgetArrangement, ForgettingDropsIdsFromBoth) {
    auto [order, columns] = WidgetArrangement::forgetting({"b"}, {"a", "b", "c"}, {{"a", "full"}, {"b", "leading"}});
    EXPECT_EQ(order, (List{"a", "c"}));
    EXPECT_EQ(columns, (std::map<std::string, std::string>{{"a", "full"}}));
}

}  // namespace
}  // namespace corvane
