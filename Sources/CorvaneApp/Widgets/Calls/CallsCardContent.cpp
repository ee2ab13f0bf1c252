/*
 * Draws the calls card from one set of inputs: a header, a row for the recording being read, and a
 * body that is a list by day, a single line, an empty state or nothing. The free functions in
 * CallsCardRules decide what appears and touch no widget. The constructor and setInputs store the
 * inputs and call rebuild, which asks those rules and makes the whole widget tree anew. Nothing is
 * updated in place, so new data shows only after another setInputs.
 */
#include "CorvaneApp/Widgets/Calls/CallsCardContent.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "CorvaneApp/Widgets/Calls/CallViews.hpp"
#include "CorvaneApp/Widgets/Calls/CallsTabViews.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace CallsCardRules {

// Leaves out the call now being read, since the reading row already stands for it. Rows carry a
// bare folder name, so only the last part of the path is compared: a reading in "/calls/abc" drops
// the row whose folder is "abc". A reading that has no folder yet drops nothing.
std::vector<CallsCard::Row> listed(const CallsCardInputs& inputs) {
    if (!inputs.reading || !inputs.reading->folder) return inputs.rows;
    const std::string reading = inputs.reading->folder->filename().string();
    std::vector<CallsCard::Row> rows;
    for (const auto& row : inputs.rows)
        if (row.folder != reading) rows.push_back(row);
    return rows;
}

// Listed rows win over everything else. Without them, a line or the empty state needs a finished
// load and no reading, so the card doesn't claim to be empty while rows may still arrive or while
// the reading row fills it. Example: one stored row that is itself being read leaves listed()
// empty and gives Body::nothing.
Body body(const CallsCardInputs& inputs) {
    if (!listed(inputs).empty()) return Body::dayList;
    if (inputs.loaded && !inputs.reading) return inputs.takingNotes ? Body::firstCallLine : Body::emptyState;
    return Body::nothing;
}

// An empty `hand` compares unequal to both values, so true also means that `hand` holds a value.
// The header relies on this when it dereferences it.
bool showsTakeNotes(const std::optional<MeetingNotesFlow::HandButton>& hand) {
    return hand == MeetingNotesFlow::HandButton::takeNotes || hand == MeetingNotesFlow::HandButton::takeNotesOfCall;
}

// Tests the unfiltered rows, as showsAllCalls does: when the only call is the one being read, the
// week line can still appear though the list below is gone.
std::optional<std::string> weekLine(const CallsCardInputs& inputs) {
    if (inputs.rows.empty()) return std::nullopt;
    return CallsCard::weekLine(inputs.week);
}

bool showsAllCalls(const CallsCardInputs& inputs) { return !inputs.rows.empty(); }

// The line break splits the text in two on screen; CardText draws it as plain text, which keeps
// it.
std::string emptyText(const std::optional<MeetingNotesFlow::HandButton>& hand) {
    if (showsTakeNotes(hand)) return CallsCard::emptyLine() + "\n" + CallsCard::emptyRoomLine();
    return CallsCard::emptyLine();
}

// Untranslated: the caller passes it through l10n::tr.
const std::string& firstCallLine() {
    static const std::string line = "This call shows here once its notes are saved.";
    return line;
}

const std::vector<CallGlyph::Kind>& emptyTiles() {
    using Logo = CallGlyph::Kind::Logo;
    using Symbol = CallGlyph::Kind::Symbol;
    const CallGlyph::Kind meet{Logo{"googlemeet"}}, whatsapp{Logo{"whatsapp"}};
    const CallGlyph::Kind slack{Logo{"slack"}}, discord{Logo{"discord"}};
    static const std::vector<CallGlyph::Kind> tiles{meet,    {Symbol{"video.fill"}}, whatsapp, slack,
                                                    discord, {Symbol{"phone.fill"}}};
    return tiles;
}

}  // namespace CallsCardRules

