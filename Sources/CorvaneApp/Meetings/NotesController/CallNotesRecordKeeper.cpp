#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"

namespace corvane {

namespace {

MeetingStore storeAt(const std::filesystem::path& root) { return root.empty() ? MeetingStore() : MeetingStore(root); }

}  // namespace

CallNotesRecordKeeper::CallNotesRecordKeeper(const std::filesystem::path& storeRoot, IslandClock* clock,
                                             std::function<void(const std::string&)> log)
    : store(storeAt(storeRoot)),
      recentCalls(std::make_unique<RecentCalls>(store)),
      // The live transcript's calm pauses run on the controller's clock.
      live(clock ? std::make_unique<CallNotesLive>(*clock) : std::make_unique<CallNotesLive>()),
      clock_(clock),
      log_(std::move(log)) {}

CallNotesRecordKeeper::~CallNotesRecordKeeper() = default;

void CallNotesRecordKeeper::setRecord(std::optional<MeetingRecord> next) {
    if (next == record) return;
    record = std::move(next);
    if (recordIsLive) live->follow(record, folder);
}

void CallNotesRecordKeeper::saveSoon() {
    pendingSave_.reset();
    if (!clock_) return saveNow();
    // The task dies with the keeper, so it may hold it.
    pendingSave_ = clock_->after(saveAfter, [this] { saveNow(); });
}

void CallNotesRecordKeeper::saveNow() {
    pendingSave_.reset();
    if (!folder || !record) return;
    try {
        store.saveTranscript(*record, *folder, "");
    } catch (const std::exception& error) {
        if (log_) log_(std::string("save FAILED: ") + error.what());
    }
}

}  // namespace corvane
