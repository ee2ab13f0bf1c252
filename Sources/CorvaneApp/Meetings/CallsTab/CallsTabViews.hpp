#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "MeetingStore/CallsCard.hpp"

namespace corvane {

class HoverFade;
class RecordingProgressBar;
class RecordingStopButton;

// The capsule buttons of the Calls tab's header: a symbol and a label on a tinted capsule, 26 pt
// high whatever the text scale, growing with the label instead of cutting it.
class CallsCapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    bool hovered() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    CallsCapsuleButton(std::string symbol, const QString& label, std::function<void()> action, QWidget* parent);
    virtual QColor ink() const = 0;
    virtual QColor fill(double hover) const = 0;
    virtual QColor border() const = 0;
    virtual double opacity() const { return 1; }
    virtual bool acceptsPress() const { return true; }
    double hoverAmount() const;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string symbol_;
    std::function<void()> action_;
    HoverFade* hover_;
};

class CallsTakeNotesButton final : public CallsCapsuleButton {
    Q_OBJECT
public:
    CallsTakeNotesButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

protected:
    QColor ink() const override;
    QColor fill(double hover) const override;
    QColor border() const override;
};

// While busy it ignores presses and dims, yet keeps its hand cursor, hover fill and tooltip: it is
// never a disabled widget, whose pointer and tooltip handling differ.
class CallsAddRecordingButton final : public CallsCapsuleButton {
    Q_OBJECT
public:
    CallsAddRecordingButton(bool busy, std::function<void()> action, QWidget* parent = nullptr);
    bool busy() const { return busy_; }

protected:
    QColor ink() const override;
    QColor fill(double hover) const override;
    QColor border() const override;
    double opacity() const override { return busy_ ? 0.45 : 1; }
    bool acceptsPress() const override { return !busy_; }

private:
    bool busy_;
};

class CallsAllCallsButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CallsAllCallsButton(std::function<void()> action, QWidget* parent = nullptr);
    bool hovered() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    HoverFade* hover_;
};

// The capsule with a checklist mark and the count of a call's open to-dos.
class CallsTodoChip final : public QWidget {
    Q_OBJECT
public:
    explicit CallsTodoChip(QString text, QWidget* parent = nullptr);
    static QSizeF sizeFor(const QString& text);
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, const QWidget* view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// One stored call in a day box: tile, title over its span and people, the to-do chip and, under
// the pointer, a chevron. Pressing it (or Space with the keyboard) opens the call.
class CallsTabRow final : public QAbstractButton {
    Q_OBJECT
public:
    CallsTabRow(CallsCard::Row row, std::function<void(bool)> onHover, std::function<void()> open,
                QWidget* parent = nullptr);
    const CallsCard::Row& row() const { return row_; }
    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    // The second line's span and, for three people or more, the count after a separator.
    QString span() const;
    std::optional<QString> peopleCount() const;
    std::optional<QString> chipText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CallsCard::Row row_;
    std::function<void(bool)> onHover_;
    std::function<void()> open_;
    bool hovered_ = false;
};

// One day's calls in a rounded box with dividers between the rows; it keeps the one hovered row.
class CallsDayBox final : public QWidget {
    Q_OBJECT
public:
    CallsDayBox(std::vector<CallsCard::Row> rows, std::function<void(const CallsCard::Row&)> onOpen,
                QWidget* parent = nullptr);
    const std::optional<std::string>& hovered() const { return hovered_; }
    // The pointer entering or leaving the row of `folder`: a leave clears the hover only while it
    // still names that row, so a late leave of the previous row keeps the newly entered one.
    void pointer(const std::string& folder, bool entered);
    std::vector<CallsTabRow*> rows() const { return rowViews_; }
    // Whether the divider under row `index` shows.
    bool showsDivider(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CallsTabRow*> rowViews_;
    std::optional<std::string> hovered_;
};

// A recording being read: its title, what is being done with percent and time left, the bar and
// the stop button.
class CallsReadingRow final : public QWidget {
    Q_OBJECT
public:
    CallsReadingRow(RecordingReading reading, std::function<void()> stop, std::function<bool()> reduceMotion = {},
                    QWidget* parent = nullptr);
    void setReading(const RecordingReading& reading);
    const RecordingReading& reading() const { return reading_; }
    QString title() const;
    // The status line's texts, left to right, as a screen reader reads them.
    QStringList status() const;
    RecordingStopButton* stopButton() const { return stop_; }
    RecordingProgressBar* bar() const { return bar_; }
    // What a screen reader finds inside the row, as separate texts over where each is drawn: the
    // title, then the status line's pieces (the dots between them are not read).
    std::vector<QWidget*> spokenTexts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void speak();

    RecordingReading reading_;
    RecordingProgressBar* bar_;
    RecordingStopButton* stop_;
    QWidget* titleText_;
    std::vector<QWidget*> statusTexts_;  // what is being done, the percent, the time left
};

}  // namespace corvane
