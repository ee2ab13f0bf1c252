/*
 * Builds the gallery's pictures of the island: the compact bar in its various situations, and the
 * open panel with its top bar, empty home, arrange mode and mascot faces. states() joins two lists
 * whose entries hold draw functions rather than finished widgets, so a picture is built when its
 * function runs. A compact entry goes from a CompactIslandInput through CompactIsland to a leading
 * and a trailing glyph, while a panel entry returns one widget for the ground to lay out. Times
 * are counted from one shared now() and settings come from one in-memory store, so the entries
 * agree with one another within a run.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "CallDetection/MeetingLink.hpp"
#include "CorvaneApp/CompactSides/CompactGlyphs.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryAgents.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GallerySettings.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeModeView.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane::GalleryIsland {

namespace {

constexpr const char* kArea = "Island";

// The top bar's parts: 8 + 225 + 190 + 225 + 10 points, wider than the 612 the panel leaves.
constexpr int kLeadingRoom = 8;
constexpr int kSideWidth = 225;
constexpr int kCameraGap = 190;
constexpr int kTrailingRoom = 10;
constexpr int kBarWidth = kLeadingRoom + kSideWidth + kCameraGap + kSideWidth + kTrailingRoom;
// This is the 640 points that panel() asks for, less the 14-point margin makeGround leaves on
// either side. The three numbers have to change together, or the overflow worked out in barColumn
// no longer centres the bars.
constexpr int kPanelContent = 612;

// One symbol in its own frame, as the bar's buttons draw theirs.
class SymbolGlyph final : public QWidget {
public:
    SymbolGlyph(std::string symbol, double size, QColor tint, QSize frame, QWidget* parent = nullptr)
        : QWidget(parent), symbol_(std::move(symbol)), size_(size), tint_(tint) {
        setFixedSize(frame);
    }

    void setTint(QColor tint) {
        tint_ = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The symbol is centred in whatever frame it was given: size 12 in a 22 × 22 frame starts
        // 5 points in from the left and the top.
        const QRectF box((width() - size_) / 2, (height() - size_) / 2, size_, size_);
        drawSymbol(painter, symbol_, box, tint_);
    }

private:
    std::string symbol_;
    double size_;
    QColor tint_;
};

// A 12-point symbol in a 22 × 22 frame.
QWidget* glyph(const char* symbol, QColor tint) { return new SymbolGlyph(symbol, 12, tint, QSize(22, 22)); }

// A tab of the top bar, with the selected tab's capsule behind it.
class TabGlyph final : public QWidget {
public:
    TabGlyph(IslandTab tab, bool selected, std::optional<int> count, QSize frame) : selected_(selected) {
        setFixedSize(frame);
        const QColor tint = selected ? Theme::textPrimary() : Theme::textTertiary();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        // This stretch and its twin at the end centre the icon and the count together inside the
        // fixed frame.
        row->addStretch(1);
        // Home shows the mascot in place of a symbol, and when selected it takes the running
        // colour rather than the primary text colour the other tabs use.
        if (tab == IslandTab::home) {
            auto* mascot = new MascotView(MascotExpression::attentive, MascotMotion::still, this);
            mascot->setTint(selected ? Theme::running() : Theme::textTertiary());
            mascot->setFixedSize(18, 15);
            row->addWidget(mascot, 0, Qt::AlignVCenter);
        } else {
            row->addWidget(new SymbolGlyph(std::string(tabSymbol(tab)), 13, tint, QSize(15, 15), this), 0,
                           Qt::AlignVCenter);
        }
        if (count) {
            auto* number = new QLabel(QString::number(*count), this);
            QFont font = Theme::scaledFont(11, QFont::Bold);
            // The frame does not grow with the text, so the number stops growing at a scale of
            // 1.25. Beyond that it is pinned to 11 × 1.25 = 13.75, rounded to 14 pixels.
            if (Theme::textScale() > 1.25) font.setPixelSize(int(std::lround(11 * 1.25)));
            number->setFont(font);
            QPalette palette = number->palette();
            palette.setColor(QPalette::WindowText, tint);
            number->setPalette(palette);
            row->addWidget(number, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // An unselected tab has no background at all, so the black panel shows through around its
        // icon.
        if (!selected_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF box = QRectF(rect());
        // A corner radius of half the height turns the short ends into half circles: 13 points for
        // a tab 26 points high.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, QColor(255, 255, 255, 41));
    }

private:
    bool selected_;
};

// Every tab but Agents, in order, each 36 × 26, then the collapse chevron.
QWidget* tabStrip(std::optional<IslandTab> selected) {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    std::vector<IslandTab> all(kAllIslandTabs.begin(), kAllIslandTabs.end());
    // topBarSides splits the tabs between the two sides of the bar, and this strip takes the first
    // group. Comparing with an empty `selected` is false for any tab, so passing nullopt draws the
    // strip with nothing highlighted.
    for (IslandTab tab : topBarSides(all).first)
        row->addWidget(new TabGlyph(tab, selected == tab, std::nullopt, QSize(36, 26)), 0, Qt::AlignVCenter);
    row->addWidget(glyph("chevron.up", Theme::textSecondary()), 0, Qt::AlignVCenter);
    return strip;
}

// Callers fill this by position, as in {battery, true, 2, false}, so the order of the fields
// matters. An empty `agents` leaves out the Agents tab and, with it, the clear button that
// `onAgents` would add.
struct TopBarParts {
    BatteryState battery;
    bool arrange = false;
    std::optional<int> agents;
    bool onAgents = false;
};

// A whole bar at its full 658 points, over `left`.
QWidget* topBarRow(const TopBarParts& parts, QWidget* left) {
    auto* bar = new QWidget;
    // The width is the exact sum of the margins, the two sides and the camera gap, so the row has
    // no slack to hand out and the gap stays at the same place whatever the sides contain.
    bar->setFixedSize(kBarWidth, 32);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kLeadingRoom, 0, kTrailingRoom, 0);
    row->setSpacing(0);

    auto* leading = new QWidget(bar);
    leading->setFixedWidth(kSideWidth);
    auto* leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(3);
    // The caller passes `left` without a parent, and from here the bar owns it.
    left->setParent(leading);
    leadingRow->addWidget(left, 0, Qt::AlignVCenter);
    leadingRow->addStretch(1);
    row->addWidget(leading);

    // Nothing is drawn in these 190 points, which stand for the camera area between the two sides.
    row->addSpacing(kCameraGap);

    auto* trailing = new QWidget(bar);
    trailing->setFixedWidth(kSideWidth);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(8);
    // The stretch comes first on this side, so the buttons pack against the right edge, mirroring
    // the leading side, where it comes last.
    trailingRow->addStretch(1);
    // The count is tested for presence, not for being above zero, so a count of 0 would still draw
    // the tab.
    if (parts.agents) {
        if (parts.onAgents) trailingRow->addWidget(glyph("xmark.circle", Theme::textTertiary()), 0, Qt::AlignVCenter);
        trailingRow->addWidget(new TabGlyph(IslandTab::agents, parts.onAgents, parts.agents, QSize(48, 26)), 0,
                               Qt::AlignVCenter);
    }
    if (parts.arrange)
        trailingRow->addWidget(glyph("rectangle.on.rectangle", Theme::textSecondary()), 0, Qt::AlignVCenter);
    trailingRow->addWidget(glyph("gear", Theme::textSecondary()), 0, Qt::AlignVCenter);
    trailingRow->addWidget(new BatteryGutterView(parts.battery, true, trailing), 0, Qt::AlignVCenter);
    row->addWidget(trailing);
    return bar;
}

// Bars, one under another, kept at their full width: the panel lets them reach past its padding,
// centred, rather than squeezing them into 612 points.
QWidget* barColumn(const std::vector<QWidget*>& bars) {
    auto* column = new QWidget;
    // The overflow is given per side: (658 - 612) / 2 = 23 points. makeGround finds this property
    // on the drawing itself, so it must sit on the outermost widget that the draw function
    // returns.
    column->setProperty(kGalleryOverflowProperty, (kBarWidth - kPanelContent) / 2);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* bar : bars) {
        bar->setParent(column);
        layout->addWidget(bar);
    }
    // makeGround places this column by hand at 612 + 2 × 23 = 658 points, which is the same width
    // as fixed here.
    column->setFixedWidth(kBarWidth);
    return column;
}

QWidget* homeBar(const BatteryState& battery) {
    // The bar of the Home tab has the arrange button and two agents counted, with the Agents tab
    // not selected.
    return topBarRow({battery, true, 2, false}, tabStrip(IslandTab::home));
}

// A drawing that takes the panel's whole width.
QWidget* fullWidth(QWidget* widget) {
    // The expanding policy is what horizontalPlacement looks for when it decides to let a drawing
    // fill the ground. The vertical policy is kept, so the height is still the widget's own
    // affair.
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    return widget;
}

QWidget* facesSheet() {
    auto* sheet = fullWidth(new QWidget);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 12, 0, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(14);
    // An empty tint is passed on to the mascot as it is; a set one also adds a word to the
    // caption, so the two cells with the same expression can be told apart.
    struct Cell {
        MascotExpression expression;
        std::optional<QColor> tint;
    };
    std::vector<Cell> cells;
    for (MascotExpression expression : allMascotExpressions()) cells.push_back({expression, std::nullopt});
    // This extra cell comes after the loop over the expressions, so it stays last however many of
    // them there are.
    cells.push_back({MascotExpression::stressed, Theme::running()});
    for (size_t i = 0; i < cells.size(); ++i) {
        auto* cell = new QWidget(sheet);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* mascot = new MascotView(cells[i].expression, MascotMotion::still, cell);
        mascot->setTint(cells[i].tint);
        mascot->setFixedSize(72, 60);
        column->addWidget(mascot, 0, Qt::AlignHCenter);
        QString caption = QString::fromUtf8(toString(cells[i].expression));
        if (cells[i].tint) caption += QStringLiteral(", blue");
        auto* label = new QLabel(caption, cell);
        label->setFont(Theme::scaledFont(11));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
        label->setPalette(palette);
        column->addWidget(label, 0, Qt::AlignHCenter);
        // Cells fill rows of five from the left: index 7 lands in row 7 / 5 = 1 and column 7 % 5 =
        // 2.
        grid->addWidget(cell, int(i / 5), int(i % 5), Qt::AlignCenter);
    }
    // Equal stretches give the five columns the same share of spare width, so captions of
    // different lengths do not push the faces out of step.
    for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
    return sheet;
}

// The panel as it opens for a waiting agent: only the waiting session, then the link to the rest.
QWidget* gatePanel() { return GalleryAgents::waitingPanel(GalleryAgents::model(), {gateSession(), runningSession()}); }

QWidget* emptyHome(bool anyEnabled) {
    // `anyEnabled` separates the two empty homes: true for widgets that are on but have nothing to
    // show (I20), false for all of them switched off (I20a). The action does nothing.
    return fullWidth(new EmptyTabView(anyEnabled, {}, [] {}));
}

// The arrange mode of each tab over its stand-in widgets; nothing the person does here can move
// a widget, since the gallery takes no input and its settings are never written.
QWidget* arrange(const std::vector<std::pair<StandIns, IslandTab>>& tabs) {
    auto* column = fullWidth(new QWidget);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The views for all the tabs in this drawing share one controls model. The column is its
    // parent, so it lives as long as the views that point to it and goes away with them.
    auto* controls = new SystemControlsModel(cannedDefaults(), column);
    for (const auto& [widgets, tab] : tabs) {
        // The two callbacks are filled with empty functions, so a call to either has no effect.
        // They are set up afresh for each tab because the view takes them by move.
        ArrangeModeView::Actions actions;
        actions.done = [] {};
        actions.chooseWidgets = [] {};
        layout->addWidget(
            new ArrangeModeView(WidgetRegistry(widgets, cannedDefaults()), tab, controls, std::move(actions), column));
    }
    return column;
}

// A glyph with 4 points of room on its left and right.
QWidget* inset(QWidget* glyph) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    glyph->setParent(box);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    // The fixed policy keeps the box at the glyph's size plus 8 points, so the bar's stretches
    // take the spare room instead of the glyph.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// `ago` is the age of the call in seconds, counted back from the fixed now(): 134 gives a call
// that began 2 minutes and 14 seconds earlier, however late the picture is drawn.
OngoingCall whatsAppCall(double ago) { return {"net.whatsapp.WhatsApp", "WhatsApp", now().addingSeconds(-ago), {}}; }

OngoingCall chromeCall(std::optional<MeetingLink::Provider> site, double ago) {
    // An empty `site` stands for a browser call whose meeting service is not known, as in I13c.
    return {"com.google.Chrome", "Google Chrome", now().addingSeconds(-ago), std::move(site)};
}

CompactIslandInput with(const std::function<void(CompactIslandInput&)>& change) {
    // Changes apply to a fresh quiet input, so a state lists just what differs from an island with
    // nothing going on, and one state's changes cannot leak into another.
    CompactIslandInput input = quietInput();
    change(input);
    return input;
}

std::vector<GalleryState> compactStates() {
    using M = MeetingNotesFlow::PillMark;
    const Date at = now();
    // The pill's notes mark as the flow gives it while the call's notes are taken.
    auto recording = [at] {
        using Phase = MeetingNotesFlow::Phase;
        // This call matches the one in the inputs of I13d and I13e: now() does not move, so
        // whatsAppCall(134) gives the same start time both here and there. The notes are taken to
        // have begun with the call.
        const OngoingCall call = whatsAppCall(134);
        return MeetingNotesFlow::previewing(Phase{Phase::Recording{call, call.startedAt}}).pillMark(at, false);
    };
    // The wrapper fixes the area and makes the last three arguments optional. `meetingStart` feeds
    // the meeting glyph, `mark` the pill's notes mark and `budget` the width the pill may use.
    // I13d and I13e share the same call and mark and differ in the budget alone: 27 points against
    // none.
    auto state = [](const char* id, const char* name, CompactIslandInput input,
                    std::optional<Date> meetingStart = std::nullopt, std::function<M()> mark = {},
                    std::optional<double> budget = std::nullopt) {
        return compact(id, name, std::move(input), kArea, meetingStart, std::move(mark), budget);
    };
    const auto meet = MeetingLink::Provider::googleMeet;
    return {
        state("I1", "Compact: nothing going on (mascot)", quietInput()),
        state("I2", "Compact: agent working", with([](auto& i) {
                  i.agentsEnabled = true;
                  i.sessionCount = 1;
                  i.anyRunning = true;
              })),
        state("I3", "Compact: agent waiting (amber dot)", with([](auto& i) {
                  i.agentsEnabled = true;
                  i.attentionCount = 1;
                  i.sessionCount = 1;
                  i.anyRunning = true;
              })),
        state("I4", "Compact: agent finished (green cloud)", with([](auto& i) {
                  i.agentsEnabled = true;
                  i.sessionCount = 1;
                  i.completionTick = true;
              })),
        state("I5", "Compact: paused music (no cover art drawn)", with([at](auto& i) {
                  // Music counts as paused here because there is media but `mediaPlaying` is left
                  // unset; the pause began a minute before the picture's moment.
                  i.hasMedia = true;
                  i.mediaPausedAt = at.addingSeconds(-60);
              })),
        state("I6", "Compact: music playing (wave)", with([](auto& i) {
                  i.hasMedia = true;
                  i.mediaPlaying = true;
              })),
        state("I7", "Compact: meeting in 5 minutes", with([](auto& i) { i.meetingSoon = true; }),
              at.addingSeconds(320)),
        state("I7a", "Compact: meeting now", with([](auto& i) { i.meetingSoon = true; }), at),
        state("I8", "Compact: output switched (Bluetooth headset, 60%)", with([at](auto& i) {
                  // The change is dated to the picture's own moment, so its age is zero. The other
                  // passing notices, in I10, I13, I13f and I13g, are dated the same way, since an
                  // older date could make them count as over.
                  i.outputChangedAt = at;
                  i.outputLevel = 0.6f;
                  i.outputDeviceName = "Bluetooth Headset";
                  i.outputTransport = AudioOutputDevice::Transport::bluetooth;
              })),
        state("I9", "Compact: battery critical", with([](auto& i) {
                  i.batteryCritical = true;
                  i.batteryMinutesRemaining = 12;
              })),
        state("I9a", "Compact: battery critical, agents open (scared red face)", with([](auto& i) {
                  i.agentsEnabled = true;
                  i.sessionCount = 3;
                  i.batteryCritical = true;
                  i.batteryMinutesRemaining = 12;
              })),
        state("I9b", "Compact: battery critical, an agent waiting (orange stays)", with([](auto& i) {
                  // This differs from I9a by the waiting agent alone, which makes the pair show
                  // how attention and a critical battery rank against each other.
                  i.agentsEnabled = true;
                  i.attentionCount = 1;
                  i.sessionCount = 3;
                  i.batteryCritical = true;
                  i.batteryMinutesRemaining = 12;
              })),
        state("I10", "Compact: keep awake stopped (cup + \"off\", not a battery)", with([at](auto& i) {
                  i.keepAwakeStoppedAt = at;
                  i.keepAwakeCutoff = 20;
              })),
        state("I11", "Compact: keeping awake", with([](auto& i) { i.keepingAwake = true; })),
        state("I11c", "Compact: recording the screen (red dot + \"Stop\", a tap or Ctrl+Alt+Shift+R stops it)",
              with([](auto& i) {
                  i.screenRecording = true;
                  i.screenRecordingStopKeys = "Ctrl+Alt+Shift+R";
              })),
        state("I11d", "Compact: recording the screen while music plays and an agent waits", with([](auto& i) {
                  // Several claims on the bar are set at once, so this picture shows which of them
                  // CompactIsland puts on each side.
                  i.agentsEnabled = true;
                  i.attentionCount = 1;
                  i.sessionCount = 2;
                  i.hasMedia = true;
                  i.mediaPlaying = true;
                  i.screenRecording = true;
              })),
        state("I11a", "Compact: shelf count", with([](auto& i) { i.shelfCount = 3; })),
        state("I11b", "Compact: a file being dragged anywhere (drop here)", with([](auto& i) {
                  // The shelf count is the same as in I11a, so the file in hand is the one
                  // difference between the two.
                  i.shelfCount = 3;
                  i.fileInHand = true;
              })),
        state("I13", "Compact: usage limit close", with([at](auto& i) {
                  i.usageNotice = UsageAlert::Notice::nearLimit(UsageAlert::Window::fiveHour, 90);
                  i.usageNoticeAt = at;
              })),
        state("I13a", "Compact: on a WhatsApp call (icon + timer)", with([](auto& i) { i.call = whatsAppCall(134); })),
        state("I13b", "Compact: on a Meet call in Chrome (icon + timer)",
              with([meet](auto& i) { i.call = chromeCall(meet, 1412); })),
        state("I13c", "Compact: on a call in Chrome, not Meet (icon + timer)",
              with([](auto& i) { i.call = chromeCall(std::nullopt, 307); })),
        state("I13d", "Compact: on a call, notes on, crowded top panel (dot + \"2m\", no logo)",
              with([](auto& i) { i.call = whatsAppCall(134); }), std::nullopt, recording, 27.0),
        state("I13e", "Compact: on a call, notes on, room to spare (everything)",
              with([](auto& i) { i.call = whatsAppCall(134); }), std::nullopt, recording),
        state("I13f", "Compact: call notes over, too little said (the panel's text)", with([at](auto& i) {
                  i.callNotes = CallNotesGlance{CallNotesGlance::TooLittleSaid{}};
                  i.callNotesAt = at;
              })),
        state("I13g", "Compact: call notes over, written later", with([at](auto& i) {
                  i.callNotes = CallNotesGlance{CallNotesGlance::Later{}};
                  i.callNotesAt = at;
              })),
    };
}

GalleryState panel(const char* id, const char* name, GalleryState::Draw draw) {
    // The 640 points are the panel's outer width; makeGround takes the padding from it.
    return GalleryState(id, kArea, name, GalleryState::Ground::panel, 640, std::move(draw));
}

// A panel with a gate card, whose picture is taken after the card's arrival pause.
GalleryState settledPanel(const char* id, const char* name, GalleryState::Draw draw) {
    GalleryState state = panel(id, name, std::move(draw));
    state.settles = true;
    return state;
}

std::vector<GalleryState> panelStates() {
    // The draw functions capture nothing and build their widgets when called, so listing the
    // states creates no widget. Entries made with notYet carry a reason in place of a draw
    // function.
    return {
        panel("I14", "Top bar: Agents, arrange, gear and battery (no usage figures)",
              [] { return barColumn({homeBar(ordinaryBattery())}); }),
        panel("I15", "Top bar: on the Agents tab, Clear all beside it",
              [] {
                  // The strip gets no selected tab because Agents sits on the other side of the
                  // bar; `onAgents` highlights it there and adds the clear button.
                  return barColumn({topBarRow({ordinaryBattery(), true, 2, true}, tabStrip(std::nullopt))});
              }),
        panel("I16", "Top bar: battery, low and charging",
              [] {
                  return barColumn({homeBar(lowBattery()), homeBar(chargingBattery())});
              }),
        panel("I17", "Top bar badge: Recording (dot starts bright)",
              [] {
                  // The badge takes the place of the tab strip, and the empty count removes the
                  // Agents tab, which leaves the gear and the battery on the right.
                  return barColumn({topBarRow({ordinaryBattery(), false, {}, false}, new RecordingBadge(true, false))});
              }),
        settledPanel("I18", "Panel opens for a gate (question only + \"Show all agents\")", gatePanel),
        GalleryState::notYet(
            "I19", kArea, "Panel too tall",
            "It is the panel's height budget against a real screen; a picture of a view has no screen to overflow."),
        panel("I20", "Home: nothing to show", [] { return emptyHome(true); }),
        panel("I20a", "Home: every widget switched off", [] { return emptyHome(false); }),
        GalleryState(
            "I21", kArea, "Full screen: Settings says synthetic input (XTest) is what lets the island step aside",
            GalleryState::Ground::window, 576, [] { return GallerySettingsCanned::screenSection(true, false); }),
        GalleryState::notYet("I22", kArea, "Monitor without a notch",
                             "It is the island's placement on a screen, decided by the window, not a view."),
        GalleryState(
            "I23", kArea, "Not following the main display: the island goes to another screen when there is one",
            GalleryState::Ground::window, 576, [] { return GallerySettingsCanned::screenSection(false, true); }),
        GalleryState::notYet(
            "I24", kArea, "File dragged onto the island",
            "It needs a live drag over the island window; the shelf it opens onto is drawn in the Shelf rows."),
        panel("I25", "Arrange mode: Home, then Agents with a request waiting (pinned first, in words)",
              [] {
                  // Two tabs give two arrange views, one under the other in the same column.
                  return arrange({{homeWidgets(true), IslandTab::home}, {agentsWidgets(), IslandTab::agents}});
              }),
        panel("I26", "Arrange an empty tab",
              [] {
                  return arrange({{homeWidgets(false), IslandTab::home}});
              }),
        panel("I27", "Mascot's faces: every one, then stressed in blue", facesSheet),
    };
}

}  // namespace

Date now() {
    // The first call fixes the moment for the rest of the process. Ages and start times derived
    // from it therefore stay equal between states and between repeated drawings.
    static const Date moment = Date::now();
    return moment;
}

AgentSession gateSession() {
    const Date at = now();
    AgentSession session;
    // The two canned sessions need different ids, since they are shown together in the waiting
    // panel.
    session.id = "a";
    session.agent = AgentKind::claudeCode;
    session.projectName = "storefront";
    session.cwd = "/home/you/storefront";
    session.terminal = TerminalInfo{"Konsole", "/dev/pts/2", std::nullopt, std::nullopt};
    session.status = SessionStatus::needsAttention;
    session.lastSummary = "Running a shell command";
    session.lastPrompt = "ship the new checkout to production";
    // The start lies 1620 seconds back, so the session is 27 minutes old in the picture.
    session.startedAt = at.addingSeconds(-1620);
    session.lastActivity = at;
    session.lastSequence = 0;
    PermissionRequest request;
    request.id = "req-1";
    request.toolName = "Bash";
    request.summary = "Run shell command";
    request.command = "rm -rf ./dist && npm run deploy:prod";
    request.createdAt = at;
    // The request goes into the session by value, so its fields have to be filled in before this
    // line. Together with the needsAttention status it makes this the waiting session;
    // runningSession has neither.
    session.pendingPermission = request;
    session.jumpTarget = JumpTarget{"Konsole", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    session.turns = 6;
    return session;
}

AgentSession runningSession() {
    const Date at = now();
    AgentSession session;
    session.id = "b";
    session.agent = AgentKind::codex;
    session.projectName = "api-gateway";
    session.cwd = "/home/you/api";
    session.terminal = TerminalInfo{"tmux", std::nullopt, std::nullopt, std::nullopt};
    session.status = SessionStatus::running;
    session.lastSummary = "Editing 3 files";
    session.lastPrompt = "add rate limiting to the login route";
    // With 240 seconds on the clock, this session is 4 minutes old, clearly younger than the
    // waiting one.
    session.startedAt = at.addingSeconds(-240);
    session.lastActivity = at;
    session.lastSequence = 0;
    session.jumpTarget = JumpTarget{"tmux", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    session.turns = 2;
    return session;
}

ArrangeStandIn::ArrangeStandIn(std::string id, std::string displayName, IslandTab tab, WidgetColumn column, bool on,
                               bool demandsAttention, bool hasButtonRow)
    : id_(std::move(id)),
      displayName_(std::move(displayName)),
      tab_(tab),
      column_(column),
      on_(on),
      demandsAttention_(demandsAttention),
      hasButtonRow_(hasButtonRow) {}

StandIns agentsWidgets() {
    // The list is built on the first call, and later calls return the same shared widgets. That
    // works because nothing about them depends on an argument, unlike homeWidgets.
    static const StandIns widgets = {
        std::make_shared<ArrangeStandIn>("gallery.agents", "AI agents", IslandTab::agents, WidgetColumn::full, true,
                                         true, false),
        std::make_shared<ArrangeStandIn>("gallery.repository", "Repository", IslandTab::agents, WidgetColumn::full,
                                         true, false, false),
    };
    return widgets;
}

StandIns homeWidgets(bool on) {
    return {
        std::make_shared<ArrangeStandIn>("gallery.media", "Media (music players)", IslandTab::home, WidgetColumn::full,
                                         on, false, false),
        std::make_shared<ArrangeStandIn>("gallery.systemControls", "System controls", IslandTab::home,
                                         WidgetColumn::leading, on, false, true),
        std::make_shared<ArrangeStandIn>("gallery.keymap", "Shortcut map", IslandTab::home, WidgetColumn::leading, on,
                                         false, false),
        std::make_shared<ArrangeStandIn>("gallery.sound", "Sound (output & per-app volume)", IslandTab::home,
                                         WidgetColumn::trailing, on, false, false),
    };
}

BatteryState ordinaryBattery() { return {63, false, false, false, 214}; }
BatteryState lowBattery() { return {14, false, false, false, 38}; }
// The last value is optional, and this is the one battery of the three that leaves it empty.
BatteryState chargingBattery() { return {81, true, false, true, std::nullopt}; }

DefaultsStore& cannedDefaults() {
    // Kept in memory only: no picture depends on the person's settings, and a switch flipped in the
    // browser lasts until the gallery quits without being written anywhere.
    static DefaultsStore* store = DefaultsStore::inMemory().release();
    return *store;
}

CompactIslandInput quietInput() {
    CompactIslandInput input;
    // Setting the input's clock to the shared moment makes CompactIsland measure the dates in an
    // input against the same point they were counted from.
    input.now = now();
    return input;
}

GalleryState compact(std::string id, std::string name, CompactIslandInput input, std::string area,
                     std::optional<Date> meetingStart, std::function<MeetingNotesFlow::PillMark()> notesMark,
                     std::optional<double> shownBudget) {
    // This builds a separate set of sources for each glyph. The functions inside hold copies of
    // the input and the meeting start, so they remain valid after compact() has returned and the
    // state is drawn much later.
    auto sources = [input, meetingStart] {
        GlyphSources sources;
        sources.ambient = [input] {
            MascotFace::Ambient ambient;
            ambient.batteryCritical = input.batteryCritical;
            ambient.meetingSoon = input.meetingSoon;
            return ambient;
        };
        // A null image means there is no cover art, and the empty wave levels below likewise stand
        // for no live sound. A picture thus does not depend on what is playing on the machine.
        sources.artwork = [] { return QImage(); };
        sources.meetingStart = [meetingStart] { return meetingStart; };
        sources.waveLevels = [] { return std::vector<double>{}; };
        sources.now = [] { return now(); };
        return sources;
    };
    // The width of 640 has no effect on the picture, because makeGround sizes a compact ground
    // from its content.
    GalleryState state(std::move(id), std::move(area), std::move(name), GalleryState::Ground::compact, 640,
                       [input, sources, notesMark, shownBudget] {
                           // CompactIsland::trailing runs inside the draw function, so the choice
                           // of glyph is made again each time the state is drawn.
                           auto* glyph = new CompactTrailingGlyph(CompactIsland::trailing(input), sources(), false);
                           // A missing mark function means no notes mark. The function is called
                           // at drawing time rather than when the list is built.
                           glyph->setNotesMark(notesMark ? notesMark() : MeetingNotesFlow::PillMark::none());
                           // Not every trailing glyph has a pill, hence the test. An empty budget
                           // is passed on too and sets no limit for the picture.
                           if (glyph->pill()) glyph->pill()->setShownBudget(shownBudget);
                           return inset(glyph);
                       });
    // Setting a leading drawing stops makeGround from falling back to its neutral mascot. It uses
    // the same input as the trailing side, so the two halves show one situation.
    state.leading = [input, sources] {
        return inset(new CompactLeadingGlyph(CompactIsland::leading(input), sources(), false));
    };
    return state;
}

std::vector<GalleryState> states() {
    std::vector<GalleryState> all = compactStates();
    // The compact states come first, then the panel ones. The temporary list lives until the loop
    // ends, so its elements can be moved out instead of copied.
    for (GalleryState& state : panelStates()) all.push_back(std::move(state));
    return all;
}

}  // namespace corvane::GalleryIsland
