/*
 * Exercises readers that turn loosely typed stored values into a bool, an int or a hotkey binding
 * and give the caller's default when the value does not fit. The fixture holds one store on the
 * standard file inside the isolated home. Later tests reach that same file through a second store
 * or by writing it directly, so they also pin down that reads follow the file on disk.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

class DefaultsTest : public corvane::test::IsolatedTest {
protected:
    DefaultsStore store{DefaultsStore::standardFile()};
};

TEST_F(DefaultsTest, BoolReadsBooleansAndExactZeroOrOne) {
    store.set("a.true", true);
    store.set("a.one", 1);
    store.set("a.zero", 0.0);
    store.set("a.two", 2);
    store.set("a.text", "yes");
    EXPECT_TRUE(Defaults::boolValue(store, "never.written", true));
    EXPECT_FALSE(Defaults::boolValue(store, "never.written", false));
    // These three pair the stored value with the opposite default, so the result can only come
    // from the store: 0.0 reads as false although the default is true.
    EXPECT_TRUE(Defaults::boolValue(store, "a.true", false));
    EXPECT_TRUE(Defaults::boolValue(store, "a.one", false));
    EXPECT_FALSE(Defaults::boolValue(store, "a.zero", true));
    EXPECT_TRUE(Defaults::boolValue(store, "a.two", true));
    EXPECT_FALSE(Defaults::boolValue(store, "a.text", false));
}

TEST_F(DefaultsTest, IntReadsWholeNumbersOnly) {
    store.set("n.ninety", 90);
    store.set("n.half", 2.5);
    store.set("n.whole", 7.0);
    store.set("n.huge", 1e30);
    EXPECT_EQ(Defaults::intValue(store, "n.ninety", 1), 90);
    // 2.5 has a fraction and 1e30 is far outside the range of int, so both give the default 1; 7.0
    // is stored as a floating value but is whole, so it reads as 7.
    EXPECT_EQ(Defaults::intValue(store, "n.half", 1), 1);
    EXPECT_EQ(Defaults::intValue(store, "n.whole", 1), 7);
    EXPECT_EQ(Defaults::intValue(store, "n.huge", 1), 1);
    EXPECT_EQ(Defaults::intValue(store, "n.missing", -4), -4);
}

TEST_F(DefaultsTest, BindingsRoundTripAndBadDataGivesTheDefault) {
    GlobalHotkey::Binding fallback{49, 2048};
    // Data that does not parse and, further down, a plain string in place of data both give the
    // whole fallback.
    store.setData("hot.bad", "not json");
    EXPECT_EQ(Defaults::binding(store, "hot.bad", fallback), fallback);
    store.set("hot.text", "x");
    EXPECT_EQ(Defaults::binding(store, "hot.text", fallback), fallback);
    GlobalHotkey::Binding stored{2, 768};
    Defaults::setBinding(store, stored, "hot.key");
    EXPECT_EQ(Defaults::binding(store, "hot.key", fallback), stored);
}

TEST_F(DefaultsTest, StoredAsPrivateJsonAndSeenByANewReader) {
    store.set("feel.sounds", "important");
    auto file = home.root() / ".config/Corvane/defaults.json";
    EXPECT_EQ(corvane::test::modeOf(file), 0600u);
    EXPECT_EQ(corvane::test::modeOf(file.parent_path()), 0700u);
    DefaultsStore other(file);
    EXPECT_EQ(other.string("feel.sounds"), "important");
    other.set("feel.sounds", "all");  // another writer: the first store sees it on its next read
    EXPECT_EQ(store.string("feel.sounds"), "all");
    other.remove("feel.sounds");
    EXPECT_FALSE(store.contains("feel.sounds"));
}

TEST_F(DefaultsTest, CorruptFileReadsAsEmpty) {
    corvane::test::writeFile(home.root() / ".config/Corvane/defaults.json", "{broken");
    EXPECT_TRUE(Defaults::boolValue(store, "x", true));
    store.set("x", false);
    EXPECT_FALSE(Defaults::boolValue(store, "x", true));
}

TEST(Base64, RoundTrips) {
    // Lengths zero to four cover each amount of padding. The last string states its length because
    // its leading NUL would otherwise end it at once.
    for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
    }
    EXPECT_EQ(base64Encode("Man"), "TWFu");
    EXPECT_FALSE(base64Decode("@@").has_value());
}
