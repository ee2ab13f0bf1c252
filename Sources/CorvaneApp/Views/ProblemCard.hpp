#pragma once

#include <QLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneApp/Views/CardElements.hpp"

namespace corvane {

// How problem cards inside a widget look: the tinted island card, or a plain line with a push
// button for cards drawn on an ordinary window background. A widget inherits the look of its
// nearest ancestor (itself included) that sets one; `notch` when none does.
enum class ProblemCardLook { notch, settings };

void setProblemCardLook(QWidget* container, ProblemCardLook look);
ProblemCardLook problemCardLook(const QWidget* widget);

// Lays out a problem card's lead (symbol or mascot), its sentence and an optional button pill:
// the button beside the sentence, flush with the trailing edge, while the sentence keeps at least
// `sentenceMinWidth` beside it; below the sentence, at its indent, when it would not.
class ProblemCardRow final : public QLayout {
    Q_OBJECT

public:
    struct Metrics {
        double sentenceMinWidth = 180;
        double spacing = 7;
        double stackedGap = 5;
    };
    struct Plan {
        QSizeF size;
        QRectF sentence;
        QPointF lead;
        std::optional<QPointF> button;
    };
    // The sentence's size for an offered width (none: its ideal size).
    using SentenceMeasure = std::function<TextMeasure(std::optional<double> width)>;

    // The row for a proposed width (none: the ideal one-line size; infinity: exactly that width,
    // never stacked), from the lead's and the button's own sizes and the sentence's measure.
    static Plan plan(std::optional<double> width, const TextMeasure& lead, const SentenceMeasure& sentence,
                     const std::optional<TextMeasure>& button, const Metrics& metrics);

    ProblemCardRow(Metrics metrics, QWidget* parent);
    ~ProblemCardRow() override;

    // The children in their order; `button` may be null. A child's first baseline is its
    // "firstBaseline" property, else its bottom.
    void setChildren(QWidget* lead, CardText* sentence, QWidget* button);
    Plan plan(std::optional<double> width) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    Metrics metrics_;
    QList<QLayoutItem*> items_;
    QWidget* lead_ = nullptr;
    CardText* sentence_ = nullptr;
    QWidget* button_ = nullptr;
};

// The one view through which a feature shows a short problem sentence with an optional action.
// The sentence and the button title are shown exactly as passed: plain text, never markup. The
// action is offered only when both a button title and an action are given.
class ProblemCard final : public QWidget {
    Q_OBJECT

public:
    enum class Tone { needs, stopped, note };
    struct Fields {
        std::string icon = {};  // drawn before the sentence on the island card when there is no face
        std::string sentence = {};
        Tone tone = Tone::needs;
        std::optional<std::string> button = std::nullopt;
        std::function<void()> action = {};
        std::optional<std::string> face = std::nullopt;  // a mascot expression drawn instead of the icon
    };

    explicit ProblemCard(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    bool offersAction() const { return fields_.button.has_value() && bool(fields_.action); }
    // The look it draws now; follows its ancestors when it is shown or moved.
    ProblemCardLook look() const { return built_; }
    void refreshLook();

    // The island card's colour of a tone, and the plain line's symbol and colour.
    static QColor toneColour(Tone tone);
    static std::string_view settingsSymbol(Tone tone);
    static QColor settingsColour(Tone tone, const QWidget* view);

    // The parts drawn now (null when the look has none); the surface holds them all.
    QWidget* surface() const { return surface_; }
    QWidget* lead() const { return lead_; }
    CardText* sentence() const { return sentence_; }
    QWidget* button() const { return button_; }

protected:
    bool event(QEvent* event) override;

private:
    void build(ProblemCardLook look);
    QWidget* buildNotch();
    QWidget* buildSettings();

    Fields fields_;
    ProblemCardLook built_ = ProblemCardLook::notch;
    bool hasBuilt_ = false;
    QWidget* lead_ = nullptr;
    CardText* sentence_ = nullptr;
    QWidget* button_ = nullptr;
    QWidget* surface_ = nullptr;
};

}  // namespace corvane
