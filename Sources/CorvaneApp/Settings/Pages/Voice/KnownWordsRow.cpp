#include "CorvaneApp/Settings/Pages/Voice/KnownWordsRow.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "CallNotes/MeetingKnownWords.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ChipFlow.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// Where the person's words are kept; the call notes read and add to the same list.
constexpr std::string_view kKnownWordsKey = "meetings.knownWords";

std::vector<std::string> storedWords(const DefaultsStore* defaults) {
    std::vector<std::string> words;
    if (!defaults) return words;
    const auto value = defaults->value(kKnownWordsKey);
    if (!value || !value->is_array()) return words;
    for (const auto& entry : *value)
        if (entry.is_string()) words.push_back(entry.get<std::string>());
    return words;
}

// The small "xmark" that removes one word. Too small for a ring of its own: while the keyboard is
// on it, its chip draws the ring around the whole word.
class WordRemoveButton final : public QAbstractButton {
public:
    explicit WordRemoveButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(10, 10);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, "xmark", QRectF(1, 1, 8, 8), Theme::textSecondary());
    }
    void focusInEvent(QFocusEvent* event) override {
        QAbstractButton::focusInEvent(event);
        parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QAbstractButton::focusOutEvent(event);
        parentWidget()->update();
    }
    // Return and Enter remove the word as Space does, like every other button of the page.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

// One word as a capsule on the chip colour, with its remove button 4 after it.
class WordChip final : public QWidget {
public:
    WordChip(const std::string& word, QWidget* parent) : QWidget(parent) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 3, 8, 3);
        line->setSpacing(4);
        auto* label = new LookText(qs(word), 11.5, QFont::Normal, Theme::textPrimary(), this);
        label->setWordWrap(false);
        line->addWidget(label, 0, Qt::AlignVCenter);
        remove = new WordRemoveButton(this);
        remove->setAccessibleName(qs(l10n::tr("Remove %@", {word})));
        Clickable::attach(remove);
        line->addWidget(remove, 0, Qt::AlignVCenter);
        setAccessibleName(qs(word));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    WordRemoveButton* remove;
    // Whether the keyboard ring shows around the chip now.
    bool ringed() const { return LookFocus::showsRing(remove); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::chipFill());
        const QRectF box = QRectF(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (!ringed()) return;
        // The page's ring: 2 points in the desktop's highlight colour.
        QColor ring = palette().color(QPalette::Active, QPalette::Highlight);
        if (ring.lightnessF() < 0.45) ring = ring.lighter(150);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        const QRectF inside = box.adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);
    }
};

// The field's capsule: the control fill, its border brighter while the field has the keyboard.
class FieldCapsule final : public QWidget {
public:
    FieldCapsule(QLineEdit*& field, QWidget* parent) : QWidget(parent) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 2, 8, 2);
        line->setSpacing(6);
        field = new QLineEdit(this);
        field_ = field;
        field->setFrame(false);
        field->setFont(Theme::scaledFont(11.5));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
        field->setPalette(palette);
        field->setAccessibleName(qs(l10n::tr("Add a word")));
        line->addWidget(field, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Theme::rowFill());
        painter.setPen(QPen(field_->hasFocus() ? Theme::selectedStroke() : Theme::rowStroke(), 1));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QLineEdit* field_ = nullptr;
};

}  // namespace

