#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Clipboard/ClipboardHistoryWriter.hpp"
#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneCore/Clipboard/ClipboardTestItems.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

ClipboardHistory historyOf(int count) {
    std::vector<ClipboardItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(textItem(RandomIdentifier::uuid(), "copy " + std::to_string(i), 1700000000 + i));
    return ClipboardHistory(std::move(items));
}

class ClipboardHistoryWriterTest : public IsolatedTest {
protected:
    ClipboardStore store{home.root() / "state" / "clipboard.json"};
};

TEST_F(ClipboardHistoryWriterTest, WritesOffTheCallersThreadAndTheNewestWins) {
    ClipboardHistoryWriter writer(store);
    const ClipboardHistory first = historyOf(3);
    writer.write(first);
    ASSERT_TRUE(waitUntil([&] { return writer.writes() == 1; }));
    EXPECT_EQ(store.load(), first);

    // Handed over faster than they can be written: the file ends with the last, written no more
    // often than they came.
    ClipboardHistory last;
    for (int i = 1; i <= 30; ++i) writer.write(last = historyOf(i * 10));
    writer.flush();
    EXPECT_EQ(store.load(), last);
    EXPECT_LE(writer.writes(), 31);
    const int settled = writer.writes();
    writer.flush();
    EXPECT_EQ(writer.writes(), settled) << "nothing waiting, nothing written";
}

TEST_F(ClipboardHistoryWriterTest, WhatWaitsIsWrittenWhenTheWriterGoes) {
    const ClipboardHistory history = historyOf(500);
    auto writer = std::make_unique<ClipboardHistoryWriter>(store);
    writer->write(history);
    writer.reset();
    EXPECT_EQ(store.load(), history);
}

TEST_F(ClipboardHistoryWriterTest, AFailedWriteIsLoggedAndTheNextStillLands) {
    std::filesystem::create_directories(store.filePath());  // a folder where the file should be
    ClipboardHistoryWriter writer(store);
    writer.write(historyOf(2));
    writer.flush();
    EXPECT_EQ(writer.writes(), 1);
    std::filesystem::remove(store.filePath());
    const ClipboardHistory history = historyOf(4);
    writer.write(history);
    writer.flush();
    EXPECT_EQ(store.load(), history);
}

}  // namespace

// A history handed over shared is not copied: the writer says it holds it until the file has it,
// and the caller changes only what the writer no longer holds.
TEST_F(ClipboardHistoryWriterTest, AHistoryHandedOverSharedIsHeldUntilItIsWritten) {
    ClipboardHistoryWriter writer(store);
    auto shared = std::make_shared<ClipboardHistory>(historyOf(200));
    const ClipboardHistory expected = *shared;
    EXPECT_FALSE(writer.holds(shared.get()));
    writer.write(std::shared_ptr<const ClipboardHistory>(shared));
    ASSERT_TRUE(waitUntil([&] { return writer.writes() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !writer.holds(shared.get()); }));
    EXPECT_TRUE(waitUntil([&] { return shared.use_count() == 1; })) << "the writer let it go";
    EXPECT_EQ(store.load(), expected);

    // Held while it waits: flush() writes it on the caller's thread and lets it go.
    writer.write(std::shared_ptr<const ClipboardHistory>(shared));
    writer.flush();
    EXPECT_FALSE(writer.holds(shared.get()));
    EXPECT_FALSE(writer.holds(nullptr));
    EXPECT_EQ(store.load(), expected);
}
