#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLines.hpp"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "CorvaneApp/Meetings/LiveTranscript/FollowsNewest.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHearingRow.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLabels.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptRow.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
constexpr int kGap = 16;
constexpr int kPulledUpGap = 6;

// The lines' column in its scroll area. Its height is the one its wrapped lines take at its width:
// the plain minimum would measure every line at its narrowest, and the scroll area would then make
// the column taller than its lines, with empty room above the first one.
class LinesColumn final : public QWidget {
public:
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// The record an input draws; an input without one draws an empty call.
const MeetingRecord& shownRecord(const LiveTranscriptLines::Input& input) {
    static const MeetingRecord none;
    return input.record ? *input.record : none;
}
}  // namespace

struct LiveTranscriptLines::List {
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* layout = nullptr;
    QLabel* empty = nullptr;
    std::vector<LiveTranscriptRow*> rows;
    std::map<MeetingSpeaker, LiveTranscriptHearingRow*> hearing;
    std::vector<LiveTranscriptHearingRow*> hearingOrder;
    LiveTranscriptDivider* ended = nullptr;
    FollowsNewest* follower = nullptr;
    // The column's items as last laid out: each widget with the gap above it (none for the first).
    std::vector<std::pair<QWidget*, int>> laidOut;
};

LiveTranscriptLines::Plan LiveTranscriptLines::plan(const Input& input) {
    Plan plan;
    const MeetingRecord& record = shownRecord(input);
    plan.entries = MeetingTimeline::entries(record, MeetingTimeline::longestShown);
    if (input.tail && plan.entries.size() > size_t(std::max<int64_t>(0, *input.tail)))
        plan.entries.erase(plan.entries.begin(), plan.entries.end() - std::max<int64_t>(0, *input.tail));
    plan.people = CallPeople::people(record);
    for (const auto& line : input.hearing)
        if (CallLive::continues(line, plan.entries, record.startedAt)) {
            plan.carriedOn = line;
            break;
        }
    for (const auto& line : input.hearing)
        if (!plan.carriedOn || !(line == *plan.carriedOn)) plan.others.push_back(line);
    plan.headings = CallLive::headed(plan.entries, plan.others, record);
    if (plan.entries.empty() && input.hearing.empty() && input.stage.isLive())
        plan.emptyText = std::holds_alternative<CallLive::Stage::Paused>(input.stage.value)
                             ? l10n::tr("Nothing is written down while paused.")
                             : l10n::tr("Words appear here as they are said.");
    plan.ended = CallLive::endedLine(record, input.notesStopped);
    plan.said = CallLive::spokenCount(plan.entries);
    return plan;
}

LiveTranscriptLines::LiveTranscriptLines(QWidget* parent)
    : QWidget(parent), full_(std::make_unique<List>()), limitedList_(std::make_unique<List>()) {
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    for (List* list : {full_.get(), limitedList_.get()}) {
        list->scroll = new QScrollArea(this);
        list->scroll->setFrameShape(QFrame::NoFrame);
        list->scroll->setWidgetResizable(true);
        list->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list follows the newest line by itself; as a keyboard stop it would be an unnamed
        // place with no ring, where the panel's first Tab lands.
        list->scroll->setFocusPolicy(Qt::NoFocus);
        // A thin, quiet bar on the dark panel; the style's own is a light trough with arrows.
        list->scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 2px 2px 0; }"
            "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 40); border-radius: 2px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
        list->content = new LinesColumn;
        list->layout = new QVBoxLayout(list->content);
        list->layout->setContentsMargins(16, 16, 16, 8);
        list->layout->setSpacing(0);
        list->scroll->setWidget(list->content);
        stack->addWidget(list->scroll);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A control in the lines that Tab reaches (a voice's name) is scrolled into view; the list
    // itself is no stop, so the area would not do it by itself for a focus coming from outside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const List& shown = current();
        if (now && shown.content->isAncestorOf(now)) shown.scroll->ensureWidgetVisible(now, 0, 16);
    });
}

LiveTranscriptLines::~LiveTranscriptLines() = default;

LiveTranscriptLines::List& LiveTranscriptLines::current() const { return limited_ ? *limitedList_ : *full_; }

QScrollArea* LiveTranscriptLines::scrollArea() const { return current().scroll; }
std::vector<LiveTranscriptRow*> LiveTranscriptLines::rows() const { return current().rows; }
std::vector<LiveTranscriptHearingRow*> LiveTranscriptLines::hearingRows() const { return current().hearingOrder; }
QLabel* LiveTranscriptLines::emptyLabel() const {
    return current().empty && !current().empty->isHidden() ? current().empty : nullptr;
}
LiveTranscriptDivider* LiveTranscriptLines::endedDivider() const { return current().ended; }
FollowsNewest* LiveTranscriptLines::follower() const { return current().follower; }

void LiveTranscriptLines::setMotion(IslandClock* clock, std::function<bool()> reduceMotion) {
    clock_ = clock;
    reduceMotion_ = std::move(reduceMotion);
}

