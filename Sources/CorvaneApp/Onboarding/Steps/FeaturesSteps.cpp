/*
 * Draws the setup step that presents dictation, the speech model and the clipboard, as short rows
 * in the panel or as explanatory cards in the window. FeaturesStep fills one column from the
 * services it was given and leaves out the dictation and speech model parts when their service is
 * null. Switches and menus write straight to the dictation service. When dictation or the
 * clipboard signals a change, rebuild() throws the contents away and reads the services again, so
 * controls hold no state of their own. Small helpers prepare marked-up text, key caps and the
 * language menu for both forms.
 */
#include "CorvaneApp/Onboarding/Steps/FeaturesSteps.hpp"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Onboarding/Steps/SpeechModelSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The sentences set a word apart with double asterisks; the rest is shown as written.
QString withBold(const std::string& text) {
    // Compiled once and reused. The lazy +? ends each match at the nearest closing pair: in "**a**
    // b **c**" it marks a and c separately, where a greedy match would run from the first pair to
    // the last.
    static const QRegularExpression marked(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    // Escaping comes first so that signs such as < in the sentence stay text, while the tags put
    // in afterwards work as markup. Asterisks pass through escaping unchanged, so the pattern
    // still finds them.
    return q(text).toHtmlEscaped().replace(marked, QStringLiteral("<b>\\1</b>"));
}
// Gives back finished markup with its own text escaped. It must be put into a sentence after
// withBold() has run, or its tags would be escaped and shown as letters.
QString medium(const std::string& text) {
    return QStringLiteral("<span style=\"font-weight:500\">") + q(text).toHtmlEscaped() + QStringLiteral("</span>");
}

// A wrapping paragraph with a few words set apart in weight.
QLabel* paragraph(const QString& html, QColor colour, QWidget* parent) {
    auto* label = new QLabel(html, parent);
    // Stated outright and not left to detection: an escaped sentence without any tag, such as one
    // with only "&amp;" in it, could be taken for plain text and show the entity.
    label->setTextFormat(Qt::RichText);
    // A screen reader reads the words, not the markup that weighs them.
    label->setAccessibleName(QTextDocumentFragment::fromHtml(html).toPlainText());
    label->setWordWrap(true);
    label->setFont(stepFont(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

std::string languageName(std::string_view) { return {}; }

}  // namespace

// The font must be set before the size is fixed, since sizeHint() measures the text in the
// widget's current font. The text never changes afterwards, so the size is worked out once.
Keycap::Keycap(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setFont(stepFont(10, QFont::Bold));
    setFixedSize(sizeHint());
    setAccessibleName(text);
}

QSize Keycap::sizeHint() const {
    // Fractions are rounded up before the margin is added, so the last letter is not cut off: an
    // advance of 21.3 becomes 22, plus 10 makes 32 wide.
    QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 10,
            static_cast<int>(std::ceil(metrics.height())) + 4};
}

void Keycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the one-pixel outline, which is drawn centred on its path,
    // falls inside the widget on whole pixels instead of being smeared or clipped at the edge.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The cast drops the fraction: 0.13 gives an alpha of 33 out of 255, and 0.09 for the fill
    // below gives 22. Both are thin whites that let the plate show through.
    painter.setPen(QPen(QColor(255, 255, 255, static_cast<int>(0.13 * 255)), 1));
    painter.setBrush(QColor(255, 255, 255, static_cast<int>(0.09 * 255)));
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(StepPalette::panel().secondary);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

namespace {

// The window's key cap: on the desktop's faint fill with a hairline.
class WindowKeycap final : public QWidget {
public:
    // Font first, then measure, then fix the size, as in Keycap, with slightly wider margins. It
    // sets no accessible name of its own because KeyRow speaks for the whole line.
    WindowKeycap(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setFont(stepFont(11, QFont::Medium));
        QFontMetricsF metrics(font());
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 12,
                     static_cast<int>(std::ceil(metrics.height())) + 5);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint and not stored, so the cap takes up a new desktop palette the next
        // time it is drawn.
        StepPalette colours = StepPalette::window(this);
        QColor fill = colours.primary;
        // The product is about 0.136. It replaces the alpha of the primary colour, so the fill is
        // a faint tint of the text colour.
        fill.setAlphaF(0.1f * 0.85f * 1.6f);
        painter.setPen(QPen(colours.tertiary, 0.5));
        painter.setBrush(fill);
        // A quarter pixel is half of the 0.5 pen, which keeps the whole hairline inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        painter.setPen(colours.primary);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

KeyRow::KeyRow(const SetupKeyRow& row, QWidget* parent) : QWidget(parent) {
    StepPalette colours = StepPalette::window(this);
    // One name for the row, so a screen reader can say the keys and their meaning as one phrase.
    setAccessibleName(q(row.accessibleName()));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    for (const std::string& key : row.keys) {
        // The range mark stands between keys and is not a key itself, so it is plain text without
        // a cap.
        if (key == SetupKeyRow::rangeMark) {
            line->addWidget(new StepText(q(key), stepFont(11), colours.tertiary, StepText::Lines::one, this));
        } else {
            line->addWidget(new WindowKeycap(q(key), this));
        }
    }
    auto* label = new StepText(q(row.label), stepFont(11.5), colours.secondary, StepText::Lines::one, this);
    // Keeps the one-line label from being squeezed below its full width when the row is tight.
    label->setMinimumWidth(label->sizeHint().width());
    line->addWidget(label);
    line->addStretch(1);
}

namespace {

// The language menus stand on the island's dark ground in both forms, whatever the desktop's palette
// says. The box is a solid colour: the style paints a button's colour without its transparency, so
// a see-through white came out as a white box under a dimmed white "Off". Dimmed, the box sinks and
// its text takes the secondary colour, which keeps it readable.
void darkenMenu(QComboBox* menu, const StepPalette& colours) {
    QPalette dark = menu->palette();
    const QColor raised(0x3a, 0x3a, 0x3e), sunk(0x26, 0x26, 0x29), field(0x28, 0x28, 0x28);
    dark.setColor(QPalette::Button, raised);
    dark.setColor(QPalette::Base, field);
    dark.setColor(QPalette::Window, field);
    for (const auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        dark.setColor(role, colours.primary);
    // Must come after the lines above: setColor() without a group writes the role for all groups,
    // the disabled one included, and would wipe out these dimmed colours if it ran later.
    dark.setColor(QPalette::Disabled, QPalette::Button, sunk);
    for (const auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        dark.setColor(QPalette::Disabled, role, colours.secondary);
    menu->setPalette(dark);
}

}  // namespace

void fillLanguageMenu(QComboBox* menu, const SetupLanguages& languages, SetupForm form, const std::string& chosen) {
    // Clearing and refilling move the current index, which would send out change signals for a
    // choice nobody made. The blocker holds them back until the function returns.
    QSignalBlocker quiet(menu);
    menu->clear();
    // Stays -1 when no item carries the chosen tag. The box then shows no selection, instead of
    // the first item, which Qt selects by itself when an empty box gets its first entry.
    int selected = -1;
    for (const SetupLanguages::Item& item : languages.menu(form)) {
        if (item.isDivider) {
            menu->insertSeparator(menu->count());
            continue;
        }
        // The count before adding is the index the item is about to get. Separators take up an
        // index too: after one item and one divider, a matching third entry is at 2.
        if (item.tag == chosen) selected = menu->count();
        // The tag travels as item data; the menus' handlers read it back from there, so the shown
        // title can be translated freely.
        menu->addItem(q(item.title), q(item.tag));
    }
    menu->setCurrentIndex(selected);
}

// Shows the dictation settings as they are at construction and does not listen for changes;
// FeaturesStep makes a new row when dictation changes. The dictation object is only pointed to and
// must outlive the row.
SecondLanguageRow::SecondLanguageRow(SetupDictation& dictation, QWidget* parent) : QWidget(parent) {
    StepPalette colours = StepPalette::window(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* caption =
        new StepText(q(l10n::tr("Also understand")), stepFont(12), colours.primary, StepText::Lines::one, this);
    caption->setMinimumWidth(caption->sizeHint().width());
    line->addWidget(caption);
    menu_ = new QComboBox(this);
    menu_->setFont(stepFont(11));
    menu_->setAccessibleName(q(l10n::tr("Also understand")));
    darkenMenu(menu_, colours);
    SetupLanguages languages = dictation.languages();
    fillLanguageMenu(menu_, languages, SetupForm::window, dictation.secondLanguage());
    // The second language can be changed only while dictation is on; the choice stays visible when
    // it is off.
    menu_->setEnabled(dictation.isEnabled());
    line->addWidget(menu_);
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(new StepText(q(languages.note(dictation.isEnabled(), dictation.secondLanguage())), stepFont(11.5),
                                   colours.secondary, StepText::Lines::wrap, this));
    SetupDictation* target = &dictation;
    // activated fires only when a person picks an entry, not when code sets the index, so filling
    // the menu never writes a language back.
    connect(menu_, &QComboBox::activated, this,
            [this, target](int index) { target->setSecondLanguage(menu_->itemData(index).toString().toStdString()); });
}

FeaturesStep::FeaturesStep(SetupForm form, const SetupStepServices& services, double textScale, QWidget* parent)
    : QWidget(parent), form_(form), services_(services), textScale_(textScale) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Only these two services are watched. The speech model row is handed its model directly, and
    // a change there does not redraw the step from here.
    if (services_.dictation) connect(services_.dictation, &SetupDictation::changed, this, &FeaturesStep::rebuild);
    if (services_.clipboard) connect(services_.clipboard, &SetupClipboard::changed, this, &FeaturesStep::rebuild);
    rebuild();
}

void FeaturesStep::rebuild() {
    clearLayout(column_);
    // The controls of the previous build go with the cleared column, so the pointers are reset.
    // Without a dictation service no new ones are made and both stay null.
    dictationSwitch_ = nullptr;
    languageMenu_ = nullptr;
    if (form_ == SetupForm::panel) {
        buildPanel();
    } else {
        buildWindow();
    }
    showRebuilt(this);
}

void FeaturesStep::buildPanel() {
    StepPalette colours = StepPalette::panel();
    column_->setSpacing(5);
    // Builds one plate for the panel: name with an optional key cap, one line of detail, and an
    // optional control at the right. It captures by reference and must not be kept beyond this
    // method.
    auto row = [&](const char* symbol, const std::string& name, std::optional<std::string> key,
                   const std::string& detail, QWidget* accessory) {
        auto [plate, line, texts] = stepPanelRow(colours, symbol, name, this);
        auto* title = new QHBoxLayout;
        title->setSpacing(5);
        auto* nameText = new StepText(q(name), stepFont(12 * textScale_, QFont::Medium), colours.primary,
                                      StepText::Lines::one, plate);
        // The name keeps its full width, so a narrow panel cannot cut it short in favour of the
        // key cap beside it.
        nameText->setMinimumWidth(nameText->sizeHint().width());
        title->addWidget(nameText);
        if (key) title->addWidget(new Keycap(q(*key), plate));
        title->addStretch(1);
        texts->addLayout(title);
        texts->addWidget(
            new StepText(q(detail), stepFont(10 * textScale_), colours.tertiary, StepText::Lines::one, plate));
        if (accessory) {
            // The control was made before its plate existed and had the step as its parent until
            // now. From here the plate owns it, and the two are deleted together.
            accessory->setParent(plate);
            line->addWidget(accessory, 0, Qt::AlignVCenter);
        }
        column_->addWidget(plate);
    };
    if (SetupDictation* dictation = services_.dictation) {
        bool on = dictation->isEnabled();
        dictationSwitch_ = new StepSwitch(StepSwitch::Size::mini, colours.done, this);
        dictationSwitch_->setAccessibleName(q(l10n::tr("Hold to talk")));
        dictationSwitch_->setChecked(on);
        // clicked comes from a press and not from setChecked(), so putting the switch in its
        // stored position during a rebuild does not set dictation again.
        connect(dictationSwitch_, &QAbstractButton::clicked, this,
                [dictation](bool value) { dictation->setEnabled(value); });
        row("mic", l10n::tr("Hold to talk"), dictation->holdKeyName(),
            on ? l10n::tr("On") : l10n::tr("Off \u2014 turning it on starts the model download"), dictationSwitch_);

        SetupLanguages languages = dictation->languages();
        languageMenu_ = new QComboBox(this);
        languageMenu_->setFont(stepFont(10));
        // Caps the menu so that a long language name cannot take the width the row's texts need.
        languageMenu_->setMaximumWidth(132);
        darkenMenu(languageMenu_, colours);
        languageMenu_->setAccessibleName(q(l10n::tr("Second language")));
        fillLanguageMenu(languageMenu_, languages, SetupForm::panel, dictation->secondLanguage());
        languageMenu_->setEnabled(on);
        // The handler holds this very menu and not the member, which rebuild() resets and points
        // at another one.
        QComboBox* menu = languageMenu_;
        connect(menu, &QComboBox::activated, this, [menu, dictation](int index) {
            dictation->setSecondLanguage(menu->itemData(index).toString().toStdString());
        });
        row("globe", l10n::tr("Second language"), std::nullopt,
            languages.detail(on, dictation->secondLanguage(), languageName), languageMenu_);
    }
    if (services_.speechModels) {
        auto [plate, line, texts] = stepPanelRow(colours, "waveform", l10n::tr("Speech model"), this);
        texts->addWidget(new StepText(q(l10n::tr("Speech model")), stepFont(12 * textScale_, QFont::Medium),
                                      colours.primary, StepText::Lines::one, plate));
        texts->addWidget(new SpeechModelSetupRow(*services_.speechModels, colours, textScale_, true, plate));
        column_->addWidget(plate);
    }
    // A missing clipboard service and a shortcut that is switched off both end up as no value, and
    // the row then shows no key cap and the "Hotkey off" text. The row itself is drawn in every
    // case.
    std::optional<std::string> shortcut = services_.clipboard ? services_.clipboard->shortcut() : std::nullopt;
    row("doc.on.clipboard", l10n::tr("Clipboard"), shortcut,
        shortcut ? l10n::tr("Opens the history from anywhere") : l10n::tr("Hotkey off \u2014 the tab still works"),
        nullptr);
}

// Uses fixed text sizes; the text scale applies to the panel only.
void FeaturesStep::buildWindow() {
    StepPalette colours = StepPalette::window(this);
    column_->setSpacing(12);
    // Makes a card with symbol, title and optional control, adds it to the column, and returns the
    // plate and the text column. Callers append their own lines to that column and use the plate
    // as the parent of what they add.
    auto card = [&](const char* symbol, const std::string& title, QWidget* accessory) {
        auto* plate = new StepPlate(10, colours.plate, std::nullopt, this);
        plate->setObjectName(q(title));
        auto* line = new QHBoxLayout(plate);
        line->setContentsMargins(13, 13, 13, 13);
        line->setSpacing(13);
        line->addWidget(new StepSymbol(symbol, 15, colours.accent, QSize(24, 24), plate), 0, Qt::AlignTop);
        auto* content = new QVBoxLayout;
        content->setSpacing(6);
        content->addWidget(
            new StepText(q(title), stepFont(13, QFont::Medium), colours.primary, StepText::Lines::wrap, plate));
        line->addLayout(content, 1);
        if (accessory) {
            line->addSpacing(8);
            accessory->setParent(plate);
            line->addWidget(accessory, 0, Qt::AlignTop);
        }
        column_->addWidget(plate);
        return std::make_pair(plate, content);
    };
    if (SetupDictation* dictation = services_.dictation) {
        dictationSwitch_ = new StepSwitch(StepSwitch::Size::regular, colours.accent, this);
        dictationSwitch_->setAccessibleName(q(l10n::tr("Dictate anywhere")));
        dictationSwitch_->setChecked(dictation->isEnabled());
        connect(dictationSwitch_, &QAbstractButton::clicked, this,
                [dictation](bool value) { dictation->setEnabled(value); });
        auto [plate, content] = card("mic", l10n::tr("Dictate anywhere"), dictationSwitch_);
        std::string key = dictation->holdKeyName();
        // The key's markup goes in last. The character \x01 holds its place while the sentence is
        // translated, escaped and given its bold tags; only then does replace() swap in the styled
        // key name. Passed in directly, the span tags would be escaped and shown as text.
        content->addWidget(paragraph(
            withBold(l10n::tr("Hold %@ anywhere, speak, let go \u2014 the words are typed at your cursor. Transcribed "
                              "**and** tidied up entirely on this computer, so nothing leaves it. Settings \u203a %@ "
                              "changes the key and picks the microphone.",
                              {"\x01", l10n::tr("Voice")}))
                .replace(QChar(1), medium(key)),
            colours.secondary, plate));
        content->addWidget(new KeyRow({{key}, l10n::tr("hold to talk, release to insert")}, plate));
        auto* languages = new SecondLanguageRow(*dictation, plate);
        // Borrowed from the row, which owns the menu, so that languageMenu_ points at the current
        // menu in either form.
        languageMenu_ = languages->menu();
        content->addWidget(languages);
    }
    if (services_.speechModels) {
        auto [plate, content] = card("waveform", l10n::tr("Speech model"), nullptr);
        content->addWidget(new SpeechModelSetupRow(*services_.speechModels, colours, 1.0, false, plate));
    }
    {
        // The braces give each card its own plate and content, so the names can be used again
        // below.
        auto [plate, content] = card("doc.on.clipboard", l10n::tr("Clipboard history"), nullptr);
        content->addWidget(new StepText(q(l10n::tr("Everything you copy, kept and searchable. Pin what you reuse.")),
                                        stepFont(12), colours.secondary, StepText::Lines::wrap, plate));
        std::optional<std::string> shortcut = services_.clipboard ? services_.clipboard->shortcut() : std::nullopt;
        // With a shortcut the card shows its keys; without one it says where to turn it on, in the
        // colour for things that need attention.
        if (shortcut) {
            content->addWidget(new KeyRow({{*shortcut}, l10n::tr("open it from anywhere")}, plate));
        } else {
            content->addWidget(new StepText(
                q(l10n::tr("The shortcut is off \u2014 turn it on in Settings \u203a %@.", {l10n::tr("Clipboard")})),
                stepFont(11.5), colours.needs, StepText::Lines::wrap, plate));
        }
        // These keys are listed whether or not the shortcut is on.
        for (const SetupKeyRow& row : SetupKeyRow::clipboardKeys()) content->addWidget(new KeyRow(row, plate));
    }
    {
        // Depends on no service, so this card is always drawn last. Its %@ is filled with the
        // translated name of the Agents page before withBold() marks the word between asterisks.
        auto [plate, content] = card("checkmark.shield", l10n::tr("Decide once, not every time"), nullptr);
        content->addWidget(paragraph(
            withBold(l10n::tr(
                "When you approve something from the island, **Always** writes a rule so the same command stops "
                "asking. Genuinely destructive commands are never approved on their own, whatever the rules "
                "say. Settings \u203a %@ lists every rule, and can suggest new ones from what you have "
                "already approved.",
                {l10n::tr("Agents")})),
            colours.secondary, plate));
    }
}

}  // namespace corvane

#include "moc_FeaturesSteps.cpp"
