/*
 * Loads the stored calls on a pool thread, then publishes the rows and the week's count in the
 * model, signalling only what changed. Views pair startWatching() with stopWatching(), and while
 * the folder watch is held, a change in the folder runs refresh() again. Each load takes a
 * generation number at its start, so overlapping loads may finish in any order.
 */
#include "CorvaneApp/Meetings/RecentCalls.hpp"

#include <QString>
#include <filesystem>
#include <system_error>

#include "CorvaneApp/Services/BlockingWork.hpp"

namespace corvane {

RecentCalls::RecentCalls(MeetingStore store, Clock now, CallsCard::Calendar calendar, Reader reader, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      now_(now ? std::move(now) : Clock([] { return Date::now(); })),
      reader_(reader ? std::move(reader) : Reader([](const MeetingStore& store) { return store.calls(); })),
      calendar_(std::move(calendar)) {}

// store_ stays empty here, which makes refresh() and watchFolder() return at once.
RecentCalls::RecentCalls(std::vector<CallsCard::Row> rows, std::optional<int64_t> week, QObject* parent)
    : QObject(parent), rows_(std::move(rows)), loaded_(true) {
    week_ = week.value_or(static_cast<int64_t>(rows_.size()));
}

void RecentCalls::refresh() {
    if (!store_) return;
    const uint64_t generation = ++generation_;
    // The pool task gets its own copies: it touches nothing of this model.
    BlockingWork::run(
        this,
        [store = *store_, now = now_(), calendar = calendar_, reader = reader_] {
            const auto calls = reader(store);
            Loaded loaded;
            loaded.rows = CallsCard::rows(
                calls, [&store](const std::filesystem::path& folder) { return store.notesPage(folder); });
            loaded.week = CallsCard::thisWeek(calls, now, calendar);
            return loaded;
        },
        [this, generation](Loaded loaded) {
            // With loads 1 and 2 started, load 1 coming back raises finished_ but finds
            // generation_ at 2 and is dropped.
            ++finished_;
            // A newer load started meanwhile: its result is the one that counts.
            if (generation != generation_) return;
            publish(std::move(loaded));
        });
}

// rowsChanged goes out before week_ is set, so a directly connected slot still reads the old
// count. loadedChanged comes last, once both values are in place.
void RecentCalls::publish(Loaded loaded) {
    if (loaded.rows != rows_) {
        rows_ = std::move(loaded.rows);
        emit rowsChanged();
    }
    if (loaded.week != week_) {
        week_ = loaded.week;
        emit weekChanged();
    }
    if (!loaded_) {
        loaded_ = true;
        emit loadedChanged();
    }
}

void RecentCalls::startWatching() {
    refresh();
    if (watchers_++ == 0) watchFolder();
}

void RecentCalls::stopWatching() {
    // An unmatched stop leaves the count at 0; a negative one would keep the next start from
    // setting the watch.
    if (watchers_ > 0) --watchers_;
    if (watchers_ > 0) return;
    watch_.reset();
}

void RecentCalls::watchFolder() {
    if (!store_ || watch_) return;
    std::error_code error;
    if (!std::filesystem::is_directory(store_->root, error)) return;
    auto watch = std::make_unique<QFileSystemWatcher>();
    // The folder itself only: its entries coming, going and being renamed, not the files inside
    // each call folder.
    if (!watch->addPath(QString::fromStdString(store_->root.string()))) return;
    connect(watch.get(), &QFileSystemWatcher::directoryChanged, this, [this] { refresh(); });
    // Kept only after the path was accepted, so watching() stays false when the folder is missing
    // or cannot be watched.
    watch_ = std::move(watch);
}

}  // namespace corvane

#include "moc_RecentCalls.cpp"
