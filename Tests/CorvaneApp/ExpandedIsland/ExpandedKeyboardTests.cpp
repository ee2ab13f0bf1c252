// Tab through the open island goes as the person reads it: the top bar left to right, then the
// notes banner heading the tab's content, then the content, whatever order the controls were
// made in; each stop shows the ring.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/ExpandedIsland/AgentsTestWidget.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A card like the notes being taken: its field made first, its header's buttons made again later
// (on every pause), so the window's chain holds them after the field.
class RemadeHeaderCard final : public QWidget {
public:
    explicit RemadeHeaderCard(QWidget* parent) : QWidget(parent) {
        field_ = new QLineEdit(this);
        field_->setAccessibleName(QString::fromUtf8("Jot something…"));
        mark_ = new QPushButton(this);
        mark_->setAccessibleName(QStringLiteral("Mark"));
        // Comes last because remake() ends in place(), which already moves the field and the mark,
        // so both must exist by then.
        remake(QStringLiteral("Pause"));
    }
    // Deletes the old header buttons at once, which also takes them out of the window's focus
    // chain, then makes three new ones, which join at its end. The list is cleared before the new
    // ones go in, so place() never touches a deleted button.
    void remake(const QString& middle) {
        for (QAbstractButton* old : header_) delete old;
        header_.clear();
        for (const QString& name : {QStringLiteral("Open in a window"), middle, QStringLiteral("Stop")}) {
            auto* button = new QPushButton(this);
            button->setAccessibleName(name);
            // A child made under a parent that is already showing stays hidden until it is shown
            // itself. Without this the buttons of a later remake would be neither visible nor
            // reachable by Tab.
            button->show();
            header_.push_back(button);
        }
        // Making buttons does not resize the card, so no resizeEvent would put them in their
        // places.
        place();
    }
    QSize sizeHint() const override { return {600, 90}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // Puts the header in a row above the field, against the right edge, 34 apart. In a card 600
    // wide the three buttons start at 486, 520 and 554, the field runs from 10 to 560 and the mark
    // starts at 564. By place the header therefore comes first and the mark last, while by making
    // the field and the mark come before the header.
    void place() {
        for (size_t i = 0; i < header_.size(); ++i)
            header_[i]->setGeometry(width() - 12 - int(header_.size() - i) * 34, 10, 28, 28);
        field_->setGeometry(10, 50, width() - 50, 28);
        mark_->setGeometry(width() - 36, 52, 24, 24);
    }
    std::vector<QAbstractButton*> header_;
    QLineEdit* field_;
    QPushButton* mark_;
};

// Draws the control by itself and counts the pixels in the ring's colour. The grab covers the
// control's own rectangle only, so a ring painted outside it would count as none.
int ringPixelsOf(QWidget* control) {
    const QImage image = control->grab().toImage();
    QColor ring = control->palette().color(QPalette::Active, QPalette::Highlight);
    // A dark highlight is lightened by half before the search. The colour looked for has to be the
    // one the ring is painted in, or the count drops to nothing though a ring is there.
    if (ring.lightnessF() < 0.45) ring = ring.lighter(150);
    return test::ringPixels(image, ring);
}

class ExpandedKeyboard : public ::testing::Test {
protected:
    // The text scale is set through a static call and not per view, so it is put back to 1 before
    // each test in case an earlier one changed it.
    void SetUp() override { Theme::setTextScale(1.0); }

    // Makes a view with no parent and leaves its ownership to the caller, which must give it one
    // or delete it. The banner's maker captures the fixture and records the card it makes, so
    // `card` is filled in only once the view has asked for its banner.
    IslandExpandedView& open() {
        auto widget = std::make_shared<test::AgentsTestWidget>();
        widget->sources.sessions = [] { return std::vector<AgentSession>{}; };
        widget->sources.agents = agents.get();
        ExpandedIslandSources sources;
        sources.onCollapse = [] {};
        sources.onOpenSettings = [] {};
        sources.notesBanner = [this](QWidget* parent) {
            card = new RemadeHeaderCard(parent);
            return card.data();
        };
        return *new IslandExpandedView(WidgetRegistry({widget}, defaults), uiState, std::move(sources), {});
    }

    // Gives a word for a missing widget too, so lost focus turns up as a wrong name in the
    // compared lists.
    static std::string nameOf(const QWidget* widget) {
        return widget ? widget->accessibleName().toStdString() : std::string("nothing");
    }

    // The order of these members matters: the store's path comes from the home and the agents
    // model is built on the store, so each is made after what it needs and destroyed before it.
    // The model is owned here because the widget's sources hold only a bare pointer to it.
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
    // No agent connected yet: the agents tab offers to connect one.
    std::unique_ptr<AgentsWidgetModel> agents =
        AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false, defaults);
    // Becomes null by itself when the card is destroyed with its window, so a later page cannot
    // mistake the previous page's card for its own.
    QPointer<RemadeHeaderCard> card;
};

