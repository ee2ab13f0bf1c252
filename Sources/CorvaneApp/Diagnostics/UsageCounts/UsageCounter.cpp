/*
 * Gathers usage events in a queue, posts them in batches and saves the remainder across a quit,
 * all gated by a configured endpoint and the person's stored answer. Events enter through record,
 * which drops them before launch; a send starts from a full enough queue or from the timer's
 * round, and one post runs at a time. A batch stays queued until the transport answers. Switching
 * off clears the queue, the install id, the day stamp and the waiting file together.
 */
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"

#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <system_error>

#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "Diagnostics/SystemFacts.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Version.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "UsageCounts/OwnerMark.hpp"

namespace corvane {

namespace {

void removeQuietly(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

std::string firstLine(const std::filesystem::path& path) {
    std::string text;
    for (char c : readWholeFile(path).value_or("")) {
        if (c == '\n') break;
        text += c;
    }
    // Device-tree strings end in a NUL, so NULs are trimmed along with white space. A file holding
    // nothing else gives an empty string, which the caller treats as absent.
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '\0'))
        text.pop_back();
    return text;
}

}  // namespace

UsageContext linuxUsageContext() {
    // The distribution's version: Debian's numeric version file, else os-release's VERSION_ID.
    auto os = firstLine("/etc/debian_version");
    // Only digits and dots pass as a version: "12.5" is taken, while "trixie/sid" falls through to
    // os-release.
    if (os.empty() || !std::isdigit(static_cast<unsigned char>(os.front())) ||
        !std::all_of(os.begin(), os.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }))
        os = SystemFacts::osReleaseValue(readWholeFile("/etc/os-release").value_or(""), "VERSION_ID").value_or("");
    auto model = firstLine("/sys/class/dmi/id/product_name");
    if (model.empty()) model = firstLine("/proc/device-tree/model");
    std::string dashed;
    bool inSpace = false;
    for (char c : model) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A run of white space becomes one dash, so "Foo  Bar 2" turns into "Foo-Bar-2".
            if (!inSpace) dashed += '-';
            inSpace = true;
        } else {
            dashed += c;
            inSpace = false;
        }
    }
    const QStringList languages = QLocale::system().uiLanguages();
    const QString language = languages.isEmpty() ? QLocale::system().name() : languages.first();
    return UsageContext(kVersion, kVersion, os.empty() ? "unknown" : os, dashed.empty() ? "unknown" : dashed,
                        language.toStdString());
}

UsageCounter::UsageCounter(Setup setup, DefaultsStore& defaults, DiagnosticsTransport& transport, QObject* parent)
    : QObject(parent),
      endpoint_(std::move(setup.endpoint)),
      folder_(std::move(setup.folder)),
      now_(setup.now ? std::move(setup.now) : Date::now),
      roundEvery_(setup.roundEvery),
      context_(setup.context ? std::move(setup.context) : linuxUsageContext),
      defaults_(defaults),
      transport_(transport) {
    // The person's answer holds whether or not a collector is configured: without one nothing is
    // counted or sent, but the switch and the question still show what was chosen.
    const auto stored = defaults_.value(enabledKey);
    // A stored value that is not a boolean is passed on as no answer.
    enabled_ = UsagePolicy::isOn(stored && stored->is_boolean() ? std::optional(stored->get<bool>()) : std::nullopt);
    if (roundEvery_) rounds_.setInterval(*roundEvery_);
    connect(&rounds_, &QTimer::timeout, this, &UsageCounter::runRound);
}

std::filesystem::path UsageCounter::ownerFile() const { return folder_ / OwnerMark::fileName; }

void UsageCounter::launch() {
    if (!isAvailable() || launched_) return;
    launched_ = true;
    auto loaded = decodeWaitingFile(readWholeFile(waitingFile()).value_or(""));
    // The file goes even when counting is off, so events of an earlier run do not stay on disk.
    removeQuietly(waitingFile());
    if (!keeps()) return;
    if (loaded) queue_ = std::move(*loaded);
    record(UsageEvent::appOpened());
    startRounds();
}

