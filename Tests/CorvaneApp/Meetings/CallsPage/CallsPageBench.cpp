// The Calls page over a Meetings folder, driven as a person would: the page loads, the call given is
// opened from the list, and a word is typed into the search letter by letter. A timer on the main
// thread measures how late it fires, so each step's longest stall of the main thread is printed
// beside its goal; the program exits 1 when a goal is missed. scripts/bench-calls-page runs it.
//
//   corvane-bench-calls-page <meetings folder> <folder name of the call to open> <word> <label>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "CorvaneApp/Meetings/CallsPage/CallNotesSidebar.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "MeetingStore/MeetingStore.hpp"

using namespace corvane;

namespace {

constexpr double goalMs = 100;
constexpr int tickMs = 5;

// The longest wait of the main thread beyond the probe's own interval since the last reset.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(tickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double gap = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            clock_.restart();
            longest_ = std::max(longest_, gap - tickMs);
        });
        clock_.start();
        timer_.start();
    }
    double take() {
        const double longest = longest_;
        longest_ = 0;
        return longest;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
};

// Runs the event loop until `done` holds (checked every 10 ms), then for `settle` ms more.
bool runUntil(const std::function<bool()>& done, int settle, int deadline = 600000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > deadline) return false;
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 10) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < settle) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: corvane-bench-calls-page <meetings folder> <call folder name> <word> <label>\n");
        return 2;
    }
    const std::string opened = argv[2];
    const QString word = QString::fromUtf8(argv[3]);
    const std::string label = argv[4];
    bool missed = false;
    const auto report = [&](const char* step, double stall, double seconds) {
        const bool ok = stall <= goalMs;
        missed = missed || !ok;
        std::printf("%s, %s: longest main-thread stall %.0f ms (goal <= %.0f ms) %s; done in %.1f s\n", label.c_str(),
                    step, stall, goalMs, ok ? "ok" : "MISSED", seconds);
        std::fflush(stdout);
    };
    StallProbe probe;
    runUntil([] { return true; }, 200);
    probe.take();

    QElapsedTimer step;
    step.start();
    CallNotesLibrary library{MeetingStore(argv[1]), CallNotesLibrary::Services{}};
    CallNotesView view(library);
    view.resize(1100, 720);
    view.show();
    library.reload();
    if (!runUntil([&] { return library.loaded() && !library.calls().empty(); }, 1000)) {
        std::fprintf(stderr, "bench-calls-page: the page never loaded\n");
        return 2;
    }
    report("the page loads", probe.take(), static_cast<double>(step.elapsed()) / 1000);

    step.restart();
    library.setSelection(opened);
    runUntil([] { return true; }, 1500);
    report("the call opens", probe.take(), static_cast<double>(step.elapsed()) / 1000);

    step.restart();
    QLineEdit* field = view.sidebar()->searchField();
    field->setFocus();
    for (int typed = 1; typed <= word.size(); ++typed) {
        const QString text = word.left(typed);
        field->setText(text);
        emit field->textEdited(text);
        runUntil([] { return true; }, 120);
    }
    runUntil([&] { return library.searched(); }, 1500);
    report(("\"" + word.toStdString() + "\" typed into the search").c_str(), probe.take(),
           static_cast<double>(step.elapsed()) / 1000);
    return missed ? 1 : 0;
}