KnownWordsRow::KnownWordsRow(DefaultsStore* defaults, std::optional<std::vector<std::string>> words, QWidget* parent)
    : LookRowBox(parent), defaults_(defaults), saves_(!words.has_value()) {
    words_ = words ? std::move(*words) : storedWords(defaults_);
    setAccessibleName(qs(l10n::tr("Words to know")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(new LookText(qs(l10n::tr("Words to know")), 12, QFont::Normal, Theme::textPrimary(), this));
    auto* subtitle =
        new LookText(qs(l10n::tr("Names and words your meetings use. Transcripts and notes spell them your way")), 11,
                     QFont::Normal, Theme::textSecondary(), this);
    subtitle->setWrapping();
    heading->addWidget(subtitle);
    column->addLayout(heading);

    chips_ = new QWidget(this);
    new ChipFlow(6, 6, chips_);
    column->addWidget(chips_);

    fieldBox_ = new FieldCapsule(field_, nullptr);
    auto* fieldLine = static_cast<QHBoxLayout*>(fieldBox_->layout());
    add_ = new LookButton(qs(l10n::tr("Add")), {}, fieldBox_);
    add_->setAccessibleName(qs(l10n::tr("Add")));
    fieldLine->addWidget(add_, 0, Qt::AlignVCenter);
    add_->setVisible(false);
    connect(add_, &QAbstractButton::clicked, this, &KnownWordsRow::add);
    connect(field_, &QLineEdit::returnPressed, this, &KnownWordsRow::add);
    connect(field_, &QLineEdit::textChanged, this, &KnownWordsRow::draftChanged);
    field_->installEventFilter(this);
    rebuildChips();
}

bool KnownWordsRow::ringsWord(size_t index) const {
    size_t at = 0;
    for (QObject* child : chips_->children())
        if (auto* chip = dynamic_cast<WordChip*>(child))
            if (at++ == index) return chip->ringed();
    return false;
}

std::vector<QAbstractButton*> KnownWordsRow::removeButtons() const {
    std::vector<QAbstractButton*> buttons;
    for (QObject* child : chips_->children())
        if (auto* chip = dynamic_cast<WordChip*>(child)) buttons.push_back(chip->remove);
    return buttons;
}

void KnownWordsRow::add() {
    save(MeetingKnownWords::adding(field_->text().toStdString(), words_));
    // Emptied whether or not anything was added; the keyboard stays in the field.
    field_->clear();
}

void KnownWordsRow::remove(const std::string& word) { save(MeetingKnownWords::removing(word, words_)); }

void KnownWordsRow::save(std::vector<std::string> words) {
    if (words == words_) return;
    words_ = std::move(words);
    if (saves_ && defaults_) defaults_->set(kKnownWordsKey, nlohmann::json(words_));
    rebuildChips();
}

void KnownWordsRow::rebuildChips() {
    auto* flow = static_cast<ChipFlow*>(chips_->layout());
    const bool fieldHadFocus = field_->hasFocus();
    // A word removed from the keyboard hands the focus to the word that takes its place, or to
    // the field after the last one, so the person stays in the row.
    std::optional<size_t> removing;
    const auto before = removeButtons();
    for (size_t index = 0; index < before.size(); ++index)
        if (before[index]->hasFocus()) removing = index;
    // The field stays; the chips before it are made anew.
    flow->removeWidget(fieldBox_);
    fieldBox_->setParent(nullptr);
    std::vector<WordChip*> old;
    for (QObject* child : chips_->children())
        if (auto* chip = dynamic_cast<WordChip*>(child)) old.push_back(chip);
    // Out of the row at once (a press of its own button may still be under way, so it goes
    // later): the new chips are the row's only ones.
    for (WordChip* chip : old) {
        flow->removeWidget(chip);
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    for (const std::string& word : words_) {
        auto* chip = new WordChip(word, chips_);
        connect(chip->remove, &QAbstractButton::clicked, this, [this, word] { remove(word); });
        flow->addWidget(chip);
        // Shown now rather than when the layout gets to it, so the focus can go to it.
        chip->show();
    }
    const QString placeholder =
        words_.empty() ? qs(l10n::tr("Add a name or word, like a product")) : qs(l10n::tr("Add a word"));
    field_->setPlaceholderText(placeholder);
    // 210 wide for the first word, 110 after; wider only where the placeholder would be cut (a
    // wider face, a larger text scale, another language).
    const int room = QFontMetrics(field_->font()).horizontalAdvance(placeholder) + 12;
    field_->setFixedWidth(std::max(words_.empty() ? 210 : 110, room));
    fieldBox_->setParent(chips_);
    flow->addWidget(fieldBox_);
    fieldBox_->show();
    if (fieldHadFocus) field_->setFocus(Qt::OtherFocusReason);
    if (removing) {
        const auto after = removeButtons();
        if (*removing < after.size())
            after[*removing]->setFocus(Qt::TabFocusReason);
        else
            field_->setFocus(Qt::TabFocusReason);
    }
    chips_->updateGeometry();
}

void KnownWordsRow::draftChanged() {
    const bool something = !text::trimmedSpaces(field_->text().toStdString()).empty();
    if (add_->isVisibleTo(fieldBox_) != something) {
        add_->setVisible(something);
        fieldBox_->adjustSize();
        chips_->updateGeometry();
    }
}

bool KnownWordsRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            field_->clear();
            field_->clearFocus();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) fieldBox_->update();
    }
    return LookRowBox::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_KnownWordsRow.cpp"
