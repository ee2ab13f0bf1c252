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
#include "Support/MainThreadStall.hpp"

using namespace corvane;

namespace {

constexpr double goalMs = corvane::test::stallGoalMs;
using corvane::test::runUntil;
using corvane::test::StallProbe;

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
