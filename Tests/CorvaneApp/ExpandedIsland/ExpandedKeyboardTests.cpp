// Tab through the open island goes as the person reads it: the top bar left to right, then the
// notes banner heading the tab's content, then the content, whatever order the controls were
// made in; each stop shows the ring.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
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
        remake(QStringLiteral("Pause"));
    }
    void remake(const QString& middle) {
        for (QAbstractButton* old : header_) delete old;
        header_.clear();
        for (const QString& name : {QStringLiteral("Open in a window"), middle, QStringLiteral("Stop")}) {
            auto* button = new QPushButton(this);
            button->setAccessibleName(name);
            button->show();
            header_.push_back(button);
        }
        place();
    }
    QSize sizeHint() const override { return {600, 90}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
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

int ringPixelsOf(QWidget* control) {
    const QImage image = control->grab().toImage();
    QColor ring = control->palette().color(QPalette::Active, QPalette::Highlight);
    if (ring.lightnessF() < 0.45) ring = ring.lighter(150);
    return test::ringPixels(image, ring);
}

class ExpandedKeyboard : public ::testing::Test {
protected:
    void SetUp() override { Theme::setTextScale(1.0); }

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

    static std::string nameOf(const QWidget* widget) {
        return widget ? widget->accessibleName().toStdString() : std::string("nothing");
    }

    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
    // No agent connected yet: the agents tab offers to connect one.
    std::unique_ptr<AgentsWidgetModel> agents =
        AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false, defaults);
    QPointer<RemadeHeaderCard> card;
};

TEST_F(ExpandedKeyboard, TabGoesFromTheSettingsGearToTheBannerThenTheContentAndEachStopShowsTheRing) {
    struct Page {
        IslandTab tab;
        std::vector<std::string> bar;
        std::vector<std::string> rest;
    };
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
        view.setParent(&window);
        test::PictureHost::layOut(&view, 640);
        FocusRings::watch(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        test::PictureHost::layOut(&view, 640);
        ASSERT_TRUE(card);
        // The bar is made again after the banner, as on every switch of tab.
        view.refresh();
        card->remake(QStringLiteral("Pause"));

        std::vector<std::string> reading = page.bar;
        reading.insert(reading.end(), banner.begin(), banner.end());
        reading.insert(reading.end(), page.rest.begin(), page.rest.end());
        QWidget* first = nullptr;
        for (QAbstractButton* button : view.topBar()->findChildren<QAbstractButton*>())
            if (nameOf(button) == reading.front() && button->isVisible()) first = button;
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);
        std::vector<std::string> went{nameOf(QApplication::focusWidget())};
        for (size_t step = 1; step < reading.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            went.push_back(nameOf(focused));
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(FocusRing::shows(focused)) << nameOf(focused);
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
        for (QAbstractButton* button : view.topBar()->findChildren<QAbstractButton*>())
            if (nameOf(button) == "Settings" && button->isVisible()) button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(nameOf(QApplication::focusWidget()), "Settings");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), "Open in a window");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), "Resume");
    }
}

}  // namespace
}  // namespace corvane
