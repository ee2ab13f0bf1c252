/*
 * Builds the dialog that edits the tidy-up instructions and keeps it in step with the dictation
 * model. Typing goes from the editor to the model at once, and sync() brings changes from the
 * model back to the editor. Both directions compare the texts first, which stops them from setting
 * each other off in a loop. Closing therefore has nothing to save: it only calls onDone_ and ends
 * the dialog.
 */
#include "CorvaneApp/Settings/Pages/Voice/CleanupInstructionsSheet.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Pages/Voice/VoicePageModels.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The editor's frame: a 6-radius rounded border, 1 wide inside its edge.
class EditorFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset keeps the whole 1-wide line inside the widget. At 380 wide the
    // rectangle runs from 0.5 to 379.5, and the pen, centred on it, covers 0 to 1 and 379 to 380.
    // Without the inset half of the line would be cut off.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::rowStroke(), 1));
        painter.setBrush(Theme::rowFill());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

}  // namespace

CleanupInstructionsSheet::CleanupInstructionsSheet(VoicePageModels& dictation, std::function<void()> onDone,
                                                   QWidget* parent)
    : QDialog(parent), dictation_(dictation), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("CleanupInstructionsSheet"));
    setWindowTitle(qs(l10n::tr("How to tidy up what you said")));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // The dialog always takes the layout's own size and cannot be resized by hand. The 380-wide
    // parts and the two margins of 20 make it at least 420 wide.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* title =
        new LookText(qs(l10n::tr("How to tidy up what you said")), 13, QFont::DemiBold, Theme::textPrimary(), this);
    column->addWidget(title);
    auto* lead = new LookText(qs(l10n::tr("Run on this computer, on the transcript, before it reaches your document.")),
                              12, QFont::Normal, Theme::textSecondary(), this);
    column->addWidget(lead);

    auto* frame = new EditorFrame(this);
    frame->setFixedSize(380, 220);
    auto* inside = new QVBoxLayout(frame);
    // Leaves the editor 372 by 212 within the frame, clear of the rounded border.
    inside->setContentsMargins(4, 4, 4, 4);
    editor_ = new QPlainTextEdit(frame);
    editor_->setFrameShape(QFrame::NoFrame);
    QFont mono = Theme::scaledFont(12);
    mono.setFamily(QStringLiteral("monospace"));
    // Lets Qt fall back to another fixed-pitch font when there is no family of that name.
    mono.setStyleHint(QFont::Monospace);
    editor_->setFont(mono);
    QPalette palette = editor_->palette();
    // The frame paints the background, so the editor's base is transparent here and its viewport
    // does not fill itself below.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::textPrimary());
    editor_->setPalette(palette);
    editor_->viewport()->setAutoFillBackground(false);
    // Tab moves on to the buttons instead of typing a tab, so the keyboard can leave the editor.
    editor_->setTabChangesFocus(true);
    // Lines wrap at the editor's width; the one scroll bar takes the page's dark colours.
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette bar = editor_->verticalScrollBar()->palette();
    bar.setColor(QPalette::Window, Theme::rowFill());
    bar.setColor(QPalette::Base, Theme::rowFill());
    bar.setColor(QPalette::Button, Theme::chipFill());
    bar.setColor(QPalette::Light, Theme::chipFill());
    bar.setColor(QPalette::Dark, Theme::rowStroke());
    bar.setColor(QPalette::ButtonText, Theme::textSecondary());
    editor_->verticalScrollBar()->setPalette(bar);
    editor_->setAccessibleName(qs(l10n::tr("Tidy-up instructions")));
    // Done before textChanged is connected, so filling the editor stores nothing.
    editor_->setPlainText(qs(dictation_.state().cleanupInstructions));
    inside->addWidget(editor_);
    column->addWidget(frame);

    auto* note = new LookText(
        qs(l10n::tr("Editing this changes what cleaning means. It does not change the check that stops the model "
                    "answering you — text that grew, or that is built from words you didn't say, is thrown away in "
                    "favour of the raw transcript either way.")),
        12, QFont::Normal, Theme::textSecondary(), this);
    // Wrapped text has a definite height only at a known width, and the fixed-size layout needs
    // that height.
    note->setWordWrap(true);
    note->setFixedWidth(380);
    column->addWidget(note);

    auto* buttons = new QWidget(this);
    buttons->setFixedWidth(380);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    backToDefault_ = new LookButton(qs(l10n::tr("Back to default")), {}, buttons);
    backToDefault_->setAccessibleName(backToDefault_->text());
    done_ = new LookButton(qs(l10n::tr("Done")), {true, false, false}, buttons);
    done_->setAccessibleName(done_->text());
    line->addWidget(backToDefault_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(done_, 0, Qt::AlignVCenter);
    column->addWidget(buttons);

    // Runs on each edit and also when sync() replaces the text. In the second case the model
    // already holds the same text, so the comparison skips the store and only the button is
    // updated.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = editor_->toPlainText().toStdString();
        if (text != dictation_.state().cleanupInstructions) dictation_.setCleanupInstructions(text);
        backToDefault_->setEnabled(!VoicePageRules::isDefaultInstructions(text));
    });
    // Goes through the model first. sync() then puts the default into the editor, whose
    // textChanged finds the two equal and does not store it again.
    connect(backToDefault_, &QAbstractButton::clicked, this, [this] {
        dictation_.setCleanupInstructions(std::string(TranscriptCleanup::defaultInstructions()));
        sync();
    });
    // accept() does not emit rejected, so onDone_ runs once here and is not called again by the
    // handler for Escape.
    auto finish = [this] {
        if (onDone_) onDone_();
        accept();
    };
    connect(done_, &QAbstractButton::clicked, this, finish);
    // Return types a line break in the editor; the default action takes Ctrl with it.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // One shortcut for the main Return key and one for the keypad's Enter. The window context
        // makes them work while the editor has the keyboard.
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, finish);
    }
    // Escape (the dialog's reject) keeps the text, as every close does.
    connect(this, &QDialog::rejected, this, [this] {
        if (onDone_) onDone_();
    });
    // The handler above runs only on a change, so the button's first state is set by hand.
    backToDefault_->setEnabled(!VoicePageRules::isDefaultInstructions(dictation_.state().cleanupInstructions));
}

// Leaves an equal text alone, because setPlainText() would move the cursor to the start and drop
// the undo history. DictationPane calls this on each of its rebuilds, also while the person is
// typing here.
void CleanupInstructionsSheet::sync() {
    const std::string text = dictation_.state().cleanupInstructions;
    if (editor_->toPlainText().toStdString() != text) editor_->setPlainText(qs(text));
    backToDefault_->setEnabled(!VoicePageRules::isDefaultInstructions(text));
}

void CleanupInstructionsSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::ground());
}

}  // namespace corvane

#include "moc_CleanupInstructionsSheet.cpp"
