/*
 * Checks how a flow layout breaks chips of fixed size into rows for a given width, what size it
 * reports and where it places them. The fixture builds an empty flow for each test, add() appends
 * chips in order, and the expected numbers follow from a gap of 4 between chips and 6 between
 * rows.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <limits>
#include <memory>

#include "IslandKit/Views/ChipFlow.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// A chip that asks for a fixed size.
class Chip final : public QWidget {
public:
    Chip(int width, int height, QWidget* parent) : QWidget(parent), size_(width, height) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// The holder is the parent of the flow and the chips and deletes them, so the raw pointers are
// valid only while it lives.
class ChipFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        holder = std::make_unique<QWidget>();
        flow = new ChipFlow(4, 6, holder.get());
    }
    Chip* add(int width, int height) {
        auto* chip = new Chip(width, height, holder.get());
        flow->addWidget(chip);
        return chip;
    }
    static constexpr double kOpen = std::numeric_limits<double>::infinity();

    std::unique_ptr<QWidget> holder;
    ChipFlow* flow = nullptr;
};

TEST_F(ChipFlowTest, NoChipsTakeNoRoom) {
    EXPECT_EQ(flow->sizeThatFits(200), QSizeF(0, 0));
    EXPECT_EQ(flow->sizeThatFits(kOpen), QSizeF(0, 0));
    // An empty flow still reports one row, so the row count alone does not tell whether there are
    // chips.
    EXPECT_EQ(flow->rows(200).size(), 1u);
}

TEST_F(ChipFlowTest, AnOpenWidthKeepsEveryChipInOneRow) {
    add(30, 20);
    add(50, 20);
    add(40, 24);
    auto rows = flow->rows(kOpen);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(flow->sizeThatFits(kOpen), QSizeF(30 + 4 + 50 + 4 + 40, 24));
}

TEST_F(ChipFlowTest, AChipThatExactlyFillsTheRowStaysAndOnePointMoreWraps) {
    add(30, 20);
    add(50, 20);
    // 30 + 4 + 50 is exactly 84, so 84 holds both chips and 83 moves the second to a new row.
    EXPECT_EQ(flow->rows(84).size(), 1u);
    ASSERT_EQ(flow->rows(83).size(), 2u);
    EXPECT_EQ(flow->rows(83)[1].indices, std::vector<int>{1});
    // The width is that of the widest row, not the 83 offered.
    EXPECT_EQ(flow->sizeThatFits(83), QSizeF(50, 20 + 6 + 20));
}

TEST_F(ChipFlowTest, AChipWiderThanTheWidthGetsItsOwnRowUncut) {
    add(30, 20);
    Chip* wide = add(300, 20);
    add(30, 20);
    auto rows = flow->rows(100);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].indices, std::vector<int>{1});
    EXPECT_EQ(rows[1].width, 300);
    // The reported width stops at the 100 offered, although the row itself measures 300 and the
    // chip is laid out at its full 300.
    EXPECT_EQ(flow->sizeThatFits(100).width(), 100);
    flow->setGeometry(QRect(0, 0, 100, 200));
    EXPECT_EQ(wide->geometry(), QRect(0, 26, 300, 20));
}

TEST_F(ChipFlowTest, RowsStackWithTheirGapsAndChipsCentreOnTheTallest) {
    add(60, 20);
    Chip* small = add(60, 20);
    Chip* tall = add(30, 24);
    add(60, 20);
    // Within 100: [60] [60 30] [60] → heights 20, 24, 20.
    auto rows = flow->rows(100);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(flow->sizeThatFits(100).height(), 76);
    flow->setGeometry(QRect(10, 5, 100, 76));
    // The rectangle's origin (10, 5) shifts every chip. The extra 2 centres a chip 20 high in a
    // row 24 high.
    EXPECT_EQ(small->geometry(), QRect(10, 5 + 20 + 6 + 2, 60, 20));
    EXPECT_EQ(tall->geometry(), QRect(10 + 60 + 4, 5 + 26, 30, 24));
    EXPECT_EQ(flow->heightForWidth(100), 76);
}

}  // namespace
}  // namespace corvane
