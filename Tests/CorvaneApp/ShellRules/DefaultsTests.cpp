/*
 * Checks the typed readers that sit on top of the settings store, the store's file on disk, and
 * the Base64 helpers. The readers take a key and a fallback, and the fallback comes back when the
 * stored value is missing or has the wrong form. Most tests write through the standard store and
 * read through Defaults, so both must look at the same file.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/ShellRules/Defaults.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

class DefaultsTest : public corvane::test::IsolatedTest {
protected:
    // The standard store is shared by the whole process, so it is reset before and after each test
    // to keep one test's store out of the next.
    void SetUp() override { DefaultsStore::resetStandard(); }
    void TearDown() override { DefaultsStore::resetStandard(); }
};

TEST_F(DefaultsTest, BoolReadsBooleansAndExactZeroOrOne) {
    auto& store = DefaultsStore::standard();
    store.set("a.true", true);
    store.set("a.one", 1);
    store.set("a.zero", 0.0);
    store.set("a.two", 2);
    store.set("a.text", "yes");
    EXPECT_TRUE(Defaults::boolValue("never.written", true));
    EXPECT_FALSE(Defaults::boolValue("never.written", false));
    // For true, one and zero the fallback is the opposite of the expected answer, so the result
    // can only come from the stored value. The 2 and the text simply get their fallback back.
    EXPECT_TRUE(Defaults::boolValue("a.true", false));
    EXPECT_TRUE(Defaults::boolValue("a.one", false));
    EXPECT_FALSE(Defaults::boolValue("a.zero", true));
    EXPECT_TRUE(Defaults::boolValue("a.two", true));
    EXPECT_FALSE(Defaults::boolValue("a.text", false));
}

// A number with a fraction is refused, not cut: 2.5 gives the fallback 1, not 2, while 7.0 is
// whole and gives 7. 1e30 is whole but far too large for an integer, so it gives the fallback too.
TEST_F(DefaultsTest, IntReadsWholeNumbersOnly) {
    auto& store = DefaultsStore::standard();
    store.set("n.ninety", 90);
    store.set("n.half", 2.5);
    store.set("n.whole", 7.0);
    store.set("n.huge", 1e30);
    EXPECT_EQ(Defaults::intValue("n.ninety", 1), 90);
    EXPECT_EQ(Defaults::intValue("n.half", 1), 1);
    EXPECT_EQ(Defaults::intValue("n.whole", 1), 7);
    EXPECT_EQ(Defaults::intValue("n.huge", 1), 1);
    EXPECT_EQ(Defaults::intValue("n.missing", -4), -4);
}

// Two kinds of bad content are tried: data that does not parse, and a text where data is expected.
TEST_F(DefaultsTest, BindingsRoundTripAndBadDataGivesTheDefault) {
    GlobalHotkey::Binding fallback{49, 2048};
    auto& store = DefaultsStore::standard();
    store.setData("hot.bad", "not json");
    EXPECT_EQ(Defaults::binding("hot.bad", fallback), fallback);
    store.set("hot.text", "x");
    EXPECT_EQ(Defaults::binding("hot.text", fallback), fallback);
    GlobalHotkey::Binding stored{2, 768};
    Defaults::setBinding(stored, "hot.key");
    EXPECT_EQ(Defaults::binding("hot.key", fallback), stored);
}

TEST_F(DefaultsTest, StoredAsPrivateJsonAndSeenByANewReader) {
    DefaultsStore::standard().set("feel.sounds", "important");
    auto file = home.root() / ".config/Corvane/defaults.json";
    EXPECT_EQ(corvane::test::modeOf(file), 0600u);
    EXPECT_EQ(corvane::test::modeOf(file.parent_path()), 0700u);
    // A second store on the same path has only the file to go by, so it finds the value only if
    // set has already written it out.
    DefaultsStore other(file);
    EXPECT_EQ(other.string("feel.sounds"), "important");
    other.set("feel.sounds", "all");  // another writer: the standard store sees it on its next read
    EXPECT_EQ(DefaultsStore::standard().string("feel.sounds"), "all");
    other.remove("feel.sounds");
    EXPECT_FALSE(DefaultsStore::standard().contains("feel.sounds"));
}

TEST_F(DefaultsTest, CorruptFileReadsAsEmpty) {
    corvane::test::writeFile(home.root() / ".config/Corvane/defaults.json", "{broken");
    EXPECT_TRUE(Defaults::boolValue("x", true));
    // Writing over the broken file must work; the next read gives the stored false and not the
    // fallback true.
    DefaultsStore::standard().set("x", false);
    EXPECT_FALSE(Defaults::boolValue("x", true));
}

TEST(Base64, RoundTrips) {
    // Lengths 0 to 4 cover each remainder modulo 3, and so each amount of padding. The last text
    // needs its length given, since it starts with a zero byte that would otherwise end it.
    for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
    }
    EXPECT_EQ(base64Encode("Man"), "TWFu");
    EXPECT_FALSE(base64Decode("@@").has_value());
}
