#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

class QPainter;

namespace corvane {

class TextLabel;

// One level of the mixer as a plain value: the output's or one application's, with what setting it
// and muting it do. Views built from it never reach a model.
struct LevelSource {
    struct Mute {
        QString name;  // "Mute" or "Unmute"
        std::function<void()> run;
    };
    std::string id;  // "output", or the application's id
    QString name;
    double value = 1;
    bool isMuted = false;
    bool isIdle = false;
    QImage icon;         // none when null
    std::string symbol;  // drawn when there is no icon
    std::optional<Mute> mute;
    std::optional<QString> failure;
    std::function<void(double)> set;

    static constexpr const char* outputID = "output";
    bool isOutput() const { return id == outputID; }
    // The help of a row or column without a mute button: the held-place sentence when idle.
    QString idleOrName() const;
};

// What a screen reader finds on a level row or console column: one adjustable element with a
// label, a spoken value, the failure as its hint and the mute verb as a named action.
class LevelElement {
public:
    virtual ~LevelElement() = default;
    virtual const LevelSource& levelSource() const = 0;
    virtual QString accessibleLabel() const = 0;
    virtual QString spokenValue() const = 0;
    virtual QString accessibleHint() const = 0;
    virtual bool offersMute() const = 0;
    // One step of 0.05 up or down; nothing while idle.
    void step(bool up) const;
    // Sets an exact level from the value interface; nothing while idle.
    void setLevel(double level) const;
};
// Makes Qt's accessibility bridge present level rows and console columns as one element each.
void installLevelAccessibility();

// The bar of one row: the track, the level and the name with its value, dragged to set a level.
class LevelBar final : public QWidget {
    Q_OBJECT
public:
    LevelBar(LevelSource source, int height, QWidget* parent = nullptr);
    void setSource(LevelSource source);
    const LevelSource& source() const { return source_; }
    QString valueText() const;
    QString help() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow(double x);

    LevelSource source_;
    int height_;
    bool dragging_ = false;
};

// The 16-pt glyph before a bar: the application's icon or a speaker symbol, a mute button when the
// source has a mute action.
class LevelGlyph final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;
    explicit LevelGlyph(LevelSource source, QWidget* parent = nullptr);
    void setSource(LevelSource source);
    bool isButton() const { return source_.mute.has_value(); }
    QString help() const;
    // Runs the mute action, when there is one.
    void press();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintRing(QPainter& painter);
    LevelSource source_;
};

// One row: the glyph, the bar and, under the bar, a failure sentence.
class LevelRow final : public QWidget, public LevelElement {
    Q_OBJECT
public:
    static constexpr int indent = 23;
    LevelRow(LevelSource source, bool isPrimary, QWidget* parent = nullptr);
    void setSource(LevelSource source);

    LevelBar* bar() const { return bar_; }
    LevelGlyph* glyph() const { return glyph_; }
    TextLabel* failureLine() const { return failure_; }
    bool isPrimary() const { return isPrimary_; }
    static int barHeight(bool isPrimary);

    const LevelSource& levelSource() const override { return source_; }
    QString accessibleLabel() const override;
    QString spokenValue() const override;
    QString accessibleHint() const override;
    bool offersMute() const override { return source_.mute.has_value(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    LevelSource source_;
    bool isPrimary_;
    LevelGlyph* glyph_;
    LevelBar* bar_;
    TextLabel* failure_;
};

// "+2 more apps playing" under the rows; empty when nothing is hidden.
class HiddenAppsNote final : public QWidget {
    Q_OBJECT
public:
    explicit HiddenAppsNote(int64_t hidden, QWidget* parent = nullptr);
    void setCount(int64_t hidden);
    static QString text(int64_t hidden);
    QString shownText() const { return text(hidden_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t hidden_;
};

// The rows form of the mixer: the output row, one row per application and the hidden-apps note.
// New values of the same sources update the rows in place, so a drag in progress keeps going.
class LevelRows final : public QWidget {
    Q_OBJECT
public:
    LevelRows(std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden,
              QWidget* parent = nullptr);
    void setSources(std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden);

    LevelRow* outputRow() const { return outputRow_; }
    const std::vector<LevelRow*>& appRows() const { return appRows_; }
    HiddenAppsNote* note() const { return note_; }

private:
    void build(std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden);
    std::vector<std::string> shape() const;

    QVBoxLayout* layout_;
    LevelRow* outputRow_ = nullptr;
    std::vector<LevelRow*> appRows_;
    HiddenAppsNote* note_ = nullptr;
};

// One vertical fader of the console: the fader, the glyph, the value and the label.
class FaderColumn final : public QWidget, public LevelElement {
    Q_OBJECT
public:
    static constexpr int columnWidth = 46;
    static constexpr int faderWidth = 34;
    static constexpr int faderHeight = 100;
    FaderColumn(LevelSource source, QString label, QWidget* parent = nullptr);
    void setSource(LevelSource source);

    QWidget* fader() const { return fader_; }
    QWidget* glyph() const { return glyph_; }
    QString valueText() const;
    QString label() const { return label_; }
    QString help() const;

    const LevelSource& levelSource() const override { return source_; }
    QString accessibleLabel() const override;
    QString spokenValue() const override;
    QString accessibleHint() const override { return {}; }
    bool offersMute() const override { return source_.mute.has_value(); }

private:
    LevelSource source_;
    QString label_;
    QWidget* fader_;
    QWidget* glyph_;
    TextLabel* value_;
    TextLabel* idleValue_;
    TextLabel* labelView_;
};

}  // namespace corvane