// Each page gets a new window and view. The walk goes forward through all stops, round the end,
// back again, and then once more over the join between bar and banner after the card's header is
// remade.
TEST_F(ExpandedKeyboard, TabGoesFromTheSettingsGearToTheBannerThenTheContentAndEachStopShowsTheRing) {
    struct Page {
        IslandTab tab;
        std::vector<std::string> bar;
        std::vector<std::string> rest;
    };
    // The card's stops by their place on it. In the order of making, the last two would come
    // first.
    const std::vector<std::string> banner{"Open in a window", "Pause", "Stop", "Jot something…", "Mark"};
    const Page pages[] = {
        {IslandTab::agents, {"Home", "Collapse", "Agents", "Arrange this tab", "Settings"}, {"New Claude session"}},
        {IslandTab::home,
         {"Home", "Collapse", "Agents", "Arrange this tab", "Settings"},
         {"No widgets turned on here., Choose widgets"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(std::string(toString(page.tab)));
        uiState.tab().setSelectedTab(page.tab);
        // A window that can be active, as the island is while it holds the keyboard; it watches
        // its controls as the island's panel window does.
        QWidget window;
        Theme::pinColorScheme(&window, ColorScheme::dark);
        auto& view = open();
        // The window owns the view from here on, so both go at the end of each turn of the loop,
        // before the fixture's model and store.
        view.setParent(&window);
        test::PictureHost::layOut(&view, 640);
        FocusRings::watch(&window);
        window.show();
        window.activateWindow();
        // Focus lands on a widget only in an active window. Until then QApplication::focusWidget()
        // would give null and the key clicks below would have no target.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        test::PictureHost::layOut(&view, 640);
        ASSERT_TRUE(card);
        // The bar is made again after the banner, as on every switch of tab.
        view.refresh();
        // The names stay the same, so the expected list still holds, but the header's buttons are
        // now newer than the field, the mark and the remade bar.
        card->remake(QStringLiteral("Pause"));

        std::vector<std::string> reading = page.bar;
        reading.insert(reading.end(), banner.begin(), banner.end());
        reading.insert(reading.end(), page.rest.begin(), page.rest.end());
        QWidget* first = nullptr;
        for (QAbstractButton* button : view.topBar()->findChildren<QAbstractButton*>())
            if (nameOf(button) == reading.front() && button->isVisible()) first = button;
        ASSERT_NE(first, nullptr);
        // The focus is given with the reason it would have had if Tab had brought it there, since
        // a stop reached by keyboard is what should show the ring.
        first->setFocus(Qt::TabFocusReason);
        // The starting stop is recorded before any key, so eleven expected names take ten presses
        // of Tab and the loop counts from 1.
        std::vector<std::string> went{nameOf(QApplication::focusWidget())};
        for (size_t step = 1; step < reading.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            went.push_back(nameOf(focused));
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(FocusRing::shows(focused)) << nameOf(focused);
            // The field is checked through FocusRing::shows alone; the pixel count is for buttons.
            if (qobject_cast<QAbstractButton*>(focused)) {
                EXPECT_GT(ringPixelsOf(focused), 20) << nameOf(focused) << " shows no ring";
            }
            // The pictures of the gear's successor and of the last stop, to look at.
            if (nameOf(focused) == "Open in a window" || step + 1 == reading.size())
                test::picture(&view,
                              "island-tab-order-" + std::string(toString(page.tab)) + "-" + std::to_string(step));
        }
        EXPECT_EQ(went, reading);
        // Past the content's last stop the keyboard comes round to the bar again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), reading.front());
        // Stepping back over the join both checks it in the other direction and leaves the focus
        // on the last stop, where the walk back begins.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), reading.back());
        // Shift+Tab reads it back.
        std::vector<std::string> back{nameOf(QApplication::focusWidget())};
        for (size_t step = 1; step < reading.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back.push_back(nameOf(QApplication::focusWidget()));
        }
        EXPECT_EQ(back, std::vector<std::string>(reading.rbegin(), reading.rend()));

        // A pause makes the card's header again: from the gear the keyboard still comes to it first.
        card->remake(QStringLiteral("Resume"));
        // The walk back ended on the bar's first stop, so the remake above deleted no focused
        // button. The gear is the bar's last stop, so the next Tab crosses into the banner.
        for (QAbstractButton* button : view.topBar()->findChildren<QAbstractButton*>())
            if (nameOf(button) == "Settings" && button->isVisible()) button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(nameOf(QApplication::focusWidget()), "Settings");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), "Open in a window");
        // The second press matters as well: it shows that the remade middle button sits between
        // its neighbours and not after the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), "Resume");
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A widget of one tab whose card holds a row of named buttons.
class ButtonsWidget final : public IslandWidget {
public:
    ButtonsWidget(std::string id, IslandTab tab, std::vector<std::string> names)
        : id_(std::move(id)), tab_(tab), names_(std::move(names)) {}
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isToggleable() const override { return false; }
    bool isEnabled() const override { return true; }
    IslandTab tab() const override { return tab_; }
    // The maker carries its own copy of the names and so does not depend on this widget when it is
    // called. The buttons are made in the order they stand in the row, so here the list of names
    // is also the reading order.
    SectionView panelSection() const override {
        return [names = names_](QWidget* parent) {
            auto* card = new QWidget(parent);
            auto* row = new QHBoxLayout(card);
            for (const std::string& name : names) {
                auto* button = new QPushButton(QString::fromStdString(name), card);
                button->setAccessibleName(QString::fromStdString(name));
                row->addWidget(button);
            }
            return card;
        };
    }

private:
    std::string id_;
    IslandTab tab_;
    std::vector<std::string> names_;
};

std::string focusedName() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->accessibleName().toStdString() : std::string("nothing");
}

// One view lives through all the visits, unlike in the test above. Content that earlier tabs leave
// behind, hidden or about to go, must therefore stay out of the walk.
TEST(ExpandedKeyboardSwitch, AfterEachSwitchTabGoesThroughTheBarThenTheShownTabOnlyAndShiftTabBack) {
    Theme::setTextScale(1.0);
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
    struct Page {
        IslandTab tab;
        std::vector<std::string> content;
    };
    const std::vector<Page> pages{{IslandTab::home, {"Home one", "Home two"}},
                                  {IslandTab::shelf, {"Shelf one", "Trash"}},
                                  {IslandTab::clipboard, {"Clip one", "Clip two"}},
                                  {IslandTab::calls, {"Call one"}}};
    WidgetRegistry::Widgets widgets;
    for (const Page& page : pages)
        widgets.push_back(
            std::make_shared<ButtonsWidget>(std::string(toString(page.tab)) + "-buttons", page.tab, page.content));
    ExpandedIslandSources sources;
    sources.onCollapse = [] {};
    sources.onOpenSettings = [] {};
    QWidget window;
    Theme::pinColorScheme(&window, ColorScheme::dark);
    auto* view = new IslandExpandedView(WidgetRegistry(widgets, defaults), uiState, std::move(sources), {}, &window);
    test::PictureHost::layOut(view, 640);
    FocusRings::watch(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Home first, then away and back, so every tab is reached by a switch of the shown island.
    std::vector<Page> visits(pages.begin() + 1, pages.end());
    visits.push_back(pages.front());
    for (const Page& page : visits) {
        SCOPED_TRACE(std::string(toString(page.tab)));
        uiState.tab().setSelectedTab(page.tab);
        // Selecting the tab in the state is all the test does; the view follows by itself,
        // possibly later. The content may be null or still the old tab's meanwhile, so the wait
        // looks for a visible button with the new page's first name.
        ASSERT_TRUE(test::waitUntil([&] {
            if (!view->tabContent()) return false;
            for (auto* button : view->tabContent()->findChildren<QPushButton*>())
                if (button->accessibleName().toStdString() == page.content.front() && button->isVisible()) return true;
            return false;
        })) << "the tab's content never showed";
        test::PictureHost::layOut(view, 640);

        std::vector<std::string> reading;
        // The bar's part of the expected list is read from the view, so it follows whatever the
        // bar shows on this tab. The bar's own order by name is held by the test above; this one
        // holds the passage from bar to content and back.
        for (QWidget* stop : FocusRings::readingOrder(view->topBar()))
            if (stop->isVisible() && (stop->focusPolicy() & Qt::TabFocus))
                reading.push_back(stop->accessibleName().toStdString());
        ASSERT_FALSE(reading.empty());
        reading.insert(reading.end(), page.content.begin(), page.content.end());

        QWidget* first = nullptr;
        for (QWidget* stop : FocusRings::readingOrder(view->topBar()))
            if (stop->isVisible() && !first) first = stop;
        first->setFocus(Qt::TabFocusReason);
        std::vector<std::string> went{focusedName()};
        for (size_t step = 1; step < reading.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            went.push_back(focusedName());
            EXPECT_TRUE(QApplication::focusWidget() && FocusRing::shows(QApplication::focusWidget())) << went.back();
        }
        EXPECT_EQ(went, reading);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusedName(), reading.front());
        std::vector<std::string> back;
        // The focus has just come round to the first stop, so the first press back gives the last
        // one. A press for every stop, each recorded afterwards, yields the whole list reversed
        // and ends on the first stop again.
        for (size_t step = 0; step < reading.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back.push_back(focusedName());
        }
        EXPECT_EQ(back, std::vector<std::string>(reading.rbegin(), reading.rend()));
        if (page.tab == IslandTab::shelf) test::picture(view, "island-tab-order-after-switch-shelf");
    }
}

}  // namespace
}  // namespace corvane
