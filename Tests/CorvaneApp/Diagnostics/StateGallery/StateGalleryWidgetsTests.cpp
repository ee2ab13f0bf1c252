// The Widgets area of the gallery: its list, the shared day arithmetic and caption, and what the
// drawn widget cards show.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

class GalleryWidgetsTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

// Sets the process's time zone while it lives.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

QImage pictureOf(const GalleryState& state) {
    const std::optional<QByteArray> data = StateGallery::png(state);
    QImage image;
    if (data) image.loadFromData(*data, "PNG");
    return image;
}

std::map<std::string, GalleryState> byId() {
    std::map<std::string, GalleryState> states;
    for (GalleryState& state : GalleryWidgets::states()) states.emplace(state.id, state);
    return states;
}

}  // namespace

TEST_F(GalleryWidgetsTest, TheListHoldsItsStatesInTheirOrderWithTheirGroundsAndWidths) {
    const std::vector<GalleryState> states = GalleryWidgets::states();
    std::vector<std::string> ids;
    for (const GalleryState& state : states) ids.push_back(state.id);
    const std::vector<std::string> expected = {
        "W1",  "W2",  "W3",  "W4",  "W5",  "W6",  "W7",  "W8",  "W9",   "W10", "W11", "W12", "W13", "W14", "W15", "W16",
        "W17", "W18", "W19", "W20", "W21", "W22", "W23", "W24", "W24a", "W25", "W26", "W27", "W28", "W29", "W30", "W31",
        "W32", "W33", "W34", "W35", "W36", "W37", "W38", "W39", "W57",  "W58", "W59", "W60", "W61", "W40", "W41", "W42",
        "W43", "W44", "W45", "W78", "W79", "W80", "W47", "W48", "W49",  "W50", "W51", "W52", "W53", "W54", "W62", "W63",
        "W64", "W65", "W70", "W71", "W73", "W74", "W72", "W75", "W76",  "W77", "W66", "W67", "W68", "W69"};
    EXPECT_EQ(ids, expected);

    for (const GalleryState& state : states) {
        EXPECT_EQ(state.area, "Widgets") << state.id;
        EXPECT_FALSE(state.settles) << state.id;
        EXPECT_FALSE(state.leading) << state.id;
        // Every name starts with its group word and a colon; the shortcut map's is the word alone.
        if (state.id != "W43") {
            EXPECT_NE(state.name.find(": "), std::string::npos) << state.id;
        }
        if (!state.placeholderReason.empty()) {
            EXPECT_EQ(state.width, 640) << state.id;
            continue;
        }
        if (state.id == "W9") {
            // The wave's line as the settings window shows it.
            EXPECT_EQ(state.ground, GalleryState::Ground::window);
            EXPECT_EQ(state.width, 560);
            continue;
        }
        const bool battery = state.id == "W31" || state.id == "W32" || state.id == "W33";
        EXPECT_EQ(state.ground, GalleryState::Ground::panel) << state.id;
        EXPECT_EQ(state.width, battery ? 640 : 648) << state.id;
    }

    const auto states2 = byId();
    EXPECT_EQ(states2.at("W43").name, "Shortcut map");
    EXPECT_EQ(states2.at("W53").placeholderReason,
              "The session row's half needs AppModel and a live session (the Agents area); the widget's half is W51.");
    for (const char* drawn : {"W31", "W32", "W33", "W51", "W52", "W54", "W67", "W68", "W69"})
        EXPECT_TRUE(states2.at(drawn).placeholderReason.empty()) << drawn;
}

