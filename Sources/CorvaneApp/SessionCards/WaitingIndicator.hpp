#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Views/WaitingDots.hpp"
#include "SessionRules/WaitPace.hpp"

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace corvane {

class InkLabel;
class MarkdownText;

// Shows that something is under way and how the wait goes: dots, a sentence that changes as the
// wait grows, and once stuck, buttons to try again or cancel. The stage is redrawn only at the
// pace's boundaries; the inherited property "waitElapsedOverride" freezes it.
class WaitingIndicator final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::string words;
        bool wordsFromStart = false;
        std::optional<std::string> laterWords;
        std::optional<std::string> stuckWords;  // "This is taking longer than usual." when absent
        std::optional<std::string> retryLabel;  // "Try again" when absent
        std::function<void()> retry;
        std::optional<std::string> cancelLabel;  // "Cancel" when absent
        std::function<void()> cancel;
        bool dotsOnly = false;
        WaitPace pace = WaitPace::usual();
    };

    explicit WaitingIndicator(Options options, QWidget* parent = nullptr);

    // Seconds on a steady clock; tests hand in their own.
    void setClock(std::function<double()> now);

    WaitPace::Stage stage() const { return stage_; }
    int attempt() const { return attempt_; }
    std::optional<QString> sentence() const;
    QAbstractButton* retryButton() const { return retry_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    WaitingDots* dots() const { return dots_; }
    // Whether the next redraw is scheduled, and in how many milliseconds.
    std::optional<int> nextRedrawIn() const;
    // How far the last change of stage has come, 0 … 1: what appeared fades in along it.
    MotionAnimation& stageMotion() { return stageMotion_; }

    // Reads the clock and redraws when the stage changed.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double elapsed() const;
    void apply();
    void applyStageMotion(double amount);
    void schedule();
    QColor tint() const;

    Options options_;
    WaitWords words_;
    std::function<double()> now_;
    double start_ = 0;
    int attempt_ = 0;
    WaitPace::Stage stage_ = WaitPace::Stage::quiet;
    QTimer boundary_;
    WaitingDots* dots_ = nullptr;
    InkLabel* sentence_ = nullptr;
    QWidget* buttons_ = nullptr;
    QAbstractButton* retry_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    MotionAnimation stageMotion_{1};
    double dotsFrom_ = 0;
    bool sentenceArrives_ = false;
    bool buttonsArrive_ = false;
};

}  // namespace corvane
