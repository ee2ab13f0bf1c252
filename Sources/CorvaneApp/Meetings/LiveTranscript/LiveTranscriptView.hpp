#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"

class QShortcut;
class QTimer;

namespace corvane {

class CallNotesLive;
class LiveTranscriptFoot;
class LiveTranscriptHeader;
class LiveTranscriptLines;
class LiveTranscriptNaming;
class LiveTranscriptOutcome;

// The waiting placeholder before the first record: a small spinner above "Getting the
// transcript…", centred.
class LiveTranscriptGetting final : public QWidget {
    Q_OBJECT

public:
    explicit LiveTranscriptGetting(QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* spin_;
    int step_ = 0;
};

// The root view of the live transcript panel: the header, the lines, the naming strip while a
// voice is being named, and the foot while notes are taken or the outcome card afterwards. It
// reads the live model and works out the stage on every change.
class LiveTranscriptView final : public QWidget {
    Q_OBJECT

public:
    // How long the first fill lists only the newest entries, and how many.
    static constexpr double firstFill = 0.26;
    static constexpr int64_t firstTail = 12;

    LiveTranscriptView(CallNotesLive& live, LiveTranscriptActions actions, std::optional<int64_t> scrolledAwayFor,
                       std::optional<int64_t> naming, bool waiting, IslandClock& clock, QWidget* parent = nullptr);
    ~LiveTranscriptView() override;

    // Whether the desktop asks for less motion; asked whenever something moves.
    void setReduceMotion(std::function<bool()> reduceMotion);

    // Builds every part again from the model; the model's signals call it.
    void refresh();

    bool waiting() const { return waiting_; }
    std::optional<int64_t> naming() const { return naming_; }
    void setNaming(std::optional<int64_t> voice);
    // What the last refresh worked out; none while there is no record.
    const std::optional<CallLive::Stage>& stage() const { return stage_; }
    std::optional<int64_t> shownVoice() const { return shownVoice_; }
    std::optional<int64_t> tail() const;

    LiveTranscriptGetting* getting() const { return getting_; }
    LiveTranscriptHeader* header() const { return header_; }
    LiveTranscriptLines* lines() const { return lines_; }
    LiveTranscriptNaming* namingStrip() const { return namingStrip_; }
    LiveTranscriptFoot* foot() const { return foot_; }
    LiveTranscriptOutcome* outcome() const { return outcome_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CallNotesLive& live_;
    LiveTranscriptActions actions_;
    std::optional<int64_t> scrolledAwayFor_;
    std::optional<int64_t> naming_;
    bool waiting_;
    IslandClock& clock_;
    std::unique_ptr<IslandClock::Task> waitingTask_;
    bool shownOnce_ = false;

    std::optional<CallLive::Stage> stage_;
    std::optional<int64_t> shownVoice_;

    LiveTranscriptGetting* getting_;
    QWidget* body_;
    LiveTranscriptHeader* header_ = nullptr;
    LiveTranscriptLines* lines_;
    QWidget* namingHolder_;
    LiveTranscriptNaming* namingStrip_ = nullptr;
    LiveTranscriptFoot* foot_;
    QWidget* outcomeHolder_;
    LiveTranscriptOutcome* outcome_;
    std::unique_ptr<IslandClock::Task> tick_;
    QShortcut* escape_;
    void tickWhileLive();
};

}  // namespace corvane
