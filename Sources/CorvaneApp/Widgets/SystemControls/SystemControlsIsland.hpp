#pragma once

#include <QObject>
#include <QPointer>

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"

namespace corvane {

// The system controls model as the island's neighbour: keep awake's two holds and the cutoff stop
// for the compact island, the agents' working state in. A let-go and changes of the holds reach
// the island's onChange a turn later, so the island never recomputes inside the model's change.
class SystemControlsIsland final : public QObject, public IslandSystemControls {
public:
    explicit SystemControlsIsland(SystemControlsModel& model, QObject* parent = nullptr);

    bool isAwake() const override { return model_ && model_->isAwake(); }
    bool isHeldForAgents() const override { return model_ && model_->isHeldForAgents(); }
    std::optional<Date> stoppedByCutoffAt() const override {
        return model_ ? model_->stoppedByCutoffAt() : std::nullopt;
    }
    int64_t stoppedCutoff() const override { return model_ ? model_->stoppedCutoff() : 0; }
    void agentsWorking(bool working) override {
        if (model_) model_->agentsWorking(working);
    }
    // Whether a network reading arrived and says nothing is reachable: the mascot's offline face.
    bool isOffline() const override;
    bool isRecording() const override { return model_ && model_->isRecording(); }
    std::optional<std::string> recordingStopKeys() const override {
        return model_ ? model_->recordingStopKeys() : std::nullopt;
    }
    void stopRecording() override {
        if (model_ && model_->isRecording()) model_->activate(SystemControl::record);
    }

private:
    void tellLater();

    QPointer<SystemControlsModel> model_;
    bool awake_ = false;
    bool held_ = false;
    bool offline_ = false;
    bool recording_ = false;
};

}  // namespace corvane