void LiveTranscriptLines::setLines(Input input) {
    input_ = std::move(input);
    plan_ = plan(input_);
    if (input_.ground.isValid() && input_.ground != ground_) {
        ground_ = input_.ground;
        for (List* list : {full_.get(), limitedList_.get()}) {
            QPalette palette = list->scroll->palette();
            palette.setColor(QPalette::Window, ground_);
            palette.setColor(QPalette::Base, ground_);
            list->scroll->setPalette(palette);
            list->scroll->viewport()->setAutoFillBackground(true);
            list->content->setAutoFillBackground(true);
            list->content->setPalette(palette);
        }
    }
    const bool limited = input_.tail.has_value();
    if (limited != limited_) {
        limited_ = limited;
        static_cast<QStackedLayout*>(layout())->setCurrentWidget(current().scroll);
    }
    fill(current());
}

void LiveTranscriptLines::fill(List& list) {
    QWidget* content = list.content;
    // Rows by position: grow or shrink the list, change the rest in place.
    while (list.rows.size() > plan_.entries.size()) {
        delete list.rows.back();
        list.rows.pop_back();
    }
    while (list.rows.size() < plan_.entries.size()) list.rows.push_back(new LiveTranscriptRow(content));
    const auto& record = input_.record;
    for (size_t i = 0; i < plan_.entries.size(); ++i) {
        LiveTranscriptRow::Input row;
        row.entry = plan_.entries[i];
        row.record = record;
        row.people = plan_.people;
        row.headed = plan_.headings.entries[i];
        if (i + 1 == plan_.entries.size() && plan_.carriedOn) row.carryingOn = plan_.carriedOn->text;
        row.canName = input_.canName;
        row.name = input_.name;
        list.rows[i]->setRow(std::move(row));
    }

    // Hearing rows by side.
    std::map<MeetingSpeaker, LiveTranscriptHearingRow*> kept;
    list.hearingOrder.clear();
    for (size_t i = 0; i < plan_.others.size(); ++i) {
        const auto& line = plan_.others[i];
        auto found = list.hearing.find(line.speaker);
        LiveTranscriptHearingRow* row = nullptr;
        if (found != list.hearing.end()) {
            row = found->second;
            list.hearing.erase(found);
            row->setRow(line, shownRecord(input_), plan_.people, plan_.headings.hearing[i]);
        } else {
            row = new LiveTranscriptHearingRow(line, shownRecord(input_), plan_.people, plan_.headings.hearing[i],
                                               content);
        }
        kept[line.speaker] = row;
        list.hearingOrder.push_back(row);
    }
    for (auto& [side, row] : list.hearing) delete row;
    list.hearing = std::move(kept);

    if (plan_.emptyText) {
        if (!list.empty) {
            list.empty = LiveLabels::make(content, 12.5, QFont::Normal, LiveLook::faint(), true);
            list.empty->setAlignment(Qt::AlignHCenter);
        }
        LiveLabels::set(list.empty, *plan_.emptyText);
        list.empty->show();
    } else if (list.empty) {
        list.empty->hide();
    }

    if (plan_.ended) {
        if (!list.ended) list.ended = new LiveTranscriptDivider(std::nullopt, *plan_.ended, content);
        list.ended->setDivider(std::nullopt, *plan_.ended);
    } else if (list.ended) {
        delete list.ended;
        list.ended = nullptr;
    }

    // Lay the items out again in order when the order or a gap changed; the widgets stay. The
    // layout is left alone otherwise: new layout items would forget every line's height at the
    // column's width, and each new word heard would measure all the wrapped lines again.
    std::vector<std::pair<QWidget*, int>> order;
    auto add = [&](QWidget* widget, bool pulledUp) {
        order.emplace_back(widget, order.empty() ? 0 : (pulledUp ? kPulledUpGap : kGap));
    };
    if (plan_.emptyText) add(list.empty, false);
    for (auto* row : list.rows) add(row, row->form() == LiveTranscriptRow::Form::continuation);
    for (auto* row : list.hearingOrder) add(row, !row->headed());
    if (list.ended) add(list.ended, false);
    // A deleted widget has left the layout by itself, and a new one may take its address.
    const auto items = [](const std::vector<std::pair<QWidget*, int>>& laid) {
        int count = 1;
        for (const auto& [widget, gap] : laid) count += gap > 0 ? 2 : 1;
        return count;
    };
    if (order != list.laidOut || list.layout->count() != items(list.laidOut)) {
        while (QLayoutItem* item = list.layout->takeAt(0)) delete item;
        // A short list sits at the foot.
        list.layout->addStretch(1);
        for (const auto& [widget, gap] : order) {
            if (gap > 0) list.layout->addSpacing(gap);
            list.layout->addWidget(widget);
        }
        list.laidOut = std::move(order);
    }
    for (const auto& [widget, gap] : list.laidOut) widget->show();

    // Each list has its follower, made with the list's first fill and kept with its scroll area.
    if (!list.follower) {
        FollowsNewest::Options options;
        options.ground = input_.ground.isValid() ? input_.ground : QColor(Qt::black);
        options.pinsShortToFoot = true;
        options.startsAway = input_.scrolledAwayFor.has_value();
        options.unseenAtStart = input_.scrolledAwayFor.value_or(0);
        options.reduceMotion = [this] { return reduceMotion_ && reduceMotion_(); };
        options.clock = clock_;
        list.follower = new FollowsNewest(*list.scroll, plan_.said, std::move(options));
    } else {
        list.follower->setSaid(plan_.said);
    }
}

}  // namespace corvane

#include "moc_LiveTranscriptLines.cpp"
