/*
 * Wraps a frameless line edit in a painted rounded box, with a glyph before it and a clear button
 * after it. The line edit holds the text and the focus; the box only reads them, so nothing here
 * can fall out of step with the editor. An event filter on the editor sees its focus changes and
 * keys before the editor does. Changes made by the person leave through textEdited, while the
 * clear button's visibility follows every change, whoever made it.
 */
#include "IslandKit/Views/SearchField.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The clear button of the field: a filled circle with a cross cut out.
class ClearButton final : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // A click must not take the focus from the editor, so the person can type on after
        // clearing.
        setFocusPolicy(Qt::NoFocus);
        // The button has no text of its own, so this is the name a screen reader gets.
        setAccessibleName(qs(l10n::tr("Clear search")));
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, "xmark.circle.fill", QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), Theme::textTertiary());
    }
};

// The magnifying glass in front of the text.
class SearchGlyph final : public QWidget {
public:
    explicit SearchGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, "magnifyingglass", QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::textTertiary());
    }
};

}  // namespace

SearchField::SearchField(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(7);
    row->addWidget(new SearchGlyph(this), 0, Qt::AlignVCenter);
    editor_ = new QLineEdit(this);
    editor_->setFrame(false);
    editor_->setFont(Theme::scaledFont(12, QFont::Normal));
    QPalette palette = editor_->palette();
    // Lets the rounded fill painted by the field show through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::textPrimary());
    palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    editor_->setPalette(palette);
    editor_->installEventFilter(this);
    row->addWidget(editor_, 1);
    clear_ = new ClearButton(this);
    clear_->hide();
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    // textChanged also fires for setText, so the clear button appears for text set by the program
    // too.
    connect(editor_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        update();
    });
    // QLineEdit sends textEdited for the person's edits but not for setText or clear, which is why
    // the clear button and Escape emit it themselves.
    connect(editor_, &QLineEdit::textEdited, this, &SearchField::textEdited);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        editor_->clear();
        emit textEdited(QString());
    });
}

void SearchField::setHint(const QString& hint) {
    editor_->setPlaceholderText(hint);
    editor_->setAccessibleName(hint);
}

QString SearchField::hint() const { return editor_->placeholderText(); }

void SearchField::setText(const QString& text) {
    // Setting equal text again would still move the cursor to the end and drop the undo history,
    // so an owner that echoes each edit back does not disturb the typing.
    if (editor_->text() != text) editor_->setText(text);
}

QString SearchField::text() const { return editor_->text(); }

void SearchField::takeFocus() { editor_->setFocus(Qt::OtherFocusReason); }

bool SearchField::isFocused() const { return editor_->hasFocus(); }

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        // The outline follows the focus.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Read before clearing, so that Escape in an empty field gives the focus up without
            // reporting an edit.
            bool hadText = !editor_->text().isEmpty();
            editor_->clear();
            editor_->clearFocus();
            if (hadText) emit textEdited(QString());
            // Escape ends here: neither the editor nor a parent widget gets this key press.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The key is not consumed, so the editor still handles it after the signal, and Return
            // still raises its returnPressed.
            if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) emit stepsOut();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1-pixel outline falls on whole pixels: in a field 100 wide it is
    // centred on 0.5 and 99.5 and covers 0 to 1 and 99 to 100.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(editor_->hasFocus() ? Theme::selectedStroke() : Theme::rowStroke(), 1));
    painter.setBrush(Theme::rowFill());
    painter.drawRoundedRect(box, 9, 9);
}

}  // namespace corvane

#include "moc_SearchField.cpp"
