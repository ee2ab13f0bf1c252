/*
 * Follows the first-steps list from its saved progress to the drawn card. The model reads and
 * writes progress in a defaults store, the widget decides from that progress and the current time
 * whether it shows, and the card draws the offered steps and passes a click on its hide button
 * back to the model. Nothing counts before restart() has given the list a start time.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsWidget.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

const Date kNow{1'800'000'000};

class FirstStepsWidgetTest : public ::testing::Test {
protected:
    // Declared before the store, which takes its path from the folder while being built.
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};

    // Decodes what is in the store rather than asking a model, so the checks see what was really
    // saved.
    FirstSteps stored() const { return FirstSteps::decode(defaults.data(FirstStepsModel::kKey).value()).value(); }
};

TEST_F(FirstStepsWidgetTest, ModelReadsSavesOnChangeAndPreviewsNeverWrite) {
    // Unreadable or incomplete stored values read as a list that never started, and write nothing.
    for (const char* text : {R"({"done":[],"copies":0})", "garbage"}) {
        defaults.setData(FirstStepsModel::kKey, text);
        FirstStepsModel model(defaults);
        EXPECT_EQ(model.progress(), FirstSteps{});
        model.note(FirstStep::copyTwice);
        EXPECT_EQ(defaults.data(FirstStepsModel::kKey), std::string(text));
    }

    FirstStepsModel model(defaults);
    QSignalSpy changes(&model, &FirstStepsModel::changed);
    model.restart(kNow);
    EXPECT_EQ(stored(), FirstSteps::startingAt(kNow));
    model.note(FirstStep::copyTwice);
    // One copy only raises the counter; the step needs two, so it is missing from the done set
    // below.
    EXPECT_EQ(stored().copies, 1);
    model.note(FirstStep::dropFile);
    model.note(FirstStep::dropFile);
    EXPECT_EQ(stored().done, std::set<FirstStep>{FirstStep::dropFile});
    // Restart, the first copy and the first drop make three; the repeated drop changes nothing and
    // so signals nothing.
    EXPECT_EQ(changes.count(), 3);
    // Setting equal progress is no change either.
    model.setProgress(model.progress());
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(FirstStepsModel(defaults).progress(), model.progress());

    test::TemporaryFolder other;
    DefaultsStore untouched(other.path() / "defaults.json");
    // Starting from given progress makes a preview. It has a folder of its own, so a single write
    // would show up as a file.
    FirstStepsModel preview(untouched, FirstSteps::startingAt(kNow));
    EXPECT_FALSE(preview.saves());
    preview.note(FirstStep::copyTwice);
    preview.restart(kNow);
    preview.save();
    EXPECT_EQ(preview.progress().copies, 0);
    EXPECT_FALSE(std::filesystem::exists(untouched.file()));
}

TEST_F(FirstStepsWidgetTest, WidgetShowsWhileTheListRunsAndHideEndsItForGood) {
    FirstStepsModel model(defaults);
    Date now = kNow;
    // The clock reads the local variable by reference, so assigning to it moves the widget's time.
    FirstStepsWidget widget(model, FirstStepsWidget::basicOffers(), [&now] { return now; });
    EXPECT_EQ(widget.id(), "firstSteps");
    EXPECT_FALSE(widget.isToggleable());
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_FALSE(widget.panelSection());

    model.restart(kNow);
    EXPECT_TRUE(widget.isEnabled());
    // The end is exclusive: at exactly the start plus the full duration the list is already over.
    now = kNow.addingSeconds(FirstSteps::kLastsFor);
    EXPECT_FALSE(widget.isEnabled());
    now = kNow;

    model.note(FirstStep::copyTwice);
    model.note(FirstStep::copyTwice);
    auto section = widget.panelSection();
    ASSERT_TRUE(section);
    QWidget host;
    auto* card = qobject_cast<FirstStepsCard*>(section(&host));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->rows().size(), 2);  // neither dictation nor the calendar is offered
    EXPECT_EQ(card->rows()[0]->accessibleName(), QStringLiteral("Copy two things. Both wait in Clipboard."));
    EXPECT_EQ(card->rows()[0]->accessibleDescription(), QStringLiteral("Done"));
    EXPECT_EQ(card->rows()[1]->accessibleName(), QStringLiteral("Drag a file to the top of the screen."));
    EXPECT_EQ(card->rows()[1]->accessibleDescription(), QString());

    // A card kept on screen through a render takes the progress as it is then.
    model.note(FirstStep::dropFile);
    // The update refreshes the existing card in place, so the pointer taken above stays in use.
    const SectionUpdate update = widget.sectionUpdate();
    ASSERT_TRUE(update);
    update(card);
    ASSERT_EQ(card->rows().size(), 2);
    EXPECT_EQ(card->rows()[1]->accessibleDescription(), QStringLiteral("Done"));
    // Both offered steps are done by now, which alone turns the widget off. Starting over with
    // only the copy step done leaves the hide button as the cause of what follows.
    model.restart(kNow);
    model.note(FirstStep::copyTwice);
    model.note(FirstStep::copyTwice);

    // The host has no layout, so the card is sized by hand before the click, which lands on the
    // button's centre.
    card->resize(340, card->heightForWidth(340));
    QTest::mouseClick(card->hideButton(), Qt::LeftButton);
    EXPECT_TRUE(model.progress().hidden);
    EXPECT_TRUE(stored().hidden);
    EXPECT_FALSE(widget.isEnabled());
    // A second model on the same store shows that hiding outlasts the first one.
    FirstStepsModel reread(defaults);
    EXPECT_FALSE(FirstStepsWidget(reread, FirstStepsWidget::basicOffers()).isEnabled());

    // Both offered steps done: the widget is off.
    model.restart(kNow);
    model.note(FirstStep::copyTwice);
    model.note(FirstStep::copyTwice);
    model.note(FirstStep::dropFile);
    EXPECT_FALSE(widget.isEnabled());
}

// The card as the home tab draws it: header, an open row and a done row with a dictation line.
TEST_F(FirstStepsWidgetTest, CardDrawsItsRowsOnTheRoundedGround) {
    auto* card = new FirstStepsCard({FirstStep::copyTwice, FirstStep::dropFile, FirstStep::dictate},
                                    {FirstStep::copyTwice}, QStringLiteral("fn"), {});
    test::PictureHost host(card, 340);
    // The key name passed to the card is worked into the dictation row's sentence.
    EXPECT_EQ(card->rows()[2]->accessibleName(), QStringLiteral("Hold fn, say a sentence, then let go."));
    for (QWidget* row : card->rows()) EXPECT_GE(row->height(), FirstStepsCard::kRowMinimumHeight);
    // QRect::bottom() is the last row of pixels inside, hence the 1; the 4 is the space under the
    // last row. A last row at 100 with height 40 has bottom 139 and needs a card of 144.
    EXPECT_EQ(card->height(), card->rows().back()->geometry().bottom() + 1 + 4);
    const QImage image = test::picture(card, "first-steps-card");
    // The done row's tick is green; the open row's circle is tertiary grey; the ground is the row fill.
    const QRect tick = card->rows()[0]->geometry();
    const QRect circle = card->rows()[1]->geometry();
    bool green = false, grey = false;
    // Scans twelve pixels across the marks at mid-row; one match is enough, as the strip also
    // crosses plain ground.
    for (int dx = 14; dx < 26; ++dx) {
        green = green || test::near(test::at(image, dx, tick.center().y()), Theme::done(), 20);
        grey = grey || test::near(test::at(image, dx, circle.center().y()), Theme::textTertiary(ColorScheme::dark), 30);
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(grey);
    // Two pixels above the lower edge lies in the space under the rows, where only the ground
    // shows: white at 3.5% over black, about 9 of 255 per channel.
    EXPECT_TRUE(
        test::near(test::at(image, card->width() / 2.0, card->height() - 2.0), test::overBlack(Qt::white, 0.035), 3));
}

}  // namespace
}  // namespace corvane
