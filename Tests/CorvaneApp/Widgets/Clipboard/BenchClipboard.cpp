// Measures the main thread's CPU time per copy with a clipboard history of a given size: the real
// clipboard model over a stand-in clipboard and a hand clock, its store in a temporary folder, one
// copy every two seconds so that every copy is followed by its save, and the next copy made once
// that save has landed, as at a person's pace. The sizes take turns, one copy each, so that none
// runs on a warmer machine than another (caches, the save thread's last work, the frequency), and
// the time is the main thread's own CPU clock, not the wall's. Prints one line per size:
//   items=<n> copies=<k> main_ms_per_copy=<median ms> mean_ms=<ms> p90_ms=<ms> save_wait_ms=<ms>
// where main_ms_per_copy is the median copy (what a person's copy costs; the mean, which the
// odd copy preempted by another process or meeting a cold cache moves, is printed beside it) and
// save_wait_ms is what the last save still took to land on disk after the main thread had handed
// it over (the file is complete when the model is flushed).
//
//   corvane-bench-clipboard [SIZES…]        (default: 100 500 1000; COPIES=600 copies each)
#include <time.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Clipboard/ClipboardHistory.hpp"
#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeDesktopClipboard.hpp"
#include "Support/Island/HandClock.hpp"

namespace {

using namespace corvane;

double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::string somePng(int seed) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(seed * 37 % 256, seed * 91 % 256, seed * 13 % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A history of `size` items at its limit, one in twenty a picture, stored where the model reads it.
void prepare(const std::filesystem::path& file, int size) {
    ClipboardStore store(file);
    std::vector<ClipboardItem> items;
    const Date start{1'700'000'000};
    for (int i = 0; i < size; ++i) {
        ClipboardItem item;
        item.id = RandomIdentifier::uuid();
        if (i % 20 == 0) {
            const std::string png = somePng(i);
            item.payload = ClipboardItem::Image{store.writeImage(png, "png"), 64, 48};
            item.fingerprint = ClipboardItem::imageFingerprint(png);
        } else {
            const std::string text = "A line copied earlier, number " + std::to_string(i) +
                                     ", with some words around it so that it reads like a real copy.";
            item.payload = ClipboardItem::Text{text};
            item.fingerprint = ClipboardItem::textFingerprint(text);
        }
        item.copiedAt = start.addingSeconds(i);
        item.sourceAppId = "debian-xterm";
        item.sourceAppName = "XTerm";
        items.push_back(std::move(item));
    }
    store.save(ClipboardHistory(std::move(items)));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100, 500, 1000};
    const char* copiesText = std::getenv("COPIES");
    const int copies = copiesText && std::atoi(copiesText) > 0 ? std::atoi(copiesText) : 600;
    char pattern[] = "/tmp/cvbc.XXXXXX";
    const std::filesystem::path work = ::mkdtemp(pattern);
    // One model per size, all alive at once, each with its own history, clipboard and clock.
    struct Run {
        int size = 0;
        std::unique_ptr<DefaultsStore> defaults;
        std::unique_ptr<test::FakeDesktopClipboard> clipboard;
        std::unique_ptr<test::HandClock> clock;
        std::unique_ptr<ClipboardWidgetModel> model;
        std::vector<double> each;
    };
    std::vector<Run> runs;
    for (int size : sizes) {
        const auto folder = work / std::to_string(size);
        std::filesystem::create_directories(folder);
        const auto file = folder / "clipboard.json";
        prepare(file, size);
        Run run;
        run.size = size;
        run.defaults = std::make_unique<DefaultsStore>(folder / "defaults.json");
        run.defaults->set(ClipboardWidgetModel::capacityKey, size);
        run.clipboard = std::make_unique<test::FakeDesktopClipboard>();
        run.clock = std::make_unique<test::HandClock>(Date{1'800'000'000});
        ClipboardWidgetModel::Services services;
        services.clipboard = run.clipboard.get();
        services.clock = run.clock.get();
        services.frontApplication = [] { return FrontApplication{"debian-xterm", "XTerm"}; };
        services.storeFile = file;
        run.model = std::make_unique<ClipboardWidgetModel>(*run.defaults, ClipboardHistory{}, std::move(services));
        run.model->start();
        run.clock->advance(1);
        runs.push_back(std::move(run));
    }
    for (int i = 0; i < copies; ++i)
        for (Run& run : runs) {
            const std::string text = "A new copy " + std::to_string(i) + " made while measuring";
            const int saved = run.model->savedCount();
            const double before = threadMs();
            run.clipboard->offer({{"text/plain;charset=utf-8"}, text, {}, {}});
            run.clock->advance(2);
            run.each.push_back(threadMs() - before);
            // Two seconds pass between a person's copies, and the save lands well within them: the
            // next copy comes once it has (waiting costs the main thread nothing it is measured for).
            while (run.model->savedCount() == saved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    for (Run& run : runs) {
        const auto flushStart = std::chrono::steady_clock::now();
        run.model->persistNow();
        const double flushMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flushStart).count();
        double spent = 0;
        for (double ms : run.each) spent += ms;
        std::sort(run.each.begin(), run.each.end());
        std::printf("items=%zu copies=%d main_ms_per_copy=%.3f mean_ms=%.3f p90_ms=%.3f save_wait_ms=%.2f\n",
                    run.model->history().items.size(), copies, run.each[run.each.size() / 2], spent / copies,
                    run.each[run.each.size() * 9 / 10], flushMs);
    }
    std::filesystem::remove_all(work);
    return 0;
}
