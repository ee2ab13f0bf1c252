/*
 * Reads permissions through the probe and walks a person through the ones that are off. The two
 * switch functions wait briefly and then try to open a list, unless the permission has arrived by
 * then. The sweep does the same for a row of steps: `run` builds a shared `Run`, whose `advance`
 * asks one step, returns, and is called again after the pause until none is left. Every wait goes
 * through a `Wait` function, with a Qt timer as the fallback.
 */
#include "CorvaneApp/Services/PermissionSweep.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "Foundation/Log.hpp"
#include "Platform/Permissions/PermissionProbe.hpp"
#include "Text/Localization.hpp"

namespace corvane {

bool permissionGranted(PermissionKind kind, PermissionProbe& probe) {
    switch (kind) {
        case PermissionKind::screenRecording:
            return probe.canReadScreen();
        case PermissionKind::accessibility:
            return probe.canSynthesizeInput();
        case PermissionKind::inputMonitoring:
            return probe.canListenToKeys();
        case PermissionKind::microphone:
            return probe.microphoneReachable();
        case PermissionKind::calendar:
            return probe.calendarStoreAnswers();
    }
    // Reached only by a value outside the enumerators, which counts as not granted.
    return false;
}

std::string PermissionPage::button() { return l10n::tr("Open Settings"); }

// With none here, `isShown` is false and `open` returns false before it reaches the desktop.
std::optional<std::string> PermissionPage::address() const { return std::nullopt; }

bool PermissionPage::open() const {
    auto where = address();
    if (!where) return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(*where)));
}

namespace {

void mainThreadWait(double seconds, std::function<void()> then) {
    auto* app = QCoreApplication::instance();
    if (!app) {
        then();
        return;
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), app, std::move(then));
}

// Waits, then opens the kind's list unless the permission arrived in the meantime.
void openListUnlessOn(PermissionKind kind, std::function<bool()> isOn, const PermissionSweep::Wait& wait) {
    (wait ? wait : PermissionSweep::Wait(mainThreadWait))(PermissionSweep::pause, [kind, isOn = std::move(isOn)] {
        // Asked after the wait, not before it, to catch a permission granted during the pause. A
        // missing `isOn` counts as off.
        if (isOn && isOn()) return;
        auto page = PermissionPage::permission(kind);
        if (!page.open()) Log::category("permissions").info(std::string("still off: ") + std::string(toString(kind)));
    });
}

}  // namespace

namespace PermissionSwitch {

void allowInputMonitoring(const std::function<void()>& applyHotkey, const std::function<bool()>& canWatchHoldKey,
                          std::function<bool()> isOn, const PermissionSweep::Wait& wait) {
    if (applyHotkey) applyHotkey();
    // Checked after the hotkey is applied, since the rebuilt watch may already work and then no
    // list is needed. A missing check counts as unable to watch.
    if (canWatchHoldKey && canWatchHoldKey()) return;
    openListUnlessOn(PermissionKind::inputMonitoring, std::move(isOn), wait);
}

void allowAccessibility(std::function<bool()> isOn, const PermissionSweep::Wait& wait) {
    openListUnlessOn(PermissionKind::accessibility, std::move(isOn), wait);
}

}  // namespace PermissionSwitch

namespace PermissionSweep {

std::string stepName(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::microphone:
            return l10n::tr("Microphone");
        case PermissionKind::calendar:
            return l10n::tr("Calendar");
        case PermissionKind::inputMonitoring:
            return l10n::tr("Keyboard events (XInput 2)");
        case PermissionKind::accessibility:
            return l10n::tr("Synthetic input (XTest)");
        case PermissionKind::screenRecording:
            return systemName(kind);
    }
    return {};
}

namespace {

// State of one sweep. No owner outside holds it while it waits: the callbacks capture `self` and
// keep it alive from step to step.
struct Run : std::enable_shared_from_this<Run> {
    std::function<std::vector<Step>()> makeSteps;
    std::function<void(std::vector<std::string>)> done;
    Wait wait;
    std::vector<Step> steps;
    size_t next = 0;

    void advance() {
        while (next < steps.size()) {
            // The index moves on before the request is made, so a step is asked at most once, even
            // if it stays unsatisfied. With the first of three steps satisfied, this call skips
            // it, asks the second and leaves `next` at 2 for the third.
            Step& step = steps[next++];
            if (step.isSatisfied && step.isSatisfied()) continue;
            auto self = shared_from_this();
            // The step's request settles (a dialog answered, a list opened) before the next one.
            auto answered = std::make_shared<bool>(false);
            auto afterAsk = [self, answered] {
                if (*answered) return;  // a request that reports twice still moves the sweep on once
                *answered = true;
                self->wait(pause, [self] { self->advance(); });
            };
            if (step.ask)
                step.ask(afterAsk);
            else
                afterAsk();
            // The loop resumes only through `afterAsk`, so `ask` has to call back for the sweep to
            // go on.
            return;
        }
        // Built afresh, so the report reflects the state after all requests. A step without
        // `isSatisfied` is always listed as missing.
        std::vector<std::string> missing;
        for (auto& step : makeSteps())
            if (!(step.isSatisfied && step.isSatisfied())) missing.push_back(step.name);
        if (done) done(std::move(missing));
    }
};

}  // namespace

void run(std::function<std::vector<Step>()> makeSteps, std::function<void(std::vector<std::string>)> done, Wait wait) {
    // Must be a shared pointer before `advance` runs, because `shared_from_this` throws on an
    // object that none owns.
    auto sweep = std::make_shared<Run>();
    sweep->makeSteps = std::move(makeSteps);
    sweep->done = std::move(done);
    sweep->wait = wait ? std::move(wait) : Wait(mainThreadWait);
    sweep->steps = sweep->makeSteps ? sweep->makeSteps() : std::vector<Step>{};
    // The final report calls `makeSteps` again, and an empty function would throw there. The stub
    // makes the sweep report an empty list instead.
    if (!sweep->makeSteps) sweep->makeSteps = [] { return std::vector<Step>{}; };
    // If every step is already satisfied, `done` is called before `run` returns.
    sweep->advance();
}

}  // namespace PermissionSweep

}  // namespace corvane
