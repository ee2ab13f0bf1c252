/*
 * Decides when the crash client runs, from the configured address, the stored consent and whether
 * launch() has happened. The settings hold the answers, and both launch() and setEnabled() end in
 * apply(), which brings the client in line with them.
 */
#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"

#include "CrashReports/CrashReportPolicy.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// A missing or non-boolean value counts as false.
bool flag(const DefaultsStore& defaults, std::string_view key) {
    const auto value = defaults.value(key);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

CrashReporterController::CrashReporterController(std::optional<std::string> address, DefaultsStore& defaults,
                                                 CrashClient& client, CleanExitMarker marker, QObject* parent)
    : QObject(parent), address_(std::move(address)), defaults_(defaults), client_(client), marker_(std::move(marker)) {}

bool CrashReporterController::isEnabled() const { return flag(defaults_, enabledKey); }

bool CrashReporterController::hasQuestionWaiting() const {
    return isAvailable() && !isEnabled() && flag(defaults_, questionWaitingKey) && !flag(defaults_, askedAfterQuitKey);
}

void CrashReporterController::setEnabled(bool on) {
    // The answer is kept even without an address; the client only runs with one.
    if (on == isEnabled()) return;
    // Stored before apply(), which reads the answer back from the settings.
    defaults_.set(enabledKey, on);
    if (on) defaults_.remove(questionWaitingKey);
    apply();
    emit changed();
}

void CrashReporterController::launch() {
    if (!isAvailable() || launched_) return;
    // Set before apply(), which refuses to start the client until then.
    launched_ = true;
    const bool unexpected = marker_.beginRun();
    if (CrashReportPolicy::asksAfterUnexpectedQuit(true, isEnabled(), flag(defaults_, askedAfterQuitKey), unexpected))
        defaults_.set(questionWaitingKey, true);
    apply();
}

void CrashReporterController::endRun() {
    if (launched_) marker_.endRun();
}

// May be called repeatedly: running_ keeps start and stop strictly alternating. The dereference
// below relies on shouldRun refusing an absent address.
void CrashReporterController::apply() {
    if (CrashReportPolicy::shouldRun(address_, isEnabled())) {
        if (running_ || !launched_) return;
        client_.start(*address_);
        running_ = true;
    } else if (running_) {
        client_.stop();
        running_ = false;
    }
}

}  // namespace corvane

#include "moc_CrashReporterController.cpp"