namespace {

using Ink = QColor (*)(const QWidget*);

// A line of the card's own text whose colour is resolved against the island's scheme at each
// paint. Plain text only: nothing it shows is read as markup.
class CardText final : public QLabel {
public:
    CardText(const std::string& text, const QFont& font, Ink ink, QWidget* parent) : QLabel(parent), ink_(ink) {
        // Set before the text, because QLabel by default guesses whether a string is rich text and
        // would measure it as such, while paintEvent draws the raw characters.
        setTextFormat(Qt::PlainText);
        setText(QString::fromStdString(text));
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(ink_(this));
        // The contents rectangle honours the margins callers set on the label. Wrapping has to be
        // passed on here, since QLabel's own painting is bypassed.
        painter.drawText(contentsRect(), static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
    }

private:
    Ink ink_;
};

// The parent owns the returned label.
QLabel* label(const std::string& text, const QFont& font, Ink ink, QWidget* parent) {
    return new CardText(text, font, ink, parent);
}

}  // namespace

CallsCardContent::CallsCardContent(CallsCardInputs inputs, std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), reduceMotion_(std::move(reduceMotion)) {
    // The layout has to exist before rebuild, which reaches it through layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setAccessibleName(QString::fromStdString(CallsCard::title()));
    rebuild();
}

void CallsCardContent::setInputs(CallsCardInputs inputs) {
    inputs_ = std::move(inputs);
    rebuild();
}

void CallsCardContent::rebuild() {
    using namespace CallsCardRules;
    // The old tree is hidden at once but deleted only when control is back in the event loop, so a
    // rebuild set off by one of its own buttons doesn't destroy that button during its click.
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 10);
    header->setSpacing(8);
    auto* heading = label(CallsCard::title(), Theme::scaledFont(13, QFont::DemiBold), &Theme::textPrimary, content_);
    heading->setObjectName("callsTitle");
    header->addWidget(heading, 0, Qt::AlignVCenter);
    if (const auto week = weekLine(inputs_)) {
        auto* line = label(*week, Theme::scaledFont(11, QFont::Medium), &Theme::textTertiary, content_);
        line->setObjectName("callsWeek");
        header->addWidget(line, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    header->addSpacing(6);
    if (showsTakeNotes(inputs_.hand)) {
        auto* take = new CallsTakeNotesButton(QString::fromStdString(CallsCard::handLabel(*inputs_.hand).value_or("")),
                                              inputs_.onHand, content_);
        take->setToolTip(QString::fromStdString(CallsCard::handHelp(*inputs_.hand)));
        header->addWidget(take);
    }
    if (inputs_.onAddRecording)
        header->addWidget(new CallsAddRecordingButton(inputs_.reading.has_value(), inputs_.onAddRecording, content_));
    if (showsAllCalls(inputs_)) header->addWidget(new CallsAllCallsButton(inputs_.onAllCalls, content_));
    // The header's widgets start as children of content_ and move to this box when it takes the
    // layout.
    auto* headerBox = new QWidget(content_);
    // The 10 is the header's bottom margin, which leaves 26 for the line itself, so the header
    // keeps its height when no button is shown.
    headerBox->setMinimumHeight(26 + 10);
    headerBox->setLayout(header);
    column->addWidget(headerBox);

    if (inputs_.reading) {
        auto* reading = new CallsReadingRow(*inputs_.reading, inputs_.onStopReading, reduceMotion_, content_);
        column->addSpacing(2);
        column->addWidget(reading);
        column->addSpacing(6);
    }

    switch (CallsCardRules::body(inputs_)) {
        case Body::dayList: {
            // Read once per rebuild, so the day headings stay as they are past midnight until the
            // next setInputs.
            const Date now = inputs_.now.value_or(Date::now());
            const auto days = CallsCard::days(listed(inputs_), now, CallsCard::Calendar{});
            for (size_t i = 0; i < days.size(); ++i) {
                if (i > 0) column->addSpacing(8);
                auto* title =
                    label(days[i].heading, Theme::scaledFont(11, QFont::DemiBold), &Theme::textSecondary, content_);
                title->setContentsMargins(6, 0, 6, 0);
                column->addWidget(title);
                column->addSpacing(6);
                column->addWidget(new CallsDayBox(days[i].rows, inputs_.onOpen, content_));
            }
            break;
        }
        case Body::firstCallLine: {
            auto* line = label(l10n::tr(firstCallLine()), Theme::scaledFont(11.5, QFont::Normal), &Theme::textSecondary,
                               content_);
            line->setWordWrap(true);
            line->setContentsMargins(4, 0, 4, 4);
            column->addWidget(line);
            break;
        }
        case Body::emptyState: {
            auto* empty = new QWidget(content_);
            // The mascot and tiles say nothing in words, so title and text are joined into one
            // name for screen readers.
            empty->setAccessibleName(QString::fromStdString(CallsCard::emptyTitle() + ". " + emptyText(inputs_.hand)));
            auto* stack = new QVBoxLayout(empty);
            stack->setContentsMargins(0, 22, 0, 18);
            stack->setSpacing(0);
            auto* mascot = new MascotView(MascotExpression::attentive, MascotMotion::breathing, empty);
            mascot->setTint(Theme::running());
            // Asked once, here: a later change of the setting reaches the mascot at the next
            // rebuild. The reading row is handed the function itself instead.
            if (reduceMotion_) mascot->setReduceMotion(reduceMotion_());
            mascot->setFixedSize(36, 36);
            stack->addWidget(mascot, 0, Qt::AlignHCenter);
            stack->addSpacing(10);
            stack->addWidget(
                label(CallsCard::emptyTitle(), Theme::scaledFont(14, QFont::DemiBold), &Theme::textPrimary, empty), 0,
                Qt::AlignHCenter);
            stack->addSpacing(4);
            auto* text =
                label(emptyText(inputs_.hand), Theme::scaledFont(11.5, QFont::Normal), &Theme::textSecondary, empty);
            text->setAlignment(Qt::AlignHCenter);
            text->setWordWrap(true);
            stack->addWidget(text);
            stack->addSpacing(14);
            auto* tiles = new QHBoxLayout;
            tiles->setSpacing(7);
            tiles->addStretch(1);
            for (const auto& kind : emptyTiles()) tiles->addWidget(new CallAppTile(kind, 26, empty));
            auto* more = label(l10n::tr("and more"), Theme::scaledFont(11, QFont::Normal), &Theme::textTertiary, empty);
            more->setContentsMargins(3, 0, 0, 0);
            tiles->addWidget(more);
            tiles->addStretch(1);
            stack->addLayout(tiles);
            column->addWidget(empty);
            break;
        }
        case Body::nothing:
            break;
    }
    // A child created under a parent already on screen starts hidden, so it is shown explicitly.
    // During construction this has no visible effect yet.
    content_->show();
    // The new content may differ in height, so the surrounding layout is told to ask for the size
    // again.
    updateGeometry();
}

}  // namespace corvane
