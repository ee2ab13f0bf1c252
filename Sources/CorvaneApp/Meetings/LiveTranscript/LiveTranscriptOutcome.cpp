/*
 * Turns the stage of a call into a card with an icon, a title, a detail line and buttons. parts()
 * works out plain values from the stage, and rebuild() makes widgets of them. The title and detail
 * labels live as long as the card, while the icon and the button row are replaced at each rebuild.
 * setOutcome() is the way in, also for the constructor, and rebuilds only when the stage or
 * hasWords has changed. Clicks leave through actions_.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptOutcome.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "CallNotes/CallNotesPanel.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLabels.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/NotesBreathingDot.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// A symbol of the card, drawn at a fixed size whatever the text scale.
class OutcomeSymbol final : public QWidget {
public:
    // The name is kept as a bare pointer, so it must outlive the widget; the callers here pass
    // string literals.
    OutcomeSymbol(const char* name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), name_(name), size_(size), colour_(std::move(colour)) {
        // One point of margin on each side: a size of 12 gives a widget of 14 by 14 with the
        // symbol drawn from 1 to 13.
        setFixedSize(int(size + 2), int(size + 2));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, name_, QRectF(1, 1, size_, size_), colour_);
    }

private:
    const char* name_;
    double size_;
    QColor colour_;
};

using Button = LiveTranscriptOutcome::Button;

// The prominent button comes first, and rebuild() keeps this order in the row.
std::vector<Button> openAndClose(const char* open, Button::Does does) {
    return {Button{open, true, does}, Button{"Close", false, Button::Does::close}};
}

}  // namespace

// A stage that matches no branch, such as Listening, gives empty parts: no icon, an empty title,
// no detail and no buttons.
LiveTranscriptOutcome::Parts LiveTranscriptOutcome::parts(const CallLive::Stage& stage, bool hasWords) {
    Parts parts;
    const auto close = Button{"Close", false, Button::Does::close};
    if (std::holds_alternative<CallLive::Stage::Writing>(stage.value)) {
        parts.icon = Icon::breathing;
        parts.title = l10n::tr("Writing your notes…");
        parts.detail = l10n::tr("They'll be ready in a moment.");
        // A model that is slow or hung would hold this card for minutes: Stop keeps the
        // transcript and leaves the notes not written, to be tried again.
        parts.buttons = {Button{"Stop", false, Button::Does::stopWriting}};
    } else if (const auto* ready = std::get_if<CallLive::Stage::Ready>(&stage.value)) {
        parts.icon = Icon::checkmark;
        parts.title = l10n::tr("Your notes are ready");
        parts.detail = CallLive::readyDetail(ready->todos);
        parts.buttons = openAndClose("Open notes", Button::Does::openNotes);
    } else if (std::holds_alternative<CallLive::Stage::Later>(stage.value)) {
        parts.icon = Icon::clock;
        parts.title = l10n::tr("Call saved");
        parts.detail = l10n::tr("Its notes will be written online later.");
        parts.buttons = openAndClose("Open notes", Button::Does::openNotes);
    } else if (std::holds_alternative<CallLive::Stage::TooLittleSaid>(stage.value)) {
        // This stage and TooShort set no icon, so the title begins at the left edge of the card.
        parts.title = CallNotesPanel::tooLittleSaid();
        parts.detail = l10n::tr("The transcript is kept in Calls.");
        parts.buttons = openAndClose("Open in Calls", Button::Does::openTranscript);
    } else if (std::holds_alternative<CallLive::Stage::TooShort>(stage.value)) {
        parts.title = l10n::tr("Too short to keep");
        parts.detail = l10n::tr("A call this short isn't saved, unless it comes back.");
        parts.buttons = {close};
    } else if (const auto* failed = std::get_if<CallLive::Stage::Failed>(&stage.value)) {
        parts.icon = Icon::warning;
        parts.title = l10n::tr("The notes stopped");
        parts.detail = failed->message;
        // The one place where hasWords counts: after a failure there is a transcript to open only
        // if something was said, otherwise the card can just be closed.
        parts.buttons = hasWords ? openAndClose("Open in Calls", Button::Does::openTranscript) : std::vector{close};
    }
    return parts;
}

// Both labels must exist before setOutcome() is called, since the rebuild it starts writes into
// them.
LiveTranscriptOutcome::LiveTranscriptOutcome(CallLive::Stage stage, bool hasWords, LiveTranscriptActions actions,
                                             QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    top_ = new QHBoxLayout;
    top_->setSpacing(8);
    title_ = LiveLabels::make(this, 13.5, QFont::DemiBold, Theme::textPrimary(ColorScheme::dark), true);
    top_->addWidget(title_, 1);
    column->addLayout(top_);
    detail_ = LiveLabels::make(this, 12.5, QFont::Normal, LiveLook::cardText(), true);
    column->addWidget(detail_);
    setOutcome(std::move(stage), hasWords, std::move(actions));
}

void LiveTranscriptOutcome::setOutcome(CallLive::Stage stage, bool hasWords, LiveTranscriptActions actions) {
    // Taken over even when nothing else has changed: the buttons capture this and read actions_ at
    // the click, so the ones already on show use the new actions without a rebuild.
    actions_ = std::move(actions);
    // built_ forces the first build. A new card asked to show Writing without words equals the
    // defaults of stage_ and hasWords_, and would stay blank on the comparison alone. The
    // comparison has to come before stage_ is overwritten.
    const bool same = built_ && stage == stage_ && hasWords == hasWords_;
    stage_ = std::move(stage);
    hasWords_ = hasWords;
    if (!same) rebuild();
}

void LiveTranscriptOutcome::rebuild() {
    built_ = true;
    parts_ = parts(stage_, hasWords_);
    // Deleting the widget also takes it out of top_. The pointer is cleared because Icon::none
    // makes no new one, and the check after the switch depends on that.
    delete icon_;
    icon_ = nullptr;
    switch (parts_.icon) {
        case Icon::none:
            break;
        case Icon::breathing: {
            // The holder gives the dot a fixed box in the row, 14 wide like the checkmark's 12 +
            // 2, with the dot placed 3 in from its corner.
            auto* holder = new QWidget(this);
            holder->setFixedSize(14, 14);
            auto* dot = new NotesBreathingDot(8, holder);
            dot->move(3, 3);
            icon_ = holder;
            break;
        }
        case Icon::checkmark:
            icon_ = new OutcomeSymbol("checkmark", 12, Theme::done(), this);
            break;
        case Icon::clock:
            icon_ = new OutcomeSymbol("clock", 11, Theme::textTertiary(ColorScheme::dark), this);
            break;
        case Icon::warning:
            icon_ = new OutcomeSymbol("exclamationmark.triangle.fill", 11, Theme::needs(), this);
            break;
    }
    if (icon_) {
        // Position 0 keeps the icon ahead of the title, which was added to this row once, in the
        // constructor.
        top_->insertWidget(0, icon_, 0, Qt::AlignVCenter);
        icon_->show();
    }
    LiveLabels::set(title_, parts_.title);
    // A hidden label takes no room in the column, so a card without a detail closes up.
    detail_->setVisible(parts_.detail.has_value());
    LiveLabels::set(detail_, parts_.detail.value_or(""));

    if (buttonRow_) {
        // Later: a click on one of its buttons may be what led here.
        buttonRow_->hide();
        buttonRow_->deleteLater();
    }
    // Cleared at once although the old row lives on until the event loop deletes it, so buttons()
    // looks only in the new row.
    buttonRow_ = nullptr;
    if (!parts_.buttons.empty()) {
        buttonRow_ = new QWidget(this);
        auto* row = new QHBoxLayout(buttonRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (const Button& button : parts_.buttons) {
            std::function<void()> action;
            switch (button.does) {
                case Button::Does::openNotes:
                    action = [this] { actions_.callOpen(CallsPageTab::notes); };
                    break;
                case Button::Does::openTranscript:
                    action = [this] { actions_.callOpen(CallsPageTab::transcript); };
                    break;
                case Button::Does::close:
                    action = [this] { actions_.callClose(); };
                    break;
                case Button::Does::stopWriting:
                    action = [this] { actions_.callStopWriting(); };
                    break;
            }
            auto* shown = new LiveCardButton(button.title, button.prominent, std::move(action), buttonRow_);
            // Stopping is the one choice whose effect needs explaining, so the same sentence
            // serves as tooltip and as description for screen readers.
            if (button.does == Button::Does::stopWriting) {
                const QString says = qs(l10n::tr("Stops writing the notes; the transcript is kept"));
                shown->setToolTip(says);
                shown->setAccessibleDescription(says);
            }
            row->addWidget(shown);
        }
        // A lone button is followed by a stretch that can take up the spare width of the row.
        if (parts_.buttons.size() == 1) row->addStretch(1);
        // The old row may still be in this column for a moment, but being hidden it takes no space
        // beside the new one.
        layout()->addWidget(buttonRow_);
        buttonRow_->show();
    }
    setAccessibleName(qs(parts_.title));
}

// Empty when the stage has no buttons. The pointers hold only until the next rebuild, which gives
// the row up for deletion, so they should not be kept.
std::vector<LiveCardButton*> LiveTranscriptOutcome::buttons() const {
    std::vector<LiveCardButton*> found;
    if (!buttonRow_) return found;
    for (auto* button : buttonRow_->findChildren<LiveCardButton*>(Qt::FindDirectChildrenOnly)) found.push_back(button);
    return found;
}

void LiveTranscriptOutcome::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    LiveLook::paintCard(painter, QRectF(rect()));
}

}  // namespace corvane

#include "moc_LiveTranscriptOutcome.cpp"