void UsageCounter::record(const UsageEvent& event) {
    if (!launched_ || !keeps()) return;
    queue_.append(UsageRecord(event, now_(), randomUuid()));
    if (queue_.count() >= UsagePolicy::sendAtCount) {
        // The send goes through the event loop, so record returns before any posting starts.
        // Several may be queued; send turns away those that arrive while a post is out.
        QPointer<UsageCounter> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->send();
            },
            Qt::QueuedConnection);
    }
}

void UsageCounter::choose(bool on, UsageEvent::Origin origin) {
    // Answering counts as having been asked even when the answer changes nothing; in that case no
    // change is announced.
    defaults_.set(askedKey, true);
    if (on == enabled_) return;
    // Set before record, which reads it through keeps() and would otherwise drop the event that
    // counting started.
    enabled_ = on;
    defaults_.set(enabledKey, on);
    if (on) {
        record(UsageEvent::countsStarted(origin));
        startRounds();
    } else {
        forget();
    }
    emit changed();
}

// With the install id removed, counting that is switched on again later runs under a new one.
void UsageCounter::forget() {
    rounds_.stop();
    queue_ = UsageQueue();
    defaults_.remove(installKey);
    defaults_.remove(dayActiveKey);
    removeQuietly(waitingFile());
}

void UsageCounter::startRounds() {
    if (!launched_ || !roundEvery_ || rounds_.isActive()) return;
    rounds_.start();
}

void UsageCounter::runRound() {
    if (!launched_ || !keeps()) return;
    const Date now = now_();
    const auto stored = defaults_.number(dayActiveKey);
    const std::optional<Date> lastDay = stored ? std::optional(Date{*stored}) : std::nullopt;
    if (UsagePolicy::dayActiveIsDue(lastDay, now, localDayText) && daySnapshot_) {
        if (auto event = daySnapshot_()) {
            record(*event);
            // Stamped only when the snapshot gave an event, so a round without one tries again
            // next time. Recording comes before the send check below, which therefore counts the
            // summary too.
            defaults_.set(dayActiveKey, now.secondsSince1970);
        }
    }
    if (UsagePolicy::sendIsDue(queue_.count(), lastTry_, now)) send();
}

// Made on first use, while a batch's body is being built, then stored so that later batches carry
// the same id.
std::string UsageCounter::installId() {
    if (auto stored = defaults_.string(installKey)) return *stored;
    std::string made = randomUuid();
    std::transform(made.begin(), made.end(), made.begin(), [](char c) { return char(std::tolower(c)); });
    defaults_.set(installKey, made);
    return made;
}

void UsageCounter::send() {
    if (sending_ || !endpoint_ || !keeps()) return;
    const Date now = now_();
    const auto batch = queue_.nextBatch(now);
    if (batch.empty()) {
        queue_.remove({}, now);
        return;
    }
    const auto owner = readWholeFile(ownerFile());
    std::string body;
    try {
        body = usageBody(installId(), context_(), batch, owner);
    } catch (const std::exception&) {
        return;
    }
    // Reached only with a finished body: a failure above leaves the queue and the time of the last
    // try untouched.
    sending_ = true;
    lastTry_ = now;
    std::set<std::string> ids;
    for (const auto& record : batch) ids.insert(record.id);
    QPointer<UsageCounter> self(this);
    DiagnosticsPost post{QString::fromStdString(*endpoint_), QByteArray::fromStdString(body), {}};
    transport_.post(post, [self, ids = std::move(ids)](std::optional<int> status) {
        if (!self) return;
        self->sending_ = false;
        const auto outcome = UsagePolicy::outcome(status);
        // If counting was switched off while the post was out, the queue has been cleared already.
        // A kept outcome leaves the batch in place for a later send.
        if (self->keeps() && outcome != UsagePolicy::Outcome::kept) self->queue_.remove(ids, self->now_());
        emit self->sendFinished();
    });
}

void UsageCounter::willQuit() {
    rounds_.stop();
    // A batch still awaiting its answer is saved too, since it has not left the queue.
    if (!launched_ || !keeps() || queue_.isEmpty()) return;
    tryWriteFileAtomically(waitingFile(), encodeWaitingFile(queue_));
}

}  // namespace corvane

#include "moc_UsageCounter.cpp"
