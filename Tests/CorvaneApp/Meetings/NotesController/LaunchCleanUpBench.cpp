// The notes controller's launch over a Meetings folder that an earlier run left with an unfinished
// call: the sweep, the call's end, its transcript and its notes page, wired as the program wires
// them (the pool for the folders' work, no local model, the recogniser for the page's headings).
// A timer on the main thread measures how late it fires, from start() until the clean-up is done
// and the call's Notes.md is saved; the longest stall is printed beside its goal and the program
// exits 1 when it is missed. scripts/bench-calls-page runs it.
//
//   corvane-bench-launch-clean-up <meetings folder> <label>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesPageWriting.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Support/MainThreadStall.hpp"

using namespace corvane;

namespace {

constexpr double goalMs = corvane::test::stallGoalMs;
using corvane::test::runUntil;
using corvane::test::StallProbe;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane-bench-launch-clean-up <meetings folder> <label>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::string label = argv[2];
    const MeetingStore store(root);
    const auto unfinished = store.unfinishedFolders();
    if (unfinished.empty()) {
        std::fprintf(stderr, "bench-launch-clean-up: nothing unfinished in %s\n", root.c_str());
        return 2;
    }

    StallProbe probe;
    runUntil([] { return true; }, 200);
    probe.take();

    const auto clock = IslandClock::eventLoop(&app);
    const auto languages = std::make_shared<Cld2TextLanguage>();
    CallNotesController::Services services;
    services.clock = clock.get();
    services.storeRoot = root;
    services.aside = BlockingWork::onPool();
    QElapsedTimer step;
    step.start();
    CallNotesController notes(std::move(services));
    CallNotesController::Writing writing;
    writing.notesPage = [languages](const MeetingRecord& record, const NotesPageWriting::Log& log,
                                    std::function<void(WrittenNotes)> done) {
        NotesPageWriting::Services page;
        page.canRead = [](const std::string&) { return true; };
        page.reader = languages->reader();
        page.timeZone = "";
        page.aside = BlockingWork::onPool();
        NotesPageWriting::notesPage(record, log, page, std::move(done));
    };
    notes.setWriting(std::move(writing));
    notes.start();
    const auto allWritten = [&] {
        if (notes.cleaningUp()) return false;
        return std::all_of(unfinished.begin(), unfinished.end(), [](const std::filesystem::path& folder) {
            std::error_code missing;
            return std::filesystem::exists(folder / MeetingStore::notesName, missing);
        });
    };
    if (!runUntil(allWritten, 500)) {
        std::fprintf(stderr, "bench-launch-clean-up: the clean-up never finished\n");
        return 2;
    }
    const double stall = probe.take();
    const bool ok = stall <= goalMs;
    std::printf(
        "%s, the launch's clean-up until its notes are saved: longest main-thread stall %.0f ms (goal <= %.0f "
        "ms) %s; done in %.1f s\n",
        label.c_str(), stall, goalMs, ok ? "ok" : "MISSED", static_cast<double>(step.elapsed()) / 1000);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
