// How long the main loop's widest gap is while the sound server answers the program's first
// connection and then stalls, on a private PulseAudio server behind a door that holds every later
// connection: corvane-bench-audio-stall [rounds] (default 3). A 20 ms timer samples the main loop
// from before the devices open until it has turned 25 times with the listening connection held;
// the figure is the least of the rounds. Goal: under 200 ms. Exits 1 when the goal is missed.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "HeldDoor.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The longest gap in ms, or a negative figure when the round could not be measured.
qint64 widestGap() {
    test::TemporaryHome home;
    test::PrivateSoundServer server;
    if (!server.start({.microphone = true})) {
        std::fprintf(stderr, "sound server: %s\n", server.why().c_str());
        return -1;
    }
    test::HeldDoor door(home.root() / "door.sock", server.socket());
    if (!door.bound()) return -1;
    home.setEnv("PULSE_SERVER", "unix:" + (home.root() / "door.sock").string());
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int ticksWhileHeld = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (door.holding()) ++ticksWhileHeld;
    });
    clock.start();
    timer.start();
    qint64 result = -1;
    {
        auto devices = AudioDevices::pulseAudio();
        // The door opens in the end, should the main thread wait for it: the gap then shows it.
        const bool turned = test::waitUntil([&] { return ticksWhileHeld >= 25; }, 10s);
        if (!turned) door.release();
        test::waitUntil([&] { return ticksWhileHeld >= 25 || door.accepted() >= 2; }, 10s);
        if (devices->isReady() && door.accepted() >= 2) result = longest;
        door.release();
    }
    return result;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    test::ensureApplication();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qint64 best = -1;
    for (int round = 0; round < rounds; ++round) {
        const qint64 gap = widestGap();
        if (gap < 0) {
            std::fprintf(stderr, "corvane-bench-audio-stall: round %d could not be measured\n", round + 1);
            return 2;
        }
        std::printf("round %d: widest main-loop gap %lld ms\n", round + 1, static_cast<long long>(gap));
        best = best < 0 ? gap : std::min(best, gap);
    }
    const bool met = best < 200;
    std::printf("a stalled sound server: widest main-loop gap %lld ms   goal < 200 ms  %s\n",
                static_cast<long long>(best), met ? "met" : "MISSED");
    return met ? 0 : 1;
}
