/*
 * Collects crashes through the process's handler and sends the reports that earlier runs left
 * behind. start() prepares the handler, or just the folder, and then sendWaitingReports() trims,
 * parses, counts, scrubs and posts the files. The files themselves are the queue: a kept file is
 * simply found again at the next start, and the callback of each post decides whether its file
 * stays. The free functions describe the system for the handler and gather the names the scrubber
 * needs, while DefaultsAllowanceStore lets the daily allowance live in the settings.
 */
#include "CorvaneApp/Diagnostics/CrashReports/CrashClientEngine.hpp"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPointer>
#include <system_error>

#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "CorvaneApp/Services/LaunchRules/BrokenPipeGuard.hpp"
#include "CrashReports/CrashReport.hpp"
#include "CrashReports/CrashReportAllowance.hpp"
#include "CrashReports/CrashReportPolicy.hpp"
#include "CrashReports/CrashReportScrubber.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Platform/CrashHandler/CrashHandler.hpp"
#include "Platform/CrashHandler/CrashSymbols.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// Uses the error_code overload, so a file that is already gone or cannot be deleted never throws
// into the sending loop or an answer's callback.
void removeQuietly(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

// Blocks the caller for at most 1000 ms. An error answer, a time-out or an empty reply gives an
// empty string, which the scrubber's list then leaves out.
std::string prettyHostname() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    const QDBusMessage answer = QDBusConnection::systemBus().call(call, QDBus::Block, 1000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
    return answer.arguments().first().value<QDBusVariant>().variant().toString().toStdString();
}

std::string osRelease() {
    std::string text;
    const auto file = readWholeFile("/etc/os-release").value_or("");
    if (const auto at = file.find("PRETTY_NAME="); at != std::string::npos) {
        // The key and its equals sign are 12 characters, so PRETTY_NAME="Some Linux 1" first
        // yields the quoted value, and the next line drops one character at each end.
        text = file.substr(at + 12, file.find('\n', at) - at - 12);
        if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
    }
    utsname names{};
    // The kernel is appended after the distribution, as in "Some Linux 1; Linux 6.1.0"; without a
    // distribution name it stands alone, with no separator.
    if (uname(&names) == 0) text += (text.empty() ? "" : "; ") + std::string(names.sysname) + " " + names.release;
    return text;
}

std::string architecture() {
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string("unknown");
}

}  // namespace

std::optional<std::string> DefaultsAllowanceStore::text(std::string_view key) const { return defaults_.string(key); }

std::optional<std::int64_t> DefaultsAllowanceStore::integer(std::string_view key) const {
    const auto value = defaults_.value(key);
    if (!value || !value->is_number()) return std::nullopt;
    // A stored fraction is cut towards zero, so 3.9 reads as 3; a value that is not a number reads
    // as absent.
    return value->is_number_integer() ? value->get<std::int64_t>() : static_cast<std::int64_t>(value->get<double>());
}

void DefaultsAllowanceStore::setText(std::string_view key, const std::string& value) { defaults_.set(key, value); }

void DefaultsAllowanceStore::setInteger(std::string_view key, std::int64_t value) { defaults_.set(key, value); }

CrashReportScrubber scrubberForThisMachine() {
    std::vector<std::string> computers;
    char host[256] = {};
    // The last byte is held back and stays zero, so even a name that fills the buffer is
    // terminated.
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
        const std::string name(host);
        computers.push_back(name);
        // A name such as "desk.lan" is listed whole and as "desk"; a name without a dot is listed
        // twice, the same both times.
        const auto label = name.substr(0, name.find('.'));
        if (!label.empty()) computers.push_back(label);
    }
    if (auto pretty = prettyHostname(); !pretty.empty()) computers.push_back(pretty);
    std::vector<std::string> users;
    if (const passwd* entry = getpwuid(getuid())) {
        if (entry->pw_name) users.emplace_back(entry->pw_name);
        if (entry->pw_gecos) {
            std::string full(entry->pw_gecos);
            // The gecos field holds comma-separated parts, and the full name is the text before
            // the first comma.
            full = full.substr(0, full.find(','));
            if (!full.empty()) users.push_back(full);
        }
    }
    return CrashReportScrubber(computers, users, locations::home());
}

