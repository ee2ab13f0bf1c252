/*
 * Builds a table of widget drawings from canned figures, keyed by state id. drawings() stores
 * closures, and the widget builders above it run when a closure is called; the finished widget has
 * no parent and is the caller's to delete. Calendar models are made earlier, while the table is
 * filled, and are shared by repeated drawings of their entry. Other models and picture loaders are
 * tied to the widget they serve, so they go when it goes. The system controls are drawn against a
 * frozen time, so that a countdown shows exactly the time it was given.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "CallDetection/MeetingLinks.hpp"
#include "CorvaneApp/CompactSides/GlyphMarks.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarViews.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaCards.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaTimelineRow.hpp"
#include "CorvaneApp/Widgets/Media/Views/WaveTapStatusLine.hpp"
#include "CorvaneApp/Widgets/Repository/RepositorySectionView.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsViews.hpp"
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"
#include "FirstSteps/FirstSteps.hpp"
#include "Git/GitStatus.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Motion/SettledMotion.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "KeepAwake/KeepAwakePolicy.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "SystemStats/CPUBreakdown.hpp"
#include "Text/Localization.hpp"

namespace corvane::GalleryWidgets {

namespace {

using Ground = GalleryState::Ground;

// Opacity runs from 0 to 1: 0.5 gives half-clear white, 0.06 the faint fill of the island mock.
QColor whiteAt(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// The colour goes into the palette's WindowText role, which QLabel draws its text with; the other
// palette roles stay as they were.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* line = new QLabel(text, parent);
    line->setFont(font);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, colour);
    line->setPalette(palette);
    // QLabel guesses the format by default, so text with tags in it could be drawn as rich text;
    // this shows it as written.
    line->setTextFormat(Qt::PlainText);
    return line;
}

// Installs the layout on owner, which must not have one yet: Qt refuses a second layout on the
// same widget. The margins are cleared because a new layout takes them from the style.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return layout;
}

// --- Battery

// One battery reading: the top bar's gutter, the case's caption, and the spoken status line in
// quotes, wrapping under a narrow column.
QWidget* battery(const std::string& captionText, BatteryState state, bool showsPercentage) {
    auto* root = new QWidget;
    QVBoxLayout* layout = column(root, 8);
    layout->addWidget(new BatteryGutterView(state, showsPercentage, root), 0, Qt::AlignLeft);
    layout->addWidget(caption(captionText, root), 0, Qt::AlignLeft);
    QLabel* status = label(QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(BatteryLook::status(state))),
                           Theme::scaledFont(10.5), whiteAt(0.5), root);
    // Font, wrapping and width are settled before the height, since the height is measured from
    // the wrapped text.
    status->setWordWrap(true);
    status->setFixedWidth(160);
    // A wrapped line grows downwards only: its height follows from the fixed width.
    status->setFixedHeight(status->heightForWidth(160));
    layout->addWidget(status, 0, Qt::AlignLeft);
    return root;
}

QWidget* batteryRow() {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(34);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const BatteryState normal{76, false, false, false, 312};
    row->addWidget(battery("normal", normal, true), 0, Qt::AlignTop);
    row->addWidget(battery("low", {14, false, false, false, 38}, true), 0, Qt::AlignTop);
    // The same reading as the first column, so the flag and the caption are all that differ.
    row->addWidget(battery("% hidden", normal, false), 0, Qt::AlignTop);
    return root;
}

// --- Repository

using Repository = RepositoryWidgetModel::Repository;

Repository repositoryAt(const char* folder, GitStatus status) { return Repository{folder, std::move(status)}; }

// Git's machine-readable status of a rebase stopped at a conflict, read by the real parser.
GitStatus midRebase() {
    // After the two header lines come an unmerged path, marked u with UU for a change on both
    // sides, and an ordinary path whose M. means staged with nothing further in the working tree.
    GitStatus status = git_status_parser::parse(
        "# branch.oid 534fbd1c2e\n"
        "# branch.head (detached)\n"
        "u UU N... 100644 100644 100644 100644 a1 b2 c3 Sources/CorvaneApp/AppDelegate.cpp\n"
        "1 M. N... 100644 100644 100644 d4 e5 docs/feel-and-finish-inventory.md");
    // The status text says nothing of a rebase under way, so the operation is worked out
    // separately, from the name of the directory Git keeps while one is stopped.
    status.operation = git_operation::inProgress({"rebase-merge"});
    return status;
}

// The section over its own previewing model, made anew for each drawing so that no two drawings
// share one.
GalleryState::Draw repository(std::vector<Repository> repositories) {
    // The list is moved into the closure, which is not mutable and so sees it as const: a second
    // call starts from the same repositories as the first.
    return [repositories = std::move(repositories)] {
        auto* root = new QWidget;
        QVBoxLayout* layout = column(root, 0);
        auto model = RepositoryWidgetModel::previewing(repositories, GalleryIsland::cannedDefaults());
        // Root becomes the owner here; release() below then merely lets go of the smart pointer,
        // so the model is deleted once, together with the drawing.
        model->setParent(root);
        layout->addWidget(new RepositorySectionView(*model.release(), root));
        return root;
    };
}

// --- Agents tab

// Usage figures read `ago` seconds before the moment they are first asked for: 42 % of the
// five-hour window, resetting in three hours, and 76 % of the week, resetting in four days.
UsageSnapshot usageRead(double ago) {
    // One moment serves both snapshots, so they share their reset times and differ in capturedAt
    // alone: made minus 120 seconds for the fresh one, made minus 7200 seconds, two hours, for the
    // stale one.
    static const Date made = Date::now();
    UsageSnapshot snapshot;
    snapshot.fiveHour = RateLimitWindow{42, made.addingSeconds(10800)};
    snapshot.sevenDay = RateLimitWindow{76, made.addingSeconds(345600)};
    snapshot.capturedAt = made.addingSeconds(-ago);
    return snapshot;
}

// Made on first use and then kept, so drawing W67 again gives identical figures; staleUsage does
// the same for W68.
const UsageSnapshot& freshUsage() {
    static const UsageSnapshot snapshot = usageRead(120);
    return snapshot;
}

const UsageSnapshot& staleUsage() {
    static const UsageSnapshot snapshot = usageRead(7200);
    return snapshot;
}

// The agents tab with Claude Code connected, no session, and the usage line wanted.
QWidget* agentsTab(std::optional<UsageSnapshot> usage) {
    auto* root = new QWidget;
    // The usage line picks its colours when it is made, before the island's dark panel holds it.
    Theme::pinColorScheme(root, ColorScheme::dark);
    QVBoxLayout* layout = column(root, 8);
    auto agents = AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false,
                                                GalleryIsland::cannedDefaults());
    agents->setParent(root);
    agents->wantsUsage = [] { return true; };
    AgentsSectionSources sources;
    // These closures take the place of live lookups: no sessions, nothing waiting, and a start
    // that does nothing.
    sources.sessions = [] { return std::vector<AgentSession>{}; };
    sources.somethingWaits = [] { return false; };
    sources.startClaudeSession = [] {};
    // Root already owns the model through setParent, so giving up the smart pointer leaves one
    // owner, not none.
    sources.agents = agents.release();
    // Copies the optional, so the closure stays good after agentsTab returns. W69 passes nullopt,
    // and the section then gets no figures.
    sources.usage = [usage] { return usage; };
    auto* section = new AgentSessionsSectionView(std::move(sources), root);
    section->setFixedWidth(620);
    layout->addWidget(section, 0, Qt::AlignTop | Qt::AlignLeft);
    return root;
}

// A card alone in its home-row column, centred, height free.
QWidget* inColumn(QWidget* card) {
    auto* root = new QWidget;
    // Expanding lets root take the width on offer while the card keeps its 306. In a root 620 wide
    // that leaves 157 on either side.
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    card->setParent(root);
    card->setFixedWidth(306);
    layout->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    return root;
}

// --- Media

// The sample cover: purple at the top leading corner to orange at the bottom trailing one, loaded
// into the cards' own artwork view so that it is rounded, dimmed and greyed as a real cover is.
constexpr const char* kSampleCover = "gallery:sample-cover";

QImage sampleCover() {
    // A new QImage holds uninitialised pixels; the fill below covers its whole rectangle, so none
    // of them show. The side is twice the 64 handed to the artwork view.
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient fill(QPointF(0, 0), QPointF(128, 128));
    fill.setColorAt(0, QColor(175, 82, 222));
    fill.setColorAt(1, QColor(255, 149, 0));
    painter.fillRect(image.rect(), fill);
    return image;
}

// The cover's view over its own loader, which the card adopts once it is made.
struct Cover {
    // Both pointers are bare. Until the loader is given a parent nobody owns it, so whoever calls
    // artwork() has to pass it to adopting() along with the card that holds the view.
    ArtworkPictures* pictures;
    QWidget* view;
};

Cover artwork() {
    // Lives until the function returns, so the picture is stored and the view made while it is in
    // scope.
    const SettledMotion settled;
    auto* pictures = new ArtworkPictures;
    // The picture is stored before the view is made with the same address, so it is already there
    // when the view is handed the loader.
    pictures->keep(QString::fromLatin1(kSampleCover), sampleCover());
    return {pictures, new ArtworkView(*pictures, QString::fromLatin1(kSampleCover), 64, QIcon())};
}

// Ties the loader's life to the card and returns the card, so the call can wrap the card's
// construction. Callers fetch the Cover first, because the card's constructor needs the view and
// this call needs the loader.
QWidget* adopting(ArtworkPictures* pictures, QWidget* card) {
    pictures->setParent(card);
    return card;
}

// A media card across the panel's whole width, as the home tab lays it out.
QWidget* across(QWidget* card) {
    auto* root = new QWidget;
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    card->setParent(root);
    // No width and no alignment are given, unlike in inColumn, so the layout stretches the card to
    // root's full width.
    layout->addWidget(card);
    return root;
}

// The third argument follows from the duration: timeline(37, 245) passes true, while the live
// stream's timeline(1712, nullopt) passes false. The seek callbacks are empty but present, so
// calling one does nothing.
QWidget* timeline(double position, std::optional<double> duration) {
    return new MediaTimelineRow(position, duration, duration.has_value(),
                                SeekCallbacks{[](double) {}, [](double) {}, [](double) {}});
}

// Four callable closures that do nothing, rather than empty functions, which would throw if
// called.
NowPlayingCard::Actions noTransport() {
    return {[] {}, [] {}, [] {}, [] {}};
}

// W1 and W2 differ in the playing flag alone; track, cover and position stay the same, so the two
// pictures can be compared.
QWidget* nowPlaying(bool playing) {
    const Cover cover = artwork();
    return adopting(cover.pictures,
                    new NowPlayingCard({QStringLiteral("Midnight City"), QStringLiteral("M83"),
                                        QStringLiteral("Spotify"), playing, QStringLiteral("Album artwork, Spotify")},
                                       cover.view, timeline(37, 245), noTransport()));
}

// A recording without a cover: the artwork view has no address at all and draws its fallback.
QWidget* noCover() {
    // The view takes a loader by reference even with no address to look up, so an empty one is
    // made and then given to the card to own.
    auto* pictures = new ArtworkPictures;
    auto* cover = new ArtworkView(*pictures, std::nullopt, 64, QIcon());
    auto* card = new NowPlayingCard({QStringLiteral("Voice Memo 14"), QStringLiteral("Unknown Artist"),
                                     QStringLiteral("Rhythmbox"), true, QStringLiteral("Rhythmbox icon")},
                                    cover, timeline(12, 96), noTransport());
    pictures->setParent(card);
    return card;
}

QWidget* liveStream() {
    const Cover cover = artwork();
    return adopting(cover.pictures,
                    new NowPlayingCard({QString::fromUtf8("Radio Paradise — Main Mix"), QStringLiteral("Live"),
                                        QStringLiteral("Rhythmbox"), true, QStringLiteral("Album artwork, Rhythmbox")},
                                       cover.view, timeline(1712, std::nullopt), noTransport()));
}

// The caption and the button text come from the media model's own wording, and isRunning goes to
// both, so the two cannot disagree on whether the player is open.
QWidget* dormant(const std::string& ago, bool isRunning) {
    const Cover cover = artwork();
    return adopting(
        cover.pictures,
        new DormantTrackCard({QStringLiteral("Midnight City"), QStringLiteral("M83"),
                              QString::fromStdString(MediaWidgetModel::dormantCaption("Spotify", ago, isRunning)),
                              QString::fromStdString(MediaWidgetModel::dormantButton("Spotify", isRunning))},
                             cover.view, [] {}));
}

// The settings column of the moving wave: its switch, on, over the line that says what the wave
// hears of the player.
QWidget* waveSettings(WaveTapDiagnosis diagnosis) {
    // This local hides the column() helper for the rest of the function.
    auto* column = new LookColumn;
    column->addRow(new LookToggleRow(QString::fromStdString(l10n::tr("Wave follows the audio")), std::nullopt, true));
    // Two flags go to the line. deniedCapture sets both, neverDelivered sets the problem flag but
    // not the last one, and any other diagnosis sets neither.
    const bool problem = diagnosis == WaveTapDiagnosis::deniedCapture || diagnosis == WaveTapDiagnosis::neverDelivered;
    auto* line = new WaveTapStatusLine(waveTapMessage(diagnosis, "Spotify"), problem,
                                       diagnosis == WaveTapDiagnosis::deniedCapture);
    setProblemCardLook(line, ProblemCardLook::settings);
    column->addRow(line);
    return column;
}

// Places the children from top to bottom in the order given. The layout makes root their parent,
// so each must be a fresh widget that is used nowhere else.
QWidget* stack(std::vector<QWidget*> children, int spacing, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* root = new QWidget;
    QVBoxLayout* layout = column(root, spacing);
    for (QWidget* child : children) layout->addWidget(child, 0, alignment);
    return root;
}

// --- Calendar

CalendarColor systemColour(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0}; }

// The title doubles as the id, so titles must differ within one list of events.
CalendarEvent event(const char* title, Date start, Date end, CalendarColor colour,
                    std::optional<std::string> meetingAddress = std::nullopt, bool allDay = false) {
    CalendarEvent canned;
    canned.id = title;
    canned.title = title;
    canned.start = start;
    canned.end = end;
    canned.calendarID = "work";
    canned.color = colour;
    // The address goes through the real link detector instead of a hand-made meeting, so it must
    // have a form the detector knows. Without an address the meeting keeps its default.
    if (meetingAddress) canned.meeting = MeetingLinks::detect(meetingAddress, std::nullopt, std::nullopt);
    canned.isAllDay = allDay;
    return canned;
}

// The channels are scaled from 0-255 to 0-1: green's 52, 199, 89 become about 0.20, 0.78 and 0.35.
const CalendarColor green = systemColour(52, 199, 89), blue = systemColour(0, 122, 255),
                    orange = systemColour(255, 149, 0), purple = systemColour(175, 82, 222),
                    red = systemColour(255, 59, 48);

// Offsets are seconds from local midnight: 36000 to 39600 is 10:00 to 11:00, and 54000 to 57600 is
// 15:00 to 16:00, on a day without a clock change. The first event has a meeting address and the
// second has none.
std::vector<CalendarEvent> tomorrowsEvents() {
    const Date tomorrow = day(1);
    return {
        event("Design review", tomorrow.addingSeconds(36000), tomorrow.addingSeconds(39600), purple,
              "https://us02web.zoom.us/j/84512345678"),
        event("1:1 with Sam", tomorrow.addingSeconds(54000), tomorrow.addingSeconds(57600), blue),
    };
}

using CalendarPreview = CalendarWidgetModel::Preview;

// The status is a raw number; drawings() gives names to the values 0 to 4. The outcome tells apart
// looks that share one status.
CalendarPreview access(long status, std::optional<CalendarAccessOutcome> outcome = std::nullopt) {
    CalendarPreview preview;
    preview.authStatus = status;
    preview.outcome = outcome;
    return preview;
}

// Full access with a day picked in the week strip, where today and tomorrow carry marks.
CalendarPreview picked(Date day, std::vector<CalendarEvent> events, bool loading) {
    // 3 is the value drawings() names fullAccess.
    CalendarPreview preview = access(3);
    preview.selectedDay = day;
    preview.dayEvents = std::move(events);
    // The parameter called day hides the function of that name, hence the qualified calls.
    preview.daysWithEvents = {GalleryWidgets::day(0), GalleryWidgets::day(1)};
    preview.isLoadingDay = loading;
    return preview;
}

// The section over a model made when the list is read, so its times are those of that moment.
GalleryState::Draw calendar(CalendarPreview preview) {
    // The model is made when calendar() runs, not when the drawing does. The closure holds a share
    // of it and the widget holds none, so the table entry must be kept for as long as a widget
    // drawn from it is in use.
    std::shared_ptr<CalendarWidgetModel> model =
        CalendarWidgetModel::previewing(std::move(preview), GalleryIsland::cannedDefaults());
    return [model] {
        auto* root = new QWidget;
        QVBoxLayout* layout = column(root, 0);
        auto* section =
            new CalendarSectionView(*model, CalendarViewServices{[] { return false; }, nullptr, [] {}}, root);
        section->setFixedWidth(306);
        // Its height follows from the width; a drawing is laid out once, without a resize to
        // settle it.
        section->setFixedHeight(section->heightForWidth(306));
        layout->addWidget(section, 0, Qt::AlignTop | Qt::AlignLeft);
        return root;
    };
}

// --- System stats

// The sample programmer's IDE, the busiest application of the stats states and of the dashboard:
// GNOME Builder where it is installed.
const ProcessGroup& xcode() {
    // Serves as a key in the share maps of W47, W50 and the dashboard, which copy it; keeping it
    // in one place keeps those entries equal.
    static const ProcessGroup group{ProcessGroup::Kind::app, "Builder", "/usr/bin/gnome-builder", std::nullopt};
    return group;
}

// The desktop's file indexer and a phone emulator in the canned figures: the stats library's fixed
// groups of that kind are named after another system's processes.
const ProcessGroup& fileIndexing() {
    static const ProcessGroup group{ProcessGroup::Kind::system, "Tracker", std::nullopt, std::nullopt};
    return group;
}

const ProcessGroup& emulator() {
    static const ProcessGroup group{ProcessGroup::Kind::simulator, "Android Emulator", std::nullopt, std::nullopt};
    return group;
}

ProcessGroup node() { return {ProcessGroup::Kind::program, "node", std::nullopt, std::nullopt}; }

// The card over canned figures, the busy list ranked afresh by a new ranker, drawn at rest.
QWidget* stats(std::optional<SystemStats> figures, std::optional<std::unordered_map<ProcessGroup, double>> shares) {
    // The list begins as still measuring and is ranked only when both figures and shares are
    // there, because the ranker needs the total CPU percentage as well. W48 passes neither and so
    // stays measuring.
    CPUByApp apps{CPUByApp::Measuring{}};
    if (shares && figures) apps.value = CPUBreakdownRanker().rank(*shares, figures->cpuPercent);
    // Stays in scope while the card is built; ending it sooner would let the card be made outside
    // it.
    const SettledMotion settled;
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    auto* card = new SystemStatsContent(figures, apps, 1000, false, root);
    card->setFixedWidth(306);
    row->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    return root;
}

// The dashboard tab when call notes are on: the calendar and the system figures side by side, no
// Calls card. The calendar model is made here and dropped with the drawing, after its section.
class Dashboard final : public QWidget {
public:
    Dashboard() {
        // The model comes first because the section is built over it. Unlike W27, whose events are
        // fixed when the table is filled, these are read anew for each drawing.
        model_ = CalendarWidgetModel::previewing(picked(GalleryWidgets::day(0), GalleryWidgets::todaysEvents(), false),
                                                 GalleryIsland::cannedDefaults());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        section_ = new CalendarSectionView(*model_, CalendarViewServices{[] { return false; }, nullptr, [] {}}, this);
        section_->setFixedWidth(306);
        // Set once the width is fixed, because the section's height follows from its width.
        section_->setFixedHeight(section_->heightForWidth(306));
        row->addWidget(section_, 0, Qt::AlignTop | Qt::AlignLeft);
        figures_ =
            stats(SystemStats{23.6, 64.8, 31.1, 48, 12},
                  std::unordered_map<ProcessGroup, double>{{xcode(), 14.2}, {node(), 4.1}, {fileIndexing(), 2.3}});
        // Hands the stats widget to this one before it is laid out; stats() returns it without a
        // parent.
        figures_->setParent(this);
        figures_->setFixedWidth(306);
        row->addWidget(figures_, 0, Qt::AlignTop);
        row->addStretch(1);
        // The height stays at what the taller column asks for, instead of growing with the space
        // around it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Members are destroyed before the QWidget base deletes its children, so without this the
    // section would outlive the model it was built over. Deleting a child also takes it off its
    // parent's list, so the base does not delete it again.
    ~Dashboard() override {
        delete section_;
        delete figures_;
    }

private:
    // Released after the destructor's body has run, and so after the section is gone.
    std::shared_ptr<CalendarWidgetModel> model_;
    CalendarSectionView* section_ = nullptr;
    QWidget* figures_ = nullptr;
};

// --- Keep awake

// The closed island with the cup at its trailing end.
class IslandMock final : public QWidget {
public:
    IslandMock() {
        setFixedSize(130, 32);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        // The stretch takes up the free width and pushes the cup to the right end, 12 in from the
        // edge.
        row->addStretch(1);
        row->addWidget(new KeepAwakeCup(this), 0, Qt::AlignVCenter);
    }

protected:
    // Paints the rounded ground itself, under the cup: a child widget is drawn after its parent.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.06));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Wi-Fi is lit unless the caller says otherwise, so a failure shows on a card that is otherwise in
// ordinary use.
ControlsCard failingCard(SystemControlsModel::Problem problem, std::set<SystemControl> on = {SystemControl::wifi}) {
    ControlsCard card;
    card.on = std::move(on);
    card.failure = std::move(problem);
    return card;
}

ControlsCard litCard(std::set<SystemControl> on) {
    ControlsCard card;
    card.on = std::move(on);
    return card;
}

ControlsCard heldCard() {
    ControlsCard card;
    card.heldForAgents = true;
    return card;
}

// There are two layers of optional here. The card's awakeStrip is set in either case, which opens
// the strip; a missing until means an open strip with no time chosen, not a closed one.
ControlsCard stripCard(std::optional<KeepAwakeTimer::TimeOfDay> until) {
    ControlsCard card;
    card.awakeStrip = awakeStrip(until);
    return card;
}

// A timed keep awake: the button lit beside Wi-Fi, the countdown under the rail.
ControlsCard timedCard(Countdown countdown) {
    // Starts from litCard so that the awake button is lit whenever a countdown runs under it.
    ControlsCard card = litCard({SystemControl::wifi, SystemControl::awake});
    card.countdown = countdown;
    return card;
}

// The strip open under the rail, once beside Sound and once alone at a whole row's width.
QWidget* stripPair(std::optional<KeepAwakeTimer::TimeOfDay> until) {
    auto* alone = new QWidget;
    auto* aloneRow = new QHBoxLayout(alone);
    aloneRow->setContentsMargins(0, 0, 0, 0);
    // A second card is built rather than the other one reused, because a widget can have one
    // parent only.
    QWidget* card = controlsCard(stripCard(until));
    fitCard(card, 620);
    aloneRow->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    return stack({caption("beside Sound"), homeRow(controlsCard(stripCard(until))), caption("alone in the row"), alone},
                 14);
}
}  // namespace

// Gives local midnight n days from the day that holds now. It works on calendar fields instead of
// adding 86400 seconds, since a day with a clock change is 23 or 25 hours long. If the C library
// cannot convert the time, now comes back unchanged.
Date day(int n, Date now) {
    // Rounds down before the cast, which by itself cuts towards zero: half a second before 1970
    // would otherwise land in the following second.
    const auto seconds = static_cast<std::time_t>(std::floor(now.secondsSince1970));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return now;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // The day of the month may run past its end here; mktime puts it right. On 31 January n = 1
    // gives 32, which becomes 1 February.
    local.tm_mday += n;
    // Let the calendar say whether summer time applies on the day reached.
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    // mktime reports failure as -1, which taken as a time would be the last second of 1969.
    if (midnight == static_cast<std::time_t>(-1)) return now;
    return Date{static_cast<double>(midnight)};
}

Date day(int n) { return day(n, Date::now()); }

// Capitals are applied here, so callers write plain text: "closed island" is shown as CLOSED
// ISLAND.
QWidget* caption(const std::string& text, QWidget* parent) {
    return label(QString::fromStdString(text).toUpper(), Theme::scaledMonospacedFont(9, QFont::Bold), whiteAt(0.35),
                 parent);
}

// Gives 23:00 local time on the day that holds now, or now itself when that hour cannot be had.
// Callers therefore have to accept a time that is not 23:00.
Date lateEvening(Date now) {
    const auto seconds = static_cast<std::time_t>(std::floor(now.secondsSince1970));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return now;
    local.tm_hour = 23;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t evening = std::mktime(&local);
    if (evening == static_cast<std::time_t>(-1)) return now;
    // A day whose 23:00 the clocks skip has none: the calendar would hand back another hour.
    std::tm check{};
    // Converts the result back and compares it, because mktime does not fail on a skipped hour but
    // returns a neighbouring one.
    if (!localtime_r(&evening, &check) || check.tm_hour != 23 || check.tm_mday != local.tm_mday) return now;
    return Date{static_cast<double>(evening)};
}

Date lateEvening() { return lateEvening(Date::now()); }

AwakeStrip awakeStrip(std::optional<KeepAwakeTimer::TimeOfDay> until) { return {until}; }

// Reads the clock once for both values, so the gap between deadline and frozen time is exactly
// left: 2520 gives 42 minutes however long the drawing takes.
Countdown countdown(double left) {
    const Date now = Date::now();
    return {now.addingSeconds(left), now};
}

// Turns the card's description into a preview, builds a model from it and a section over that
// model, and returns the section with the model as its child. The caller owns the result.
QWidget* controlsCard(ControlsCard card) {
    SystemControlsModel::Preview preview;
    preview.on = card.on;
    preview.failure = card.failure;
    preview.heldForAgents = card.heldForAgents;
    // A card with neither strip nor countdown is drawn at the present moment; the branches below
    // replace this time.
    std::optional<Date> frozenNow = Date::now();
    if (card.awakeStrip) {
        preview.openStrip = SystemControl::awake;
        preview.suggestedUntil = KeepAwakeTimer::TimeOfDay(8, 0);
        // With the clock held at 23:00 the suggested 08:00 lies in the next morning, nine hours
        // on, so the strip does not depend on the hour at which the picture is taken.
        frozenNow = lateEvening();
    }
    // Comes after the strip's branch, so a card with both set takes its frozen time from the
    // countdown.
    if (card.countdown) {
        preview.awakeUntil = card.countdown->deadline;
        frozenNow = card.countdown->frozenNow;
    }
    auto model = SystemControlsModel::previewing(GalleryIsland::cannedDefaults(), std::move(preview));
    // The strip picks its colours when it is made: made under a dark window, as in the island.
    QWidget host;
    Theme::pinColorScheme(&host, ColorScheme::dark);
    auto* section = new SystemControlsSectionView(*model, frozenNow, &host);
    // The section had to exist before it could own the model, and the model had to exist before
    // the section was built over it, hence the handover at this point.
    model.release()->setParent(section);
    // strip() can be null, so it is checked before use. The suggested time is set for any open
    // strip; this picks a time, which W60 does and W57 does not.
    if (card.awakeStrip && card.awakeStrip->until && section->strip())
        section->strip()->setUntil(card.awakeStrip->until);
    // Must happen before the function ends: host is a local and would delete the section as its
    // child. Afterwards the section has no parent and belongs to the caller.
    section->setParent(nullptr);
    return section;
}

QWidget* keyMap(bool dictation) {
    // The clipboard's default binding through the desktop's key names; dictation holds Ctrl.
    const GlobalHotkey::Binding clipboard{8, GlobalHotkey::Binding::kCommand | GlobalHotkey::Binding::kShift};
    // Without dictation the rows get nullopt, which is distinct from a key with an empty name.
    const std::optional<QString> dictationKey =
        dictation ? std::optional<QString>(QStringLiteral("Ctrl")) : std::nullopt;
    return new KeyMapCard(KeyMapRow::rows(dictationKey, QString::fromStdString(clipboard.displayName())), {});
}

// What is available and what is done are separate: the flags decide which steps are offered, and
// done goes to the card untouched. W79 offers two steps with one of them done.
QWidget* tryThese(std::set<FirstStep> done, bool dictation, bool calendar) {
    // Copying twice and dropping a file need no feature switched on, so they are offered in every
    // case.
    std::set<FirstStep> available{FirstStep::copyTwice, FirstStep::dropFile};
    if (dictation) available.insert(FirstStep::dictate);
    if (calendar) available.insert(FirstStep::joinMeeting);
    // The steps come from the real rules rather than a list written here, so their choice and
    // order follow those rules.
    const std::vector<FirstStep> steps = FirstSteps::startingAt(Date::now()).steps(available);
    auto* root = new QWidget;
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new FirstStepsCard(
        steps, std::move(done), QStringLiteral("Ctrl"), [] {}, root);
    card->setFixedWidth(620);
    layout->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    return root;
}

// Fills the table afresh on each call. The map sorts ids as text, so "W19" comes before "W2", and
// the order of the lines below does not set the order of the entries.
std::map<std::string, Drawing> drawings() {
    std::map<std::string, Drawing> table;
    // Captures table by reference, which holds because the helper is used inside this function
    // alone. Giving an id twice would replace the earlier drawing without a word.
    const auto panel = [&](const char* id, GalleryState::Draw draw, int width = 648) {
        table[id] = Drawing{Ground::panel, width, std::move(draw)};
    };

    // Media
    panel("W1", [] { return across(nowPlaying(true)); });
    panel("W2", [] { return across(nowPlaying(false)); });
    panel("W3", [] { return across(noCover()); });
    panel("W4", [] { return across(liveStream()); });
    panel("W5", [] { return across(dormant("2 hr. ago", false)); });
    panel("W6", [] { return across(dormant("3 min. ago", true)); });
    panel("W7", [] { return homeRow(); });
    // Written straight into the table because the panel helper fixes the ground, and this one
    // stands on a window.
    table["W9"] = Drawing{Ground::window, 560, [] { return waveSettings(WaveTapDiagnosis::deniedCapture); }};
    panel("W8", [] { return stack({new MediaRefusedCard(QStringLiteral("Spotify")), homeRow()}, 10); });

    // Calendar: each model is made here, one after the other, so its days are today's.
    constexpr long notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4;
    panel("W19", calendar(access(notDetermined)));
    // W20, W23, W29 and W30 share the denied status; the outcome is what sets them apart.
    panel("W20", calendar(access(denied)));
    panel("W21", calendar(access(restricted)));
    panel("W22", calendar(access(writeOnly)));
    panel("W23", calendar(access(denied, CalendarAccessOutcome::declined)));
    panel("W24", calendar(access(fullAccess)));
    CalendarPreview noneTicked = access(fullAccess);
    // A selection holding an empty set stands for no calendar ticked, which differs from the
    // untouched default that W24 is drawn with.
    noneTicked.selection = CalendarSelection{std::set<std::string>{}};
    panel("W24a", calendar(noneTicked));
    // Two days ahead lies outside the days picked() marks, so this is a day with neither events
    // nor a mark.
    panel("W25", calendar(picked(day(2), {}, false)));
    panel("W26", calendar(picked(day(1), tomorrowsEvents(), false)));
    panel("W27", calendar(picked(day(0), todaysEvents(), false)));
    // Also without events, but with the loading flag set, so that waiting can be told from the
    // empty day of W25.
    panel("W28", calendar(picked(day(1), {}, true)));
    panel("W29", calendar(access(denied, CalendarAccessOutcome::standingDenial)));
    panel("W30", calendar(access(denied, CalendarAccessOutcome::promptSuppressed)));

    // Battery
    panel(
        "W31", [] { return batteryRow(); }, 640);
    panel(
        "W32",
        [] {
            return battery("charging", {5, true, false, true, 140}, true);
        },
        640);
    panel(
        "W33",
        [] {
            return battery("holding at 80%", {80, false, false, true, std::nullopt}, true);
        },
        640);

    // System controls
    using Problem = SystemControlsModel::Problem;
    // Returns a drawing, not a widget. Sentence and set are captured by value because the
    // arguments are gone by the time the drawing runs.
    const auto failing = [](const std::string& sentence, std::set<SystemControl> on = {SystemControl::wifi}) {
        return [sentence, on] { return homeRow(controlsCard(failingCard(Problem{sentence, false}, on))); };
    };
    panel("W34", [] { return homeRow(controlsCard(litCard({SystemControl::wifi, SystemControl::awake}))); });
    panel("W35", [] { return homeRow(keyMap(false)); });
    panel("W36", failing(SystemControlsModel::wifiRefused()));
    // The empty set replaces the default, so Wi-Fi is not lit beside the sentence about it.
    panel("W37", failing(SystemControlsModel::noWiFi(), {}));
    panel("W40", failing(SystemControlsModel::appearanceFailed()));
    panel("W41", failing(SystemControlsModel::screenshotDidNotStart()));
    // The desktop gives one sentence whether no recorder is installed or it did not start.
    panel("W42", [] {
        // The problem is copied into both cards, as failingCard takes it by value.
        const Problem problem{SystemControlsModel::recorderDidNotStart(), false};
        return stack({homeRow(controlsCard(failingCard(problem))), homeRow(controlsCard(failingCard(problem)))}, 14);
    });

    // Keep awake
    panel("W38", [] {
        return homeRow(controlsCard(failingCard(Problem{KeepAwakePolicy::stoppedMessage(50), false})));
    });
    panel("W39", [] {
        return stack(
            {caption("closed island"), new IslandMock, caption("open panel"), homeRow(controlsCard(heldCard()))}, 14);
    });
    panel("W57", [] { return stripPair(std::nullopt); });
    panel("W58", [] {
        // 2520 seconds are 42 minutes and 4800 are an hour and twenty, one on each side of the
        // hour. The countdown is made inside the closure, so it starts from the moment of drawing.
        return stack({homeRow(controlsCard(timedCard(countdown(2520)))), caption("over an hour"),
                      homeRow(controlsCard(timedCard(countdown(4800))))},
                     14);
    });
    // 40 seconds shows the countdown in its last minute.
    panel("W59", [] { return homeRow(controlsCard(timedCard(countdown(40)))); });
    panel("W60", [] { return stripPair(KeepAwakeTimer::TimeOfDay(8, 0)); });
    // The second value of the problem is true here, while the other problems in this table pass
    // false.
    panel("W61", [] { return homeRow(controlsCard(failingCard(Problem{KeepAwakeTimer::endedMessage(), true}))); });

    // Shortcut map and first steps
    panel("W43", [] { return homeRow(keyMap(false)); });
    panel("W44", [] { return homeRow(keyMap(true)); });
    // The same map as W43, held to the 306 of a single column.
    panel("W45", [] { return inColumn(keyMap(false)); });
    // W78 to W80 go from nothing done, through one step done, to the two basic steps done while
    // the dictation and meeting steps are still open.
    panel("W78", [] { return tryThese({}, true, true); });
    panel("W79", [] { return tryThese({FirstStep::copyTwice}, false, false); });
    panel("W80", [] {
        return stack({tryThese({FirstStep::copyTwice, FirstStep::dropFile}, true, true), homeRow()}, 8,
                     Qt::AlignHCenter);
    });

    // System stats
    panel("W47", [] {
        // The figures have to agree: 31.1 of 48 is the 64.8 percent given before them. The shares
        // add up to 20.6 of 23.6, so 3.0 belongs to no named group.
        return stats(SystemStats{23.6, 64.8, 31.1, 48, 12},
                     std::unordered_map<ProcessGroup, double>{{xcode(), 14.2}, {node(), 4.1}, {fileIndexing(), 2.3}});
    });
    panel("W48", [] { return stats(std::nullopt, std::nullopt); });
    panel("W49", [] {
        // Again 20.2 of 48 makes 42 percent. The last figure is missing, and one small share is
        // all there is to rank.
        return stats(SystemStats{0.8, 42, 20.2, 48, std::nullopt},
                     std::unordered_map<ProcessGroup, double>{{node(), 0.3}});
    });
    panel("W50", [] {
        // Here 39 of 48 is 81.3 percent, and the shares add up to 74.2 of 87.4. The largest is
        // 41.2 and the smallest 0.6, a wide spread for the ranker.
        return stats(SystemStats{87.4, 81.3, 39, 48, 64},
                     std::unordered_map<ProcessGroup, double>{
                         {xcode(), 41.2}, {emulator(), 22.8}, {fileIndexing(), 9.6}, {node(), 0.6}});
    });

    // Repository
    panel("W51",
          repository({
              repositoryAt("/home/you/Code/corvane", GitStatus("main", 0, 0, 0, 0, 0, std::nullopt, true)),
              repositoryAt("/home/you/Code/website", GitStatus("feel/home-cards", 0, 0, 3, 2, 0, std::nullopt, false)),
              repositoryAt("/home/you/Code/homebrew-tap", GitStatus("bump/652", 2, 1, 1, 0, 0, std::nullopt, true)),
          }));
    // Has no branch name, unlike the three repositories of W51.
    panel("W52", repository({repositoryAt("/home/you/Code/corvane",
                                          GitStatus(std::nullopt, 0, 0, 1, 0, 0, std::nullopt, false))}));
    panel("W54", repository({repositoryAt("/home/you/Code/corvane", midRebase())}));

    // Dashboard
    panel("W66", [] { return static_cast<QWidget*>(new Dashboard); });

    // Agents tab
    panel("W67", [] { return agentsTab(freshUsage()); });
    // W67 to W69 differ in the usage figures alone: two minutes old, two hours old, and none at
    // all.
    panel("W68", [] { return agentsTab(staleUsage()); });
    panel("W69", [] { return agentsTab(std::nullopt); });
    return table;
}

// Reads the clock once, so the times fit together. When made, Stand-up ended 2 hours 45 minutes
// ago, Pairing is 20 minutes in with 40 to go, and Design review starts in 7 minutes and overlaps
// Pairing for its whole half hour. Dentist is three hours off.
std::vector<CalendarEvent> todaysEvents() {
    const Date now = Date::now();
    const Date today = day(0, now);
    return {
        event("Offsite week", today, today.addingSeconds(86400), green, std::nullopt, true),
        event("Stand-up", now.addingSeconds(-10800), now.addingSeconds(-9900), blue),
        event("Pairing", now.addingSeconds(-1200), now.addingSeconds(2400), orange),
        event("Design review", now.addingSeconds(420), now.addingSeconds(2220), purple,
              "https://meet.google.com/abc-defg-hij"),
        event("Dentist", now.addingSeconds(10800), now.addingSeconds(14400), red),
    };
}

}  // namespace corvane::GalleryWidgets