TEST_F(GalleryWidgetsTest, DaysAreCountedByTheCalendarFromLocalMidnight) {
    // Berlin moves its clocks on the last Sundays of March and October.
    const TimeZone berlin("Europe/Berlin");
    const auto local = [](int year, int month, int dayOfMonth, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = dayOfMonth;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return Date{static_cast<double>(std::mktime(&t))};
    };
    struct Case {
        Date now;
        int n;
        Date expected;
    };
    const Case cases[] = {
        // Shortly after midnight, today is that midnight, not the one before.
        {local(2026, 6, 10, 0, 5), 0, local(2026, 6, 10, 0, 0)},
        {local(2026, 6, 10, 15, 0), 1, local(2026, 6, 11, 0, 0)},
        {local(2026, 6, 10, 15, 0), -1, local(2026, 6, 9, 0, 0)},
        // Across the spring change (29 March 2026) the day is 23 hours long, yet midnight is kept.
        {local(2026, 3, 31, 9, 0), -4, local(2026, 3, 27, 0, 0)},
        // Across the autumn change (25 October 2026) it is 25 hours long.
        {local(2026, 10, 24, 22, 0), 2, local(2026, 10, 26, 0, 0)},
        // Month and year ends roll over.
        {local(2026, 12, 31, 12, 0), 1, local(2027, 1, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        const Date got = GalleryWidgets::day(c.n, c.now);
        EXPECT_EQ(got, c.expected) << c.now.iso8601() << " + " << c.n << " gave " << got.iso8601();
        const auto seconds = static_cast<std::time_t>(got.secondsSince1970);
        std::tm t{};
        localtime_r(&seconds, &t);
        EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 0) << c.now.iso8601();
    }
    EXPECT_EQ(GalleryWidgets::day(-4, local(2026, 3, 31, 9, 0)).secondsSince(local(2026, 3, 31, 0, 0)),
              -(4 * 86400 - 3600));
}

TEST_F(GalleryWidgetsTest, CaptionsAreUpperCasedAsWritten) {
    std::unique_ptr<QWidget> widget(GalleryWidgets::caption("% hidden"));
    auto* label = qobject_cast<QLabel*>(widget.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("% HIDDEN"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->font().bold());
}

TEST_F(GalleryWidgetsTest, TheDrawnCardsShowTheirCases) {
    const auto states = byId();
    const QImage threeBatteries = pictureOf(states.at("W31"));
    const QImage charging = pictureOf(states.at("W32"));
    const QImage holding = pictureOf(states.at("W33"));
    ASSERT_FALSE(threeBatteries.isNull());
    ASSERT_FALSE(charging.isNull());
    EXPECT_EQ(threeBatteries.width(), charging.width());
    EXPECT_NE(charging, holding);

    // One repository row, then three.
    const QImage three = pictureOf(states.at("W51"));
    const QImage detached = pictureOf(states.at("W52"));
    const QImage rebasing = pictureOf(states.at("W54"));
    ASSERT_FALSE(three.isNull());
    EXPECT_GT(three.height(), detached.height());
    EXPECT_EQ(detached.height(), rebasing.height());
    EXPECT_NE(detached, rebasing);

    // The usage line stands above the empty state only when there are figures.
    const QImage fresh = pictureOf(states.at("W67"));
    const QImage stale = pictureOf(states.at("W68"));
    const QImage none = pictureOf(states.at("W69"));
    ASSERT_FALSE(fresh.isNull());
    EXPECT_GT(fresh.height(), none.height());
    EXPECT_NE(fresh, stale);
}

TEST_F(GalleryWidgetsTest, EveryReadOfTheListDrawsItsOwnModels) {
    auto first = byId();
    auto second = byId();
    std::unique_ptr<QWidget> a(first.at("W51").draw());
    std::unique_ptr<QWidget> b(second.at("W51").draw());
    std::unique_ptr<QWidget> c(first.at("W51").draw());
    ASSERT_TRUE(a && b && c);
    // No model is shared between drawings: each drawing owns the model it shows.
    const auto models = [](QWidget* root) {
        std::set<QObject*> found;
        for (QObject* child : root->children())
            if (!child->isWidgetType() &&
                child->metaObject()->className() == std::string("corvane::RepositoryWidgetModel"))
                found.insert(child);
        return found;
    };
    EXPECT_EQ(models(a.get()).size(), 1u);
    EXPECT_EQ(models(b.get()).size(), 1u);
    EXPECT_NE(models(a.get()), models(c.get()));
}

TEST_F(GalleryWidgetsTest, FirstStepsListOnlyWhatTheComputerOffersAndTheMapKeepsItsColumn) {
    const auto states = byId();
    struct Case {
        const char* id;
        std::vector<FirstStep> steps;
        std::set<FirstStep> done;
    };
    const Case cases[] = {
        {"W78", {FirstStep::copyTwice, FirstStep::dropFile, FirstStep::dictate, FirstStep::joinMeeting}, {}},
        // Without dictation and calendar the two steps that need them are not offered.
        {"W79", {FirstStep::copyTwice, FirstStep::dropFile}, {FirstStep::copyTwice}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> root(states.at(c.id).draw());
        auto* card = root->findChild<FirstStepsCard*>();
        ASSERT_NE(card, nullptr) << c.id;
        EXPECT_EQ(card->width(), 620) << c.id;
        const QList<QWidget*> rows = card->rows();
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(c.steps.size())) << c.id;
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(rows[i]->accessibleName().contains(
                FirstStepsCard::title(c.steps[static_cast<size_t>(i)], QStringLiteral("Ctrl"))))
                << c.id << " row " << i << ": " << rows[i]->accessibleName().toStdString();
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(!rows[i]->accessibleDescription().isEmpty(), c.done.contains(c.steps[static_cast<size_t>(i)]))
                << c.id << " row " << i;
    }

    std::unique_ptr<QWidget> alone(states.at("W45").draw());
    auto* map = alone->findChild<KeyMapCard*>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width(), 306);
}