CrashClientEngine::CrashClientEngine(Setup setup, CrashReportAllowance& allowance, DiagnosticsTransport& transport,
                                     QObject* parent)
    : QObject(parent), setup_(std::move(setup)), allowance_(allowance), transport_(transport) {
    // The function is stored here, not called: it runs when there are reports to send, so the
    // D-Bus wait is not spent at construction.
    if (!setup_.scrubber) setup_.scrubber = scrubberForThisMachine;
    beats_.setInterval(500);
    // The beat comes from a timer on the event loop, so it stops by itself when that loop is
    // blocked. The timer runs only while the handler is installed.
    connect(&beats_, &QTimer::timeout, this, [] { CrashHandler::beat(); });
}

CrashClientEngine::~CrashClientEngine() {
    // Unlike stop(), destruction leaves the folder alone, so unsent reports survive for the next
    // start.
    if (running_ && setup_.installsHandler) CrashHandler::uninstall();
}

void CrashClientEngine::start(const std::string& address) {
    if (running_) return;
    running_ = true;
    if (setup_.installsHandler) {
        CrashHandler::install({setup_.folder, setup_.version, osRelease(), architecture(), 5});
        // The crash handler installs signal handlers of its own: keep broken pipes with the guard.
        BrokenPipeGuard::reinstallHandler();
        beats_.start();
    } else {
        try {
            // Sending goes ahead even if the folder cannot be made.
            createFolders(setup_.folder);
        } catch (const FileError&) {
        }
    }
    sendWaitingReports(address);
}

void CrashClientEngine::stop() {
    if (!running_) return;
    running_ = false;
    beats_.stop();
    // The handler was given this folder at install, so it is uninstalled before the folder is
    // removed.
    if (setup_.installsHandler) CrashHandler::uninstall();
    std::error_code error;
    std::filesystem::remove_all(setup_.folder, error);
}

void CrashClientEngine::sendWaitingReports(const std::string& address) {
    auto reports = CrashHandler::reportsIn(setup_.folder);
    // The newest reports are kept; older ones beyond the limit go unsent.
    while (reports.size() > keptReports) {
        // The front of the list is the oldest report: with 23 files, three are deleted here and 20
        // remain.
        removeQuietly(reports.front());
        reports.erase(reports.begin());
    }
    // Without a usable target the remaining files stay on disk for a later start.
    const auto target = CrashReportPolicy::target(address);
    if (!target || reports.empty()) {
        emit sendingSettled();
        return;
    }
    const auto scrubber = setup_.scrubber();
    // An answer can come after the engine is destroyed, so the callback holds a guarded pointer
    // and its own copy of the path.
    QPointer<CrashClientEngine> self(this);
    for (const auto& path : reports) {
        auto report = parseRawCrashReport(readWholeFile(path).value_or(""));
        if (!report) {
            removeQuietly(path);
            continue;
        }
        // Taken only after parsing, so an unreadable file uses up none of the allowance. A report
        // the allowance refuses is deleted, not postponed.
        if (!allowance_.take(setup_.now())) {
            removeQuietly(path);
            continue;
        }
        nameFrames(*report);
        const auto body = writeJson(crashReportBody(*report, scrubber), JsonWriteOptions{false, true, false});
        DiagnosticsPost post{QString::fromStdString(target->address),
                             QByteArray::fromStdString(body),
                             {{QByteArrayLiteral("X-Corvane-Key"), QByteArray::fromStdString(target->key)}}};
        // Counted before posting, so an answer always finds its report in the count.
        ++pending_;
        transport_.post(post, [self, path](std::optional<int> status) {
            // For example, 503, 429 or no answer keeps the file, while 200 or 400 deletes it.
            const bool keep = !status || *status == 429 || *status >= 500;
            if (!keep) removeQuietly(path);
            Log::app().info(keep ? "crash report kept for a later launch" : "crash report sent");
            // The file has been dealt with by now; only the count and the signal need a living
            // engine.
            if (!self) return;
            --self->pending_;
            if (self->pending_ == 0) emit self->sendingSettled();
        });
    }
    // Covers the case where each report was dropped in the loop and no answer will come to raise
    // the signal.
    if (pending_ == 0) emit sendingSettled();
}

}  // namespace corvane

#include "moc_CrashClientEngine.cpp"
