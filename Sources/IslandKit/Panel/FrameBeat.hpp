#pragma once

#include <QAbstractAnimation>
#include <functional>

namespace corvane {

// The beat the island's animations step by: Qt's animation timer moves every running animation in
// one timer event, and the panel paints what they changed right after it. A beat calls `tick` on
// each step from the next one on (never at once), until `tick` answers false or the parent goes;
// then it stops and deletes itself. Main thread only.
class FrameBeat final : public QAbstractAnimation {
public:
    static void start(QObject* parent, std::function<bool()> tick);

    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override;

private:
    FrameBeat(QObject* parent, std::function<bool()> tick) : QAbstractAnimation(parent), tick_(std::move(tick)) {}

    std::function<bool()> tick_;
    bool starting_ = false;
    bool ended_ = false;
};

}  // namespace corvane
