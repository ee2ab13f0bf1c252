#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/CallViews/NotesGlance.hpp"
#include "Foundation/Date.hpp"
#include "Island/IslandNeighbours.hpp"
#include "IslandGeometry/CallPillFit.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

// The ongoing call right of the housing: the notes mark, the call application's logo and the timer,
// measured every second and shortened until the row fits the room it is given.
class CallPill final : public QWidget {
    Q_OBJECT

public:
    struct TimerTexts {
        std::string full;
        std::optional<std::string> shortText;
        bool operator==(const TimerTexts&) const = default;
    };

    static constexpr double dotMarkWidth = 5;
    static constexpr double logoWidth = 11;

    // "Paused" or "Muted" for those marks, else the elapsed time in its two lengths.
    static TimerTexts timerText(const OngoingCall& call, const MeetingNotesFlow::PillMark& mark, Date at);
    // "Notes in %lld" with the whole seconds left, rounded up and never below 1.
    static std::string countdownWord(Date start, Date at);
    // The 11 pt semibold font of the words and the timer, with its digits of equal width.
    static QFont textFont();
    // The width of a text in that font, raised to the next whole point.
    static double textWidth(const QString& text);
    static CallPillFit::Widths widths(const MeetingNotesFlow::PillMark& mark, const TimerTexts& texts, Date at);

    explicit CallPill(OngoingCall call, QWidget* parent = nullptr);

    void setCall(const OngoingCall& call);
    const OngoingCall& call() const { return call_; }
    void setNotesMark(const MeetingNotesFlow::PillMark& mark);
    // True: fit beside the status icons, with the budget `topPanelBudget` reads at each redraw.
    void setFitsTopPanel(bool fits);
    void setTopPanelBudget(std::function<std::optional<double>()> budget);
    // The room when the pill need not fit beside the status icons; none draws it whole.
    void setShownBudget(std::optional<double> budget);
    void setReduceMotion(bool reduceMotion);
    void setClock(std::function<Date()> now);

    // What the row holds at `at`, and its texts.
    struct Row {
        CallPillFit::Parts parts;
        CallPillFit::Widths widths;
        QString markWord;  // for the word marks
        QString timer;     // empty without a timer
    };
    Row row(Date at) const;
    // Measures again and repaints: the 1 s tick.
    void tick();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The row grew or shrank: a piece came or went, or a text changed its width.
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintMark(QPainter& painter, const QRectF& box, const Row& row) const;
    // The breathing dot's square, where a new opacity repaints; empty when no mark is shown.
    QRect breathArea() const;
    void updateBreath();

    OngoingCall call_;
    MeetingNotesFlow::PillMark mark_;
    bool fitsTopPanel_ = false;
    std::function<std::optional<double>()> topPanelBudget_;
    std::optional<double> shownBudget_;
    bool reduceMotion_ = false;
    std::function<Date()> now_;
    QTimer ticks_;
    NotesBreath breath_{this};
    QSize lastSize_;
};

}  // namespace corvane
