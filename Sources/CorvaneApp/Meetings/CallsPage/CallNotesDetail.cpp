/*
 * Shows one call: a header with title, meta line, tabs and tools over either the transcript or a
 * scrolled notes page. show() stores the call, updates the header and runs fill(), which puts a
 * recording still being read first, then follows the library's tab. The library is the shared
 * state: its signals run fill() again and keep the header's tabs and tools in step. A notes page
 * splits the call into pieces and gives each to the first maker that returns a widget, with plain
 * text as the last resort. Notes made anew for the same call keep their scroll position and
 * keyboard stop.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesDetail.hpp"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesPageBlocks.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesReadingParts.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallTranscript.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/QuietScrollBar.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Record texts are plain text: one that looks like HTML must not become markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The text fallback for cards and closings that no maker turned into a widget. Other pieces give
// an empty string, which the page skips.
QString pieceText(const CallNotesPageRules::Piece& piece) {
    auto lineText = [](const MeetingPage::Placed& placed) -> QString {
        const auto& block = placed.block;
        if (const auto* item = block.as<MeetingPage::Block::Item>()) {
            // checked has three states: none gives a bullet, false an empty box, true a ticked
            // one. An item "Send plan" owned by Ana and ticked reads as a ticked box, then Send
            // plan (Ana).
            QString mark = item->checked ? (*item->checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 "))
                                         : QStringLiteral("\u2022 ");
            return mark + qs(item->text) +
                   (item->owner ? QStringLiteral(" (") + qs(*item->owner) + QStringLiteral(")") : QString());
        }
        if (const auto* paragraph = block.as<MeetingPage::Block::Paragraph>()) return qs(paragraph->text);
        if (const auto* heading = block.as<MeetingPage::Block::Heading>()) return qs(heading->text);
        // Stretches without notes end here; the callers leave out empty lines, so they put no
        // blank line into the text.
        return {};
    };
    auto sectionText = [&](const MeetingPage::Section& section) {
        QStringList lines;
        if (section.heading) lines << qs(MeetingFiles::canonicalHeading(*section.heading));
        for (const auto& line : section.lines)
            if (auto text = lineText(line); !text.isEmpty()) lines << text;
        return lines.join(QStringLiteral("\n"));
    };
    if (const auto* card = std::get_if<CallNotesPageRules::Card>(&piece)) {
        if (const auto* section = std::get_if<MeetingPage::Section>(&card->card.value)) return sectionText(*section);
        // std::get throws when the card holds neither a section nor topics, so a new kind of card
        // needs its own branch before this line.
        const auto& topics = std::get<MeetingPage::Card::Topics>(card->card.value);
        QStringList parts{sectionText(topics.heading)};
        for (const auto& topic : topics.topics) parts << sectionText(topic);
        return parts.join(QStringLiteral("\n"));
    }
    if (const auto* closing = std::get_if<CallNotesPageRules::Closing>(&piece)) {
        QStringList lines;
        for (const auto& line : closing->lines)
            if (auto text = lineText(line); !text.isEmpty()) lines << text;
        return lines.join(QStringLiteral("\n"));
    }
    return {};
}

}  // namespace

// MARK: notes page

CallNotesPage::PieceView& CallNotesPage::pieceView() {
    // One hook for the whole process, handed out by reference so that it can be assigned. It
    // starts empty, and the page then goes straight to its own blocks.
    static PieceView view;
    return view;
}

CallNotesOffers CallNotesPage::offersOf(const CallNotesLibrary& library, const CallNotesLibrary::Call& call) {
    // Offers supplied through the library come first; otherwise they are worked out from the
    // call's record and page with no online part.
    if (library.offering() && library.offering()->offers) return library.offering()->offers(call);
    return CallNotesOffers::of(call.record, call.page, CallNotesOffers::Online::none());
}

std::vector<CallNotesPageRules::Piece> CallNotesPage::pieces(const CallNotesLibrary::Call& call,
                                                             const CallNotesOffers& offers) {
    return CallNotesPageRules::pieces(call.record, call.page, offers, "");
}

CallNotesPage::CallNotesPage(CallNotesLibrary& library, const CallNotesLibrary::Call& call, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Worked out once, so the split into pieces and the widgets made from them go by the same
    // offers.
    const auto offers = offersOf(library, call);
    for (const auto& piece : pieces(call, offers)) {
        if (const auto* waiting = std::get_if<CallNotesPageRules::Waiting>(&piece)) {
            auto* empty = new CallNotesEmpty(waiting->title, waiting->detail, false, this);
            column->addWidget(empty);
            // Notes that a slow or hung model holds up can be stopped here: the transcript stays.
            if (library.isWriting(call)) {
                // The button's action can outlive the library, hence the guarded pointer. The call
                // is captured by value and passed through current() at the click, so the stop does
                // not act directly on the copy the page was built from.
                QPointer<CallNotesLibrary> owner(&library);
                stop_ = new CallNotesOfferButton(
                    l10n::tr("Stop"), CallNotesOfferButton::Tone::outline,
                    [owner, call] {
                        if (owner) owner->stopWriting(owner->current(call));
                    },
                    this);
                stop_->setAccessibleDescription(qs(l10n::tr("Stops writing the notes; the transcript is kept")));
                column->addWidget(stop_, 0, Qt::AlignHCenter);
            }
            // A waiting piece is finished here; neither the hook nor the page blocks get to see
            // it.
            continue;
        }
        // The hook goes first and may decline a piece by returning null, which leaves it to the
        // page blocks below.
        if (const auto& make = pieceView())
            if (QWidget* view = make(call, piece, offers, library, this)) {
                column->addWidget(view);
                continue;
            }
        if (QWidget* view = CallNotesPageBlocks::make(library, call, piece, offers, this)) {
            column->addWidget(view);
            continue;
        }
        const QString text = pieceText(piece);
        // An empty label would still cost the column its 12 points of spacing.
        if (text.isEmpty()) continue;
        auto* label = plainLabel(text, Theme::scaledFont(13), Theme::textPrimary(), this);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    }
    // Takes up the height left over, so short notes stay at the top.
    column->addStretch(1);
}

// MARK: reading card

CallNotesReading::CallNotesReading(const RecordingReading& reading, std::function<void()> stop, QWidget* parent)
    : QWidget(parent) {
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(28);
    auto* card = new ReadingCardFrame(this);
    body->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(0);
    const auto& progress = reading.progress;
    // Opening and listening share one title; from the next stage on the card shows the progress's
    // own wording.
    const bool listening =
        progress.stage == RecordingImport::Stage::opening || progress.stage == RecordingImport::Stage::listening;
    auto* head = new QHBoxLayout;
    head->setSpacing(9);
    head->addWidget(new ReadingMark(ReadingMark::Kind::waveform, card));
    head->addWidget(plainLabel(qs(listening ? l10n::tr("Listening to the recording") : progress.doing()),
                               Theme::scaledFont(15, QFont::Bold), Theme::textPrimary(), card));
    head->addSpacing(8);
    // The stretch pushes the percentage to the right edge, with at least 8 points between it and
    // the title.
    head->addStretch(1);
    auto* percent = plainLabel(qs(l10n::tr("%lld%", {static_cast<long long>(progress.percent())})),
                               Theme::scaledFont(14, QFont::Bold), CallsLook::recording(), card);
    head->addWidget(percent);
    column->addLayout(head);
    column->addSpacing(15);
    column->addWidget(new RecordingProgressBar(progress.fraction(), 5, {}, card));
    column->addSpacing(18);
    const auto steps = progress.steps();
    // The 11 points go between the steps only; the space before and after the list is set
    // separately.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) column->addSpacing(11);
        column->addWidget(new ReadingStepRow(steps[i], card));
    }
    column->addSpacing(18);
    auto* rule = new QFrame(card);
    rule->setFixedHeight(1);
    // An alpha of 18 out of 255 is about 7 percent white, a faint line across the card.
    rule->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 18); border: none;"));
    column->addWidget(rule);
    column->addSpacing(15);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(18);
    // Once stopping, the time left and the hint about closing the window no longer apply, so one
    // word takes the place of both.
    const std::string left = reading.stopping ? l10n::tr("Stopping\u2026")
                                              : progress.timeLeftSentence() + " " +
                                                    l10n::tr(
                                                        "You can close this window: Corvane carries on, and the "
                                                        "island shows a tick when the notes are ready.");
    auto* leftLabel = plainLabel(qs(left), Theme::scaledFont(12), Theme::textSecondary(), card);
    leftLabel->setWordWrap(true);
    foot->addWidget(leftLabel, 1);
    // The callback is moved into the button, so stop must not be used after this line.
    foot->addWidget(new RecordingStopButton(reading.stopping, std::move(stop), card));
    column->addLayout(foot);
    // Until something was heard the card stands alone, with no heading over an empty list.
    if (reading.lines.empty()) return;
    auto* heardBox = new QWidget(this);
    auto* heard = new QVBoxLayout(heardBox);
    heard->setContentsMargins(0, 0, 0, 0);
    heard->setSpacing(16);
    auto* heading = plainLabel(qs(l10n::tr("Heard so far")), Theme::scaledFont(11.5, QFont::DemiBold),
                               Theme::textTertiary(), heardBox);
    markAsHeading(heading);
    heard->addWidget(heading);
    for (const auto& line : CallsPageRules::heard(reading.lines, reading.startedAt, {})) {
        auto* row = new QHBoxLayout;
        row->setSpacing(11);
        // The same mark stands by each line whoever spoke; the speaker's name is in the text
        // beside it.
        row->addWidget(new ReadingMark(ReadingMark::Kind::someone, heardBox), 0, Qt::AlignTop);
        auto* said = new QVBoxLayout;
        said->setSpacing(3);
        auto* who = new QHBoxLayout;
        who->setSpacing(8);
        who->addWidget(
            plainLabel(qs(line.speaker), Theme::scaledFont(12, QFont::DemiBold), Theme::textTertiary(), heardBox));
        who->addWidget(plainLabel(qs(line.time), Theme::scaledFont(11), Theme::textTertiary(), heardBox));
        who->addStretch(1);
        said->addLayout(who);
        auto* text = plainLabel(qs(line.text), Theme::scaledFont(13.5), Theme::textSecondary(), heardBox);
        text->setWordWrap(true);
        said->addWidget(text);
        row->addLayout(said, 1);
        heard->addLayout(row);
    }
    body->addWidget(heardBox);
}

// MARK: meta line

namespace {

QFont metaFont() { return Theme::scaledFont(11.5, QFont::Medium); }

}  // namespace

void CallNotesMetaLine::setItems(std::vector<CallsPageRules::MetaItem> items, std::vector<CallPeople::Person> people,
                                 std::optional<std::string> line) {
    items_ = std::move(items);
    people_ = std::move(people);
    line_ = std::move(line);
    // The accessible name is the full text, whatever the width leaves out. It and the tool tip
    // read the fields set above, so the assignments have to come first.
    setAccessibleName(text());
    updateGeometry();
    updateToolTip();
    update();
}

namespace {

// The 11 is the side of the symbol's square in paintEvent() and the 5 the gap to its text; fit()
// measures with the sum, so both places must agree.
constexpr double symbolWidth = 11 + 5;
constexpr double itemGap = 14;
// The people line keeps at least this much room (or its own width) before an item gives way.
constexpr double peopleRoom = 120;

}  // namespace

// Discs are 18 wide and overlap by 4, so each adds 14, the last one its full width, and 8 more
// separate them from the line. Three people need 3 * 14 + 12 = 54, and six need 68, as only four
// are shown.
double CallNotesMetaLine::avatarsWidth() const {
    const size_t shown = std::min<size_t>(people_.size(), 4);
    return shown == 0 ? 0 : double(shown) * (18 - 4) + 4 + 3 + 5;
}

// Decides what the line shows at a width, and both paintEvent() and the tool tip go by its answer.
// It first drops whole items to leave the people line some room, then lays out the rest from the
// left and cuts what is last.
CallNotesMetaLine::Fit CallNotesMetaLine::fit(double width) const {
    const QFont font = metaFont();
    const QFontMetricsF metrics(font);
    std::vector<double> itemWidths;
    double itemsWidth = 0;
    for (const auto& item : items_) {
        // Each item counts its symbol and its text in equal-width digits, the way it is drawn. The
        // sum also holds a gap after each item, which is the space before the people line.
        itemWidths.push_back(symbolWidth + equalDigitsWidth(font, qs(item.text)));
        itemsWidth += itemWidths.back() + itemGap;
    }
    const double peopleWidth = line_ ? metrics.horizontalAdvance(qs(*line_)) : 0;
    Fit fit;
    size_t kept = items_.size();
    if (line_) {
        // Avatars appear only if all items and the whole people line fit with them. They are the
        // first thing to go and do not come back when items are dropped below.
        fit.avatars = itemsWidth + avatarsWidth() + peopleWidth <= width;
        // With width 400, three items of 100 and a people line of 200, the items take 342 with
        // gaps and the room is 120. That makes 462, so the last item goes; 228 + 120 fits, and the
        // people line is cut to the 172 left.
        const double room = std::min(peopleWidth, peopleRoom);
        // Items give way from the end, the first (the day) last of all.
        while (kept > 1 && itemsWidth + room > width) {
            --kept;
            itemsWidth -= itemWidths[kept] + itemGap;
        }
        // If even the first item leaves the people line too little room, it goes too and the
        // people line gets the full width.
        if (kept == 1 && itemsWidth + room > width) kept = 0;
    }
    double x = 0;
    for (size_t i = 0; i < kept; ++i) {
        const QString text = qs(items_[i].text);
        const double left = width - x - symbolWidth;
        // Items kept beside a people line have been made to fit already, so the shortening below
        // is reached only when there is no such line.
        if (itemWidths[i] <= width - x) {
            fit.items.push_back(text);
            x += itemWidths[i] + itemGap;
            continue;
        }
        // Only the one item left in too narrow a line is shortened.
        const QString shortened = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, left));
        if (!shortened.isEmpty()) fit.items.push_back(shortened);
        return fit;
    }
    if (!line_) return fit;
    if (fit.avatars) x += avatarsWidth();
    // The people line takes what is left and is cut at its end. If nothing of it can be shown,
    // fit.people stays unset and the avatars are not drawn either.
    const QString people = metrics.elidedText(qs(*line_), Qt::ElideRight, std::max(0.0, width - x));
    if (!people.isEmpty()) fit.people = people;
    return fit;
}

QString CallNotesMetaLine::shownText() const {
    const Fit shown = fit(width());
    QStringList parts(shown.items.begin(), shown.items.end());
    if (shown.people) parts << *shown.people;
    // Joined in the same way as text(), because updateToolTip() compares the two; another
    // separator here would make a tip appear even when nothing is cut.
    return parts.join(QStringLiteral(", "));
}

void CallNotesMetaLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateToolTip();
}

// What the width leaves out is still there to read under the pointer.
void CallNotesMetaLine::updateToolTip() {
    const QString all = text();
    setToolTip(shownText() == all ? QString() : literalToolTip(all));
}

QString CallNotesMetaLine::text() const {
    QStringList parts;
    for (const auto& item : items_) parts << qs(item.text);
    if (line_) parts << qs(*line_);
    return parts.join(QStringLiteral(", "));
}

QSize CallNotesMetaLine::sizeHint() const {
    // The current width is handed back, so the line asks for no width of its own however long its
    // text. The height is at least 18, the size of an avatar disc.
    return QSize(width(), int(std::ceil(std::max(18.0, QFontMetricsF(metaFont()).height()))));
}

void CallNotesMetaLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = metaFont();
    const QFontMetricsF metrics(font);
    // The height plus ascent minus descent, halved, centres the text: at height 18 with ascent 11
    // and descent 3 the baseline is 13.
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    const Fit shownFit = fit(width());
    double x = 0;
    // fit() drops items from the end only, so index i here still names the same item in items_ and
    // the symbol matches its text.
    for (size_t i = 0; i < shownFit.items.size(); ++i) {
        drawSymbol(painter, items_[i].symbol, QRectF(x, (height() - 11) / 2.0, 11, 11), Theme::textTertiary());
        x += symbolWidth;
        painter.setPen(Theme::textSecondary());
        const QString& text = shownFit.items[i];
        drawEqualDigits(painter, font, QPointF(x, baseline), text);
        x += equalDigitsWidth(font, text) + itemGap;
    }
    if (!shownFit.people) return;
    const size_t shown = shownFit.avatars ? std::min<size_t>(people_.size(), 4) : 0;
    for (size_t i = 0; i < shown; ++i) {
        const QRectF disc(x, (height() - 18) / 2.0, 18, 18);
        const auto seat = CallPeople::seat(people_[i].name, people_);
        // The colour for a seat that is neither the person's own nor one of the others; the two
        // tests below replace it.
        QColor colour = Theme::textSecondary();
        if (std::holds_alternative<CallPeople::Seat::You>(seat.value)) colour = CallsLook::you();
        if (const auto* other = std::get_if<CallPeople::Seat::Other>(&seat.value))
            colour = CallsLook::other(other->position);
        // The pen in the ground's colour draws a ring that sets each disc off from the one it
        // overlaps.
        painter.setPen(QPen(CallsPageLook::ground(), 1.5));
        QColor fill = colour;
        fill.setAlphaF(0.35f);
        // An opaque disc goes down first, because the fill is only 35 percent opaque and the
        // neighbour underneath would show through it.
        painter.setBrush(CallsPageLook::ground());
        painter.drawEllipse(disc);
        painter.setBrush(fill);
        painter.drawEllipse(disc);
        painter.setPen(colour);
        painter.setFont(Theme::font(9, QFont::Bold));
        const QString initial = qs(people_[i].name).left(1).toUpper();
        painter.drawText(disc, Qt::AlignCenter, initial);
        x += 18 - 4;
    }
    // With the 14 points per disc above, this adds up to avatarsWidth(), which fit() subtracted
    // from the people line's room.
    if (shown > 0) x += 4 + 3 + 5;
    // The avatar loop leaves its small bold font and the last person's colour in the painter, so
    // both are set again.
    painter.setFont(font);
    painter.setPen(Theme::textSecondary());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, *shownFit.people);
}

// MARK: header

CallNotesHeader::CallNotesHeader(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), library_(library), reduceMotion_(std::move(reduceMotion)) {
    title_ = plainLabel(QString(), Theme::scaledFont(21, QFont::Bold), Theme::textPrimary(), this);
    markAsHeading(title_);
    meta_ = new CallNotesMetaLine(this);
    tabs_ = new CallNotesTabs(library_.tab(), reduceMotion_, this);
    liveChip_ = plainLabel(qs(l10n::tr("Live")), Theme::scaledFont(11, QFont::DemiBold), CallsLook::saidText(), this);
    liveChip_->setAccessibleName(qs(l10n::tr("Live")));
    liveChip_->hide();
    toolRow_ = new QWidget(this);
    // A click goes to the library first and comes back through tabChanged, so the library's tab is
    // the one that counts. Having the library as context ends the connection when it is destroyed.
    connect(tabs_, &CallNotesTabs::chosen, &library_, [this](CallNotesLibrary::Tab tab) { library_.setTab(tab); });
    connect(&library_, &CallNotesLibrary::tabChanged, this, [this] {
        tabs_->setTab(library_.tab());
        buildTools(form_);
    });
    connect(&library_, &CallNotesLibrary::copiedChanged, this, [this] {
        for (auto* tool : tools_)
            if (tool->tool().kind == CallsPageRules::ToolKind::copy) tool->setConfirmed(library_.justCopied(call_));
    });
    // A live call's length so far counts up every 10 seconds.
    lengthTick_.setInterval(10000);
    // Showing the same call again recomputes the meta line against the present time, which is what
    // moves the length on.
    connect(&lengthTick_, &QTimer::timeout, this, [this] { show(call_, live_); });
    // A height to start from, with the 40-point tile, until placeTools() fixes the real one from
    // the measured text.
    setMinimumHeight(12 + 40 + 18 + tabs_->height() + 4);
}

// The full title, since the label itself may hold a shortened one.
QString CallNotesHeader::title() const { return fullTitle_; }
QString CallNotesHeader::meta() const { return meta_->text(); }

void CallNotesHeader::show(const CallNotesLibrary::Call& call, bool live) {
    call_ = call;
    live_ = live;
    delete tile_;
    tile_ = new CallAppTile(CallGlyph::kind(call.record), 40, this);
    // A child made after its parent is on screen stays hidden until it is shown.
    tile_->show();
    const QString title = qs(CallsPageRules::shownName(MeetingFiles::title(call.record, false)));
    fullTitle_ = title;
    title_->setText(title);
    title_->setToolTip(literalToolTip(title));
    // placeTools() later puts a shortened text in the label, so the accessible name and the tip
    // keep the whole title.
    title_->setAccessibleName(title);
    // Who spoke was worked out when the call was loaded, not here on every show.
    const auto heard = CallNotesLibrary::heard(call);
    const auto people = CallPeople::people(call.record, heard);
    meta_->setItems(CallsPageRules::meta(call.record, live, Date::now(), {}), people,
                    CallPeople::line(people, CallPeople::count(call.record, heard)));
    // Set before placeTools() runs, because the chip's width is taken from the tools' room when it
    // is visible.
    liveChip_->setVisible(live);
    if (live) {
        // Starting an active timer would begin its 10 seconds again, and shows that come often
        // could hold the tick off.
        if (!lengthTick_.isActive()) lengthTick_.start();
    } else {
        lengthTick_.stop();
    }
    tabs_->setTab(library_.tab());
    // The tools depend on the record's voices, which walk the whole transcript: worked out once per
    // call shown, not again for each form the header tries.
    toolList_ = CallsPageRules::tools(call_.record, live_, library_.live().has_value(),
                                      !CallNotesLibrary::heard(call_).voices.empty());
    // The tools have to exist before placeTools(), which measures the forms, may switch to another
    // one and then lines the buttons up at the right.
    buildTools(form_);
    placeTools();
}

// Measures a form by making a throwaway button for each tool and adding its hinted width, with 8
// points between. Tools of 80, 60 and 28 need 80 + 68 + 36 = 184.
double CallNotesHeader::formWidth(CallsPageRules::ToolForm form) const {
    double width = 0;
    const auto& list = toolList_;
    for (size_t i = 0; i < list.size(); ++i) {
        CallNotesTool probe(list[i], CallsPageRules::toolIsCompact(list[i].kind, form.compact, form.nameCompact),
                            false);
        width += probe.sizeHint().width() + (i > 0 ? 8 : 0);
    }
    return width;
}

void CallNotesHeader::buildTools(CallsPageRules::ToolForm form) {
    form_ = form;
    const auto& list = toolList_;
    // The same tools in another form keep their buttons: a resize that changes the form then
    // neither drops the keyboard focus from a tool nor makes the header's parts anew.
    bool same = list.size() == tools_.size();
    for (size_t i = 0; same && i < list.size(); ++i) same = tools_[i]->tool() == list[i];
    if (same) {
        int x = 0;
        for (auto* button : tools_) {
            button->setCompact(CallsPageRules::toolIsCompact(button->tool().kind, form.compact, form.nameCompact));
            button->setConfirmed(button->tool().kind == CallsPageRules::ToolKind::copy && library_.justCopied(call_));
            // The buttons are children of the header, not of toolRow_, so the row's position is
            // added by hand and moving the row does not move them.
            button->move(toolRow_->x() + x, toolRow_->y());
            x += button->width() + 8;
        }
        // The loop leaves a gap after the last button, which is taken off. With no tools x is 0
        // and the lower bound keeps the width from becoming -8.
        toolRow_->resize(std::max(0, x - 8), 28);
        return;
    }
    // Another set of tools means new buttons. Each old button's connection goes with it, and the
    // list is emptied so that no deleted pointer stays behind.
    for (auto* tool : tools_) delete tool;
    tools_.clear();
    int x = 0;
    for (const auto& tool : list) {
        const bool compact = CallsPageRules::toolIsCompact(tool.kind, form.compact, form.nameCompact);
        const bool confirmed = tool.kind == CallsPageRules::ToolKind::copy && library_.justCopied(call_);
        auto* button = new CallNotesTool(tool, compact, false, this);
        button->move(toolRow_->x() + x, toolRow_->y());
        button->setConfirmed(confirmed);
        button->show();
        const auto kind = tool.kind;
        // Whether the press came from the keyboard is asked at the click, not when the button is
        // made, and act() passes it on to the window it opens.
        connect(button, &QAbstractButton::clicked, this,
                [this, kind, button] { act(kind, button->pressedFromKeyboard()); });
        x += button->width() + 8;
        tools_.push_back(button);
    }
    toolRow_->resize(std::max(0, x - 8), 28);
}

void CallNotesHeader::act(CallsPageRules::ToolKind kind, bool fromKeyboard) {
    // The tools act on the stored call of that name: the live record stands in only for showing.
    const CallNotesLibrary::Call call = call_;
    // Works on the copy taken above: show() assigns call_, so an action that led back there would
    // otherwise change the call in the middle of its own work.
    switch (kind) {
        case CallsPageRules::ToolKind::namePeople:
            library_.setNaming(call.name());
            break;
        case CallsPageRules::ToolKind::copy:
            library_.copy(call);
            break;
        case CallsPageRules::ToolKind::openWindow:
            // The window can be opened only while the library has a live call with an opener set;
            // otherwise the click does nothing.
            if (library_.live() && library_.live()->openWindow) library_.live()->openWindow(fromKeyboard);
            break;
        case CallsPageRules::ToolKind::reveal:
            library_.reveal(call);
            break;
    }
}

void CallNotesHeader::placeTools() {
    const int top = 12;
    if (tile_) tile_->setGeometry(0, top, 40, 40);
    const int textLeft = 40 + 14;
    const int titleHeight = title_->sizeHint().height();
    const int metaHeight = meta_->sizeHint().height();
    // Title and meta line are centred as one block on the 40-point tile. Heights of 26 and 18 make
    // 48, so the block starts at 12 + (40 - 48) / 2 = 8, a little above the tile.
    const int block = titleHeight + 4 + metaHeight;
    const int blockTop = top + (40 - block) / 2;
    title_->setGeometry(textLeft, blockTop, width() - textLeft, titleHeight);
    // One line, however long the invitation's title: cut to the room there is, whole in the tip.
    title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, std::max(0, width() - textLeft)));
    meta_->setGeometry(textLeft, blockTop + titleHeight + 4, width() - textLeft, metaHeight);
    // The taller of tile and text block pushes the tabs down: a block of 48 puts them at 12 + 48 +
    // 18 = 78, and a block of 36 leaves them at 70.
    const int tabTop = top + std::max(40, block) + 18;
    tabs_->move(0, tabTop);
    // From here left is the right edge of what the tabs, and then the chip, take up; the tools get
    // what lies beyond it, less 12 points.
    int left = tabs_->width();
    if (liveChip_->isVisible()) {
        liveChip_->adjustSize();
        liveChip_->move(left + 8 + 4, tabTop);
        left += 8 + 4 + liveChip_->width();
    }
    // The widest form of the tools that fits beside the tabs.
    const double room = width() - left - 12;
    const double widths[3] = {formWidth(CallsPageRules::toolForms[0]), formWidth(CallsPageRules::toolForms[1]),
                              formWidth(CallsPageRules::toolForms[2])};
    const auto form = CallsPageRules::toolForms[CallsPageRules::toolForm(widths, room)];
    // The tool row is 28 high and ends 8 above the tabs' bottom edge: with tabs 40 high it starts
    // 4 below their top.
    const int rowTop = tabTop + tabs_->height() - 28 - 8;
    // Buttons are redone only for a change of form or when there are none yet; otherwise a resize
    // just moves them.
    if (!(form == form_) || tools_.empty()) {
        form_ = form;
        // The row moves first, because buildTools() places each button from the row's position.
        toolRow_->move(width() - int(widths[CallsPageRules::toolForm(widths, room)]), rowTop);
        buildTools(form);
    }
    // Aligned again by the width the buttons really took, which may differ from the one measured
    // with probes, and the buttons then follow one by one.
    toolRow_->move(width() - toolRow_->width(), rowTop);
    int x = toolRow_->x();
    for (auto* tool : tools_) {
        tool->move(x, rowTop);
        x += tool->width() + 8;
    }
    // This runs inside resizeEvent() and can raise another one. None of the heights used depends
    // on the width, so the second pass sets the same value and it ends there.
    setFixedHeight(tabTop + tabs_->height());
}

void CallNotesHeader::resizeEvent(QResizeEvent*) { placeTools(); }

void CallNotesHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The hairline along the bottom runs across the whole pane, beyond the header's side insets.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgbF(1, 1, 1, 0.06f));
}

// MARK: detail

CallNotesDetail::CallNotesDetail(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), library_(library), reduceMotion_(std::move(reduceMotion)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headerBox = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(30, 0, 30, 0);
    // The header connects itself to tabChanged while it is made, before the detail does below. Qt
    // runs slots in the order they were connected, so the header's tabs are updated before fill()
    // swaps the body.
    header_ = new CallNotesHeader(library_, reduceMotion_, headerBox);
    headerLayout->addWidget(header_);
    column->addWidget(headerBox);
    body_ = new QStackedWidget(this);
    transcript_ = new CallTranscript(library_, reduceMotion_, body_);
    auto* transcriptBox = new QWidget(body_);
    auto* transcriptLayout = new QVBoxLayout(transcriptBox);
    transcriptLayout->setContentsMargins(30, 18, 30, 0);
    transcriptLayout->addWidget(transcript_);
    // Added first and so page 0, with the scrolled notes as page 1; fill() picks them by these
    // numbers.
    body_->addWidget(transcriptBox);
    scroll_ = new QScrollArea(body_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    // Every part of the notes wraps to the page's width.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quietScrollBar(*scroll_);
    // Tab goes through the notes' rows, which the area scrolls into view, and Page Down reaches
    // the area from them; a stop of its own would be an unnamed place showing no ring.
    scroll_->setFocusPolicy(Qt::NoFocus);
    body_->addWidget(scroll_);
    column->addWidget(body_, 1);
    // The header's tags hang over the content.
    headerBox->raise();
    connect(&library_, &CallNotesLibrary::tabChanged, this, &CallNotesDetail::fill);
    connect(&library_, &CallNotesLibrary::readingChanged, this, &CallNotesDetail::fill);
}

QWidget* CallNotesDetail::content() const { return body_->currentWidget(); }

void CallNotesDetail::show(const CallNotesLibrary::Call& call, bool live) {
    call_ = call;
    live_ = live;
    header_->show(call, live);
    fill();
}

void CallNotesDetail::fill() {
    // A call being read shows the reading card whichever tab is set; the transcript branch is
    // taken only without a reading.
    const auto reading = library_.isRead(call_) ? library_.reading() : std::nullopt;
    if (!reading && library_.tab() == CallNotesLibrary::Tab::transcript) {
        // The key joins the call's name and the page, so a switch of tab counts as fresh and goes
        // to the top, while an update of the same transcript leaves the scroll position alone.
        const std::string key = call_.name() + "\u00b7transcript";
        const bool fresh = key != shownKey_;
        shownKey_ = key;
        transcript_->show(call_, live_);
        body_->setCurrentIndex(0);
        if (fresh) transcript_->scrollToTop();
        // A live transcript keeps its newest line in view.
        if (live_) transcript_->scrollToBottom();
        // Runs after both scrolls, so a lit spot in this call has the last word on where the
        // transcript stands. A spot that belongs to another call is passed over.
        if (const auto& spot = library_.spotlight(); spot && spot->lit && spot->call == call_.name())
            transcript_->land(spot->entry, spot->serial);
        return;
    }
    const std::string key = call_.name() + "\u00b7notes";
    // The same call's notes made anew (an answered word, a renamed voice, a reload): the page
    // stays where it was scrolled and the keyboard on the same stop, not back at the window's
    // first control.
    std::optional<KeptFocus> keptFocus;
    std::optional<int> scrolledTo;
    // The reading card and the finished notes of a call share this key, so the position also
    // carries over when one replaces the other. The index check leaves out a page that was hidden
    // behind the transcript.
    if (key == shownKey_ && body_->currentIndex() == 1 && scroll_->widget()) {
        // Must be read now: setWidget() below deletes the old holder together with the focused
        // control and its scroll range.
        keptFocus = keepFocus(scroll_->widget(), QApplication::focusWidget());
        scrolledTo = scroll_->verticalScrollBar()->value();
    }
    shownKey_ = key;
    // Made without a parent, as the scroll area takes ownership in setWidget().
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(30, 18, 30, 30);
    QWidget* content = nullptr;
    if (reading) {
        // The stop callback lives in a button and checks at the click that the library, its
        // recordings and their stop action are all there.
        QPointer<CallNotesLibrary> library(&library_);
        content = new CallNotesReading(*reading, [library] {
            if (library && library->recordings() && library->recordings()->stop) library->recordings()->stop();
        });
    } else {
        content = new CallNotesPage(library_, call_);
    }
    content->setMaximumWidth(CallTranscript::columnWidth);
    // At most 680 wide, at the leading side of a wider pane.
    auto* row = new QHBoxLayout;
    row->addWidget(content, 1);
    row->addStretch(0);
    layout->addLayout(row);
    layout->addStretch(1);
    scroll_->setWidget(holder);
    // The scroll area fills what it holds with the palette's window colour: the page's ground shows.
    holder->setAutoFillBackground(false);
    body_->setCurrentIndex(1);
    // Done once the notes are the current page, since a widget on a hidden page cannot take the
    // focus at once.
    if (keptFocus)
        if (QWidget* stop = findFocus(holder, *keptFocus)) stop->setFocus(Qt::TabFocusReason);
    if (scrolledTo) {
        // The scroll bar clamps to its range, which follows the holder's size. A holder not yet
        // laid out could be too short, and the old value would be cut down to fit it.
        layout->activate();
        holder->adjustSize();
        scroll_->verticalScrollBar()->setValue(*scrolledTo);
    }
}

namespace {

// The name a screen reader reads: a jump names itself after its label.
QString spokenName(QWidget* widget) {
    // A widget with no accessible interface falls back to the name set on it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : widget->accessibleName();
}

}  // namespace

// Follows Qt's focus chain from the holder and ends at the first widget outside it, so it counts
// on the holder's descendants standing together in the chain. Controls that are disabled, hidden
// or reached only by mouse are left out, so the indexes count real Tab stops.
std::vector<QWidget*> CallNotesDetail::tabStops(QWidget* holder) {
    std::vector<QWidget*> stops;
    for (QWidget* next = holder->nextInFocusChain(); next && next != holder && holder->isAncestorOf(next);
         next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(holder))
            stops.push_back(next);
    return stops;
}

std::optional<CallNotesDetail::KeptFocus> CallNotesDetail::keepFocus(QWidget* holder, QWidget* focused) {
    // Focus elsewhere, such as in the header, is not recorded, so a rebuild of the notes does not
    // pull it into the page.
    if (!focused || !holder->isAncestorOf(focused)) return std::nullopt;
    const std::vector<QWidget*> stops = tabStops(holder);
    const auto at = std::find(stops.begin(), stops.end(), focused);
    if (at == stops.end()) return std::nullopt;
    KeptFocus kept;
    kept.index = static_cast<int>(at - stops.begin());
    // Stores the names from the focused stop to the last, in the order findFocus() tries them.
    // With stops A, B, C, D and the focus on B this keeps index 1 and B, C, D; if B is gone
    // afterwards, C is found.
    for (auto next = at; next != stops.end(); ++next) kept.names.push_back(spokenName(*next));
    return kept;
}

QWidget* CallNotesDetail::findFocus(QWidget* holder, const KeptFocus& kept) {
    const std::vector<QWidget*> stops = tabStops(holder);
    if (stops.empty()) return nullptr;
    // The control the focus was on, else the first one after it that is still there (the
    // answered word's row is gone): of equal names, the one nearest the old place.
    for (const QString& name : kept.names) {
        QWidget* best = nullptr;
        int distance = 0;
        for (size_t index = 0; index < stops.size(); ++index) {
            if (spokenName(stops[index]) != name) continue;
            // Of two stops called Play at 2 and 6 with the old place at 5, the distances are 3 and
            // 1, so the one at 6 is taken. On a tie the earlier stop stays.
            const int away = std::abs(static_cast<int>(index) - kept.index);
            if (!best || away < distance) {
                best = stops[index];
                distance = away;
            }
        }
        if (best) return best;
    }
    // None of the names is left, so the old index is used, cut to the last stop: index 5 with
    // three stops gives 2. The empty case returned above, so size() - 1 cannot wrap.
    return stops[std::min<size_t>(kept.index, stops.size() - 1)];
}

}  // namespace corvane

#include "moc_CallNotesDetail.cpp"
