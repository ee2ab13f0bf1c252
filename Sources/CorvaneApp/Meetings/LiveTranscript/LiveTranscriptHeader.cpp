/*
 * Builds the bar at the top of the live panel and the card on which a voice is named. The header's
 * widgets are made once in its constructor, which ends in setHeader; later changes go through
 * setHeader too, so it must be able to run again and again on the same widgets. The uncut title is
 * kept apart from the label, and showTitle cuts it anew on each fill and each resize. The three
 * mouse handlers share the remembered press position to turn a drag into a window move. The naming
 * card holds the rename form and paints the background behind it.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHeader.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLabels.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"
#include "CorvaneApp/Meetings/Naming/CallVoiceRename.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The stage dot: violet while notes are taken, grey afterwards.
class HeaderStageDot final : public QWidget {
public:
    explicit HeaderStageDot(QWidget* parent) : QWidget(parent) {
        setFixedSize(8, 8);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setLive(bool live) {
        // Setting the same state again asks for no repaint; setHeader passes the state on every
        // call.
        if (live_ == live) return;
        live_ = live;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(live_ ? Theme::assistant() : LiveLook::over());
        painter.drawEllipse(QRectF(0, 0, 8, 8));
    }

private:
    bool live_ = false;
};

}  // namespace

LiveTranscriptHeader::LiveTranscriptHeader(const MeetingRecord& record, CallLive::Stage stage, bool escapes,
                                           LiveTranscriptActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    // Inside this class `height` is the constant 48 of the header file, which hides
    // QWidget::height().
    setFixedHeight(height);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(9);
    // The lambda reads actions_ when the click comes, so the actions that setHeader swaps in later
    // reach this button without a call to setAction. The open button below works the same way.
    close_ = new LiveTranscriptClose(
        escapes, [this] { actions_.callClose(); }, this);
    row->addWidget(close_);
    dot_ = new HeaderStageDot(this);
    row->addWidget(dot_);
    title_ = LiveLabels::make(this, 13, QFont::DemiBold, Theme::textPrimary(ColorScheme::dark));
    // With Ignored the title's own text width does not count in the layout: the label takes the
    // room left over, and a long title cannot widen the bar.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(20);
    row->addWidget(title_, 1);
    time_ = LiveLabels::make(this, 12, QFont::Normal, LiveLook::faint());
    time_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(time_);
    row->addSpacing(4);
    open_ = new LiveTranscriptIconButton(
        "arrow.up.right.square", "Open in Calls", [this] { actions_.callOpen(CallsPageTab::transcript); }, this);
    row->addWidget(open_);
    // This comes last because setHeader uses close_, dot_, title_ and time_. The parameter is by
    // value, so actions_ is copied first and the copy is then moved back into the member.
    setHeader(record, std::move(stage), escapes, actions_, Date::now());
}

void LiveTranscriptHeader::setHeader(const MeetingRecord& record, CallLive::Stage stage, bool escapes,
                                     LiveTranscriptActions actions, Date now, bool notesStopped) {
    actions_ = std::move(actions);
    close_->setEscapes(escapes);
    live_ = stage.isLive();
    // dot_ is declared as a plain QWidget because HeaderStageDot exists only in this source file.
    // The cast holds as long as the constructor puts a HeaderStageDot there.
    static_cast<HeaderStageDot*>(dot_)->setLive(live_);
    fullTitle_ = qs(MeetingFiles::title(record, false));
    showTitle();
    // A stop by hand ends the notes, not the call: the header must not say the call is over.
    const std::string over = notesStopped ? l10n::tr("Notes stopped") : l10n::tr("Ended");
    // While the stage is live the running time wins, and notesStopped changes nothing here.
    LiveLabels::set(time_, live_ ? CallLive::soFar(record, now) : over);
}

// Cuts from fullTitle_ and not from the label's present text, so a wider bar brings back words
// that were cut before. Widths under 20 are measured as 20, the same as the label's minimum width.
void LiveTranscriptHeader::showTitle() {
    // Cut at the end with an ellipsis; the whole title is the tooltip.
    const QString shown = title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, std::max(20, title_->width()));
    if (title_->text() != shown) title_->setText(shown);
    title_->setToolTip(fullTitle_);
    title_->setAccessibleName(fullTitle_);
}

void LiveTranscriptHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showTitle();
}

// The whole title, even while the label shows it cut.
QString LiveTranscriptHeader::titleText() const { return fullTitle_; }
QString LiveTranscriptHeader::timeText() const { return time_->text(); }

void LiveTranscriptHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor hairline(255, 255, 255);
    hairline.setAlphaF(0.06f);
    // One point high along the bottom edge: with a height of 48 it fills the row at y = 47.
    painter.fillRect(QRect(0, height - 1, width(), 1), hairline);
}

void LiveTranscriptHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Accepting the left press keeps the following moves and the release coming to this
        // widget. Other buttons go to the base class, which lets them pass to the parent.
        pressedAt_ = event->position().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LiveTranscriptHeader::mouseMoveEvent(QMouseEvent* event) {
    // Without a window-manager frame the bar is the panel's handle: a press that moves past the
    // drag distance moves the window.
    if (pressedAt_ &&
        (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // The press is forgotten before the move starts, so one press starts one window move at
        // most. The length is the sum of both axes: with a drag distance of 10, a move of 6 right
        // and 4 down is enough.
        pressedAt_.reset();
        if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void LiveTranscriptHeader::mouseReleaseEvent(QMouseEvent* event) {
    pressedAt_.reset();
    QWidget::mouseReleaseEvent(event);
}

LiveTranscriptNaming::LiveTranscriptNaming(MeetingRecord record, int64_t voice, std::function<void()> close,
                                           std::function<void(const std::vector<MeetingVoiceName>&)> save,
                                           QWidget* parent)
    : QWidget(parent), voice_(voice) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The form owns Escape (its Cancel) and Return (its Save) and focuses its field once shown.
    form_ = new CallVoiceRename(std::move(record), voice, std::nullopt, std::move(close), std::move(save), this);
    column->addWidget(form_);
}

QLineEdit* LiveTranscriptNaming::field() const { return form_->field()->textBox(); }

// The card is painted here, beneath the form, which is a child widget and draws over it.
void LiveTranscriptNaming::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    LiveLook::paintCard(painter, QRectF(rect()));
}

}  // namespace corvane

#include "moc_LiveTranscriptHeader.cpp"
