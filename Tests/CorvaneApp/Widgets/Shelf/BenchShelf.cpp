// Measures what one file added to the shelf folder costs the main thread, with the shelf holding a
// given number of items: the real shelf model and its folder watch over a temporary folder, as
// with the island closed. Prints one line per size:
//   items=<n> main_ms_per_file=<ms> worst_ms=<ms>
//
//   corvane-bench-shelf [SIZES…]        (default: 100 1000 10000)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "Support/Island/HandClock.hpp"

namespace {

using namespace corvane;

double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void touch(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::write(fd, "x", 1) != 1) std::perror("corvane-bench-shelf");
        ::close(fd);
    }
}

// Runs the event loop until the model reports a change or a few seconds pass; false on the latter.
bool waitForChange(ShelfModel& model) {
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    QObject::connect(&model, &ShelfModel::itemsChanged, &loop, [&] { loop.exit(0); });
    timeout.start(5000);
    return loop.exec() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100, 1000, 10000};
    const int added = 20;
    char pattern[] = "/tmp/cvbs.XXXXXX";
    const std::filesystem::path work = ::mkdtemp(pattern);
    for (int size : sizes) {
        const WorkspaceLayout layout{work / std::to_string(size)};
        layout.ensureExists();
        for (int i = 0; i < size; ++i) touch(layout.tray() / ("item " + std::to_string(i) + ".txt"));
        test::HandClock clock;
        ShelfModel::Services services = ShelfModel::desktopServices();
        services.clock = &clock;
        ShelfModel model(layout, std::move(services));
        model.start();
        QCoreApplication::processEvents();
        double total = 0;
        double worst = 0;
        int seen = 0;
        for (int i = 0; i < added; ++i) {
            const double before = threadMs();
            touch(layout.tray() / ("added " + std::to_string(i) + ".txt"));
            if (!waitForChange(model)) continue;
            const double spent = threadMs() - before;
            total += spent;
            worst = std::max(worst, spent);
            ++seen;
        }
        std::printf("items=%zu main_ms_per_file=%.3f worst_ms=%.3f seen=%d/%d\n", model.items().size(),
                    seen ? total / seen : 0.0, worst, seen, added);
    }
    std::filesystem::remove_all(work);
    return 0;
}
