#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <string>

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

class MotionAnimation;

// The banner's small text button: a capsule of its title at its natural width. Of its two flags
// `quiet` wins over `prominent`.
class NotesPill final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { prominent, plain, quiet };
    struct Colours {
        QColor text, fill, border;
        bool operator==(const Colours&) const = default;
    };

    NotesPill(const QString& title, bool prominent, bool quiet, std::function<void()> action,
              QWidget* parent = nullptr);
    static Look lookOf(bool prominent, bool quiet);
    static Colours colours(Look look);
    Look look() const { return look_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

// A square symbol button of the notes card: its fill brightens under the pointer and the whole
// square sinks to 0.9 and 70 % while it is held down.
class NotesIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { plain, prominent, window };
    struct Colours {
        QColor rest, hovered, border, symbol;
        bool operator==(const Colours&) const = default;
    };
    static constexpr double side = 28;
    static constexpr double pressedScale = 0.9;
    static constexpr double pressedOpacity = 0.7;

    NotesIconButton(std::string symbol, const QString& label, Look look, std::function<void()> action,
                    QWidget* parent = nullptr);
    static Colours colours(Look look, ColorScheme scheme);
    Look look() const { return look_; }
    const std::string& symbol() const { return symbol_; }
    // How far the pointer's arrival and the press have come, 0 to 1.
    double hoverAmount() const;
    double pressAmount() const;
    QSize sizeHint() const override { return {int(side), int(side)}; }
    // While its click is handled: whether Return or Space pressed it rather than the pointer.
    bool pressedFromKeyboard() const { return hasFocus() && !pointerPress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string symbol_;
    Look look_;
    bool pointerPress_ = false;
    MotionAnimation* hover_ = nullptr;
    MotionAnimation* press_ = nullptr;
};

// The bookmark that marks the last seconds as important; violet once marked.
class NotesMarkButton final : public QAbstractButton {
    Q_OBJECT
public:
    NotesMarkButton(bool marked, std::function<void()> action, QWidget* parent = nullptr);
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    QColor symbolColour() const;
    QSize sizeHint() const override { return {22, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool marked_;
    bool hovered_ = false;
};

// The small cross that closes a banner row or card.
class NotesClose final : public QAbstractButton {
    Q_OBJECT
public:
    explicit NotesClose(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
