#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandController/IslandMoves.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandSelfCheck/FrameWatch.hpp"

namespace corvane {

// The island's looks at its own window: after each move and each tab change it reads the panel
// frame and reports what FrameWatch finds; with the debug switch it dumps the geometry, with the
// trace on it probes the layers; the frame-loop diagnostic samples every move frame by frame. It
// only reads, apart from the loop's opens, closes and tab walks. Made by the island's controller
// through the factory below and dropped before it; main thread only.
class IslandSelfCheck final : public IslandMoveListener {
public:
    explicit IslandSelfCheck(IslandMoveSource& island);
    ~IslandSelfCheck() override;

    // A factory for the controller's services; `made`, when given, learns the check it made.
    static std::function<std::unique_ptr<IslandMoveListener>(IslandMoveSource&)> factory(
        IslandSelfCheck** made = nullptr);

    void moveBegan(IslandPresentation target) override;
    void moveSettled(IslandPresentation target, std::function<void()> next) override;

    // A reading of the panel window for `presentation`; a watch that reads it `settle` seconds from
    // now and again 1.2 s after the start, reporting what it finds unless a newer move or watch
    // came; the judgement of a move's height samples.
    FrameWatch::Reading readFrame(IslandPresentation presentation);
    void watchFrame(const std::string& label, IslandPresentation presentation, double settle);
    void reportFrames(const FrameSampling& sampling, IslandPresentation presentation, const std::string& label,
                      bool timingElsewhere);
    int frameCheckGeneration() const { return frameCheckGeneration_; }
    bool watchesEveryFrame() const { return watchesEveryFrame_; }

    // The diagnostic loop: opens and closes the island, walks every tab and plays full-screen
    // changes `cycles` times (0 runs one) with every move sampled frame by frame; `done` runs at the end.
    void runFrameLoop(int64_t cycles, std::function<void()> done = {});
    // The loop's cycles asked for by "--frame-loop [count]", 200 without a count; none without the switch.
    static std::optional<int64_t> frameLoopCycles(const QStringList& arguments);

private:
    struct FrameLoop;

    // Runs `callback` after `seconds` unless the check goes first.
    void later(double seconds, std::function<void()> callback);
    // Runs `callback` now, or once the frame samplers under way end: a look or a probe draws the
    // whole panel again, for several milliseconds, which would stall the frames being sampled.
    void quietly(std::function<void()> callback);
    // `quietly` after `seconds`.
    void laterQuietly(double seconds, std::function<void()> callback);
    // Counts the panel window's paints from now on, for the next frame report.
    void startPaintTimes();
    std::shared_ptr<FrameSampling> startFrameSampler();
    // Samples the panel once a frame until the sampling's time is up.
    void sampleFrames(std::shared_ptr<FrameSampling> sampling, Date start, double notchHeight);
    void takeSample(FrameSampling& sampling, Date start, double notchHeight);
    void probeGeometry(IslandPresentation presentation);
    void probeLayers();
    void watchTab();
    void nextFrameLoopStep();
    QWidget* panelWindow() const;

    IslandMoveSource& island_;
    // Only the newest watch reports; the loop samples every move.
    int frameCheckGeneration_ = 0;
    bool watchesEveryFrame_ = false;
    bool tabFramesTurn_ = false;
    std::optional<double> lastShapeHeight_;
    // The samples of the move under way, when every frame is watched.
    std::shared_ptr<FrameSampling> moveSamples_;
    std::shared_ptr<FrameLoop> frameLoop_;
    std::list<std::unique_ptr<IslandClock::Task>> pending_;
    // The frame samplers under way, and the looks and probes that wait for them to end.
    int samplersRunning_ = 0;
    std::vector<std::function<void()>> afterSampling_;
};

}  // namespace corvane
