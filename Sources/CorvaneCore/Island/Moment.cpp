/*
 * Keeps each moment's name, log label, sound and tick in one table, and limits how often a moment
 * is announced. The accessors use the enumerator's value as the row index, while parseMoment() and
 * kAllMoments walk the rows. MomentDedupe works apart from the table, on the times it has
 * admitted.
 */
#include "Island/Moment.hpp"

namespace corvane {

namespace {

// An empty sound or tick means the moment has none. The views point at string literals, so what
// toString() and row() return stays valid for the whole run.
struct MomentRow {
    Moment moment;
    std::string_view name;
    std::string_view row;
    std::optional<CorvaneSound> sound;
    std::optional<FeedbackTick> tick;
};

// Rows must follow the enumeration's order: two swapped rows would compile and give each moment
// the other's name, sound and tick. A missing row would leave a blank entry at the end of the
// table.
constexpr std::array<MomentRow, kMomentCount> kTable{{
    {Moment::gateArrived, "gateArrived", "M1", CorvaneSound::needsYou, std::nullopt},
    {Moment::approved, "approved", "M2", CorvaneSound::approved, FeedbackTick::firm},
    {Moment::denied, "denied", "M3", std::nullopt, FeedbackTick::firm},
    {Moment::agentFinished, "agentFinished", "M4", CorvaneSound::done, std::nullopt},
    {Moment::agentFailed, "agentFailed", "M5", CorvaneSound::wentWrong, std::nullopt},
    {Moment::pointerArrived, "pointerArrived", "M10", std::nullopt, FeedbackTick::light},
    {Moment::islandOpened, "islandOpened", "M10", std::nullopt, std::nullopt},
    {Moment::islandClosed, "islandClosed", "M11", std::nullopt, std::nullopt},
    {Moment::tabChanged, "tabChanged", "M12", std::nullopt, FeedbackTick::light},
    {Moment::listeningStarted, "listeningStarted", "M13", std::nullopt, std::nullopt},
    {Moment::listeningStopped, "listeningStopped", "M14", std::nullopt, std::nullopt},
    {Moment::copied, "copied", "M15", std::nullopt, std::nullopt},
    {Moment::pastedFromHistory, "pastedFromHistory", "M16", std::nullopt, std::nullopt},
    {Moment::fileOver, "fileOver", "M17", std::nullopt, std::nullopt},
    {Moment::fileDropped, "fileDropped", "M18", std::nullopt, FeedbackTick::settle},
    {Moment::dropRefused, "dropRefused", "M19", std::nullopt, std::nullopt},
    {Moment::permissionNeeded, "permissionNeeded", "M20", std::nullopt, std::nullopt},
    {Moment::permissionFixed, "permissionFixed", "M20", std::nullopt, std::nullopt},
    {Moment::keepAwakeOn, "keepAwakeOn", "M21", std::nullopt, std::nullopt},
    {Moment::keepAwakeStopped, "keepAwakeStopped", "M21", std::nullopt, std::nullopt},
    {Moment::usageLimitClose, "usageLimitClose", "M22", std::nullopt, std::nullopt},
    {Moment::outputSwitched, "outputSwitched", "M23", std::nullopt, std::nullopt},
    {Moment::scrolledToEnd, "scrolledToEnd", "M25", std::nullopt, FeedbackTick::light},
}};

// The index is not checked, so the moment must be a declared enumerator.
const MomentRow& entry(Moment moment) { return kTable[static_cast<std::size_t>(moment)]; }

}  // namespace

// Copied from the table, so the order is that of the rows.
const std::array<Moment, kMomentCount> kAllMoments = [] {
    std::array<Moment, kMomentCount> all{};
    for (std::size_t i = 0; i < kMomentCount; ++i) all[i] = kTable[i].moment;
    return all;
}();

std::string_view toString(Moment moment) { return entry(moment).name; }

// Only names are compared, so a label such as "M17" gives none.
std::optional<Moment> parseMoment(std::string_view text) {
    for (const MomentRow& candidate : kTable) {
        if (candidate.name == text) return candidate.moment;
    }
    return std::nullopt;
}

std::string_view row(Moment moment) { return entry(moment).row; }
std::optional<CorvaneSound> sound(Moment moment) { return entry(moment).sound; }
std::optional<FeedbackTick> tick(Moment moment) { return entry(moment).tick; }

bool MomentDedupe::admit(Moment moment, Date at) {
    if (auto found = last.find(moment); found != last.end()) {
        const double elapsed = at.secondsSince(found->second);
        // A refusal leaves the record alone: admitted at 0, a moment is refused at 0.2 and
        // admitted again at 0.3. Without the test for a negative elapsed time, a clock set back
        // would silence the moment until it caught up.
        if (elapsed >= 0 && elapsed < window) return false;
    }
    last[moment] = at;
    return true;
}

}  // namespace corvane
