#pragma once

#include <QObject>
#include <functional>

namespace corvane {

// Runs an action once the program's first frame is out: in the turn of the loop after the first
// window is exposed, or after `latestMilliseconds` when none is (a closed island hidden without a
// top panel shows nothing). What start-up builds only for later (menus of windows not shown) waits
// here, so that the island's first frame does not wait for it. Main thread only; nothing runs
// when `context` goes first.
class AfterFirstFrame final : public QObject {
public:
    static void run(QObject* context, std::function<void()> action, int latestMilliseconds = 2000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstFrame(QObject* context, std::function<void()> action, int latestMilliseconds);
    void fire();

    std::function<void()> action_;
    bool fired_ = false;
};

}  // namespace corvane
