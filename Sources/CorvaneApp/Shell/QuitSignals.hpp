#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace corvane {

// Turns SIGTERM and SIGHUP into a quit queued on the Qt event loop. The handler only writes the
// signal's number into a pipe (no Qt, no allocation); the main thread reads it and runs the quit
// action, so the ordinary quit path with its exit saves runs, never anything inside the handler.
// Both signals count as the session ending, so the quit asks no question.
// One instance per process.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    // `quit` runs on the main thread once per signal received; by default QCoreApplication::quit.
    explicit QuitSignals(std::function<void(int signal)> quit = {}, QObject* parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void(int)> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvane
