#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;

namespace corvane {

// The colours a step body draws with. The panel takes the island's tokens; the window takes the
// desktop's palette, its accent being the palette's highlight.
struct StepPalette {
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor accent;
    QColor done;
    QColor needs;
    QColor plate;
    QColor stroke;

    static StepPalette panel();
    static StepPalette window(const QWidget* view);
};

// The desktop's UI font at `size` pixels (rounded to whole pixels) and a weight.
QFont stepFont(double size, QFont::Weight weight = QFont::Normal);

// A plain text in one font and colour: wrapping onto as many lines as it needs, or kept to one line
// and cut with an ellipsis.
class StepText final : public QWidget {
    Q_OBJECT
public:
    enum class Lines { wrap, one, two };
    StepText(const QString& text, QFont font, QColor colour, Lines lines, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const QColor& colour() const { return colour_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return lines_ != Lines::one; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineLimit() const;
    QString text_;
    QColor colour_;
    Lines lines_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

// One symbol of the symbol table, centred in a fixed frame.
class StepSymbol final : public QWidget {
    Q_OBJECT
public:
    StepSymbol(std::string name, double size, QColor colour, QSize frame, QWidget* parent = nullptr);
    const std::string& name() const { return name_; }
    const QColor& colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double size_;
    QColor colour_;
};

// A rounded plate that holds a row or card: filled, and outlined inside its edge when a stroke
// colour is given.
class StepPlate final : public QWidget {
    Q_OBJECT
public:
    StepPlate(double radius, QColor fill, std::optional<QColor> stroke, QWidget* parent = nullptr);
    const std::optional<QColor>& stroke() const { return stroke_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
    std::optional<QColor> stroke_;
};

// A small switch: a capsule in the accent colour when on, with a white knob at the trailing end.
class StepSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { mini, small, regular };
    StepSwitch(Size size, QColor accent, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Size size_;
    QColor accent_;
};

// The panel's small button: a label on a faint rounded plate, the pointing hand over it.
class StepChip final : public QAbstractButton {
    Q_OBJECT
public:
    StepChip(const QString& title, double textScale, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textScale_;
};

// A text button without a plate (the panel's and window's quieter actions).
class StepLink final : public QAbstractButton {
    Q_OBJECT
public:
    StepLink(const QString& title, QFont font, QColor colour, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor colour_;
};

// One row of a step's panel form: a plate named for the row, the row's symbol at its leading edge
// and a column for its texts. The caller fills the column, then adds what stands at the trailing
// end to `line`.
struct StepPanelRow {
    StepPlate* plate = nullptr;
    QHBoxLayout* line = nullptr;
    QVBoxLayout* texts = nullptr;
};
StepPanelRow stepPanelRow(const StepPalette& colours, const char* symbol, const std::string& name, QWidget* parent);

// Removes and deletes every item of `layout`, the widgets later, so that a body can rebuild itself
// from inside one of its own buttons' clicks.
void clearLayout(QLayout* layout);

// Shows the parts a visible body just rebuilt at once (rather than on the next turn of the event
// loop), so that the body's new height is known to whoever places it.
void showRebuilt(QWidget* body);

}  // namespace corvane
