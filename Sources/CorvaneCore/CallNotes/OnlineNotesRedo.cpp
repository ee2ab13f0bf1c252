/*
 * Holds the rules for trying missed online notes again, each worked out from its arguments alone.
 * withoutNotes makes the writer record of a missed call, waiting picks the calls to try now, and
 * nextLook gives the time to look again. step then decides by the route what happens to one call,
 * and afterFailedTry sets its next wait or ends its tries. Nothing is stored here, so a returned
 * record has an effect only once the caller saves it.
 */
#include "CallNotes/OnlineNotesRedo.hpp"

#include <algorithm>

namespace corvane {

int64_t OnlineNotesRedo::maxTriesFor(const MeetingNotesWriter& writer) {
    return writer.noNotesYet ? triesWithoutNotes : maxTries;
}

// Without a notBefore there is no wait, and a time equal to `now` is due already.
bool OnlineNotesRedo::isDue(const MeetingNotesWriter& writer, Date now) {
    return writer.waitsForOnline && writer.onlineTries < maxTriesFor(writer) &&
           (!writer.notBefore || *writer.notBefore <= now);
}

std::vector<OnlineNotesRedo::Call> OnlineNotesRedo::waiting(const std::vector<Call>& calls, Date now) {
    std::vector<Call> due;
    for (const Call& call : calls) {
        const MeetingRecord& record = call.second;
        // A call still under way never waits.
        if (!record.notesWriter || !record.endedAt) continue;
        if (isDue(*record.notesWriter, now)) due.push_back(call);
    }
    // Sorted before the cut, so that the calls kept are the newest; equal start times keep their
    // given order.
    std::stable_sort(due.begin(), due.end(),
                     [](const Call& a, const Call& b) { return a.second.startedAt > b.second.startedAt; });
    if (due.size() > perReturn) due.resize(perReturn);
    return due;
}

std::optional<Date> OnlineNotesRedo::nextLook(const std::vector<Call>& calls, Date now) {
    std::optional<Date> earliest;
    for (const Call& call : calls) {
        const MeetingRecord& record = call.second;
        if (!record.notesWriter || !record.endedAt) continue;
        const MeetingNotesWriter& writer = *record.notesWriter;
        // Passes over calls with no tries left, and those with no time set, which a timer could
        // not help.
        if (!writer.waitsForOnline || writer.onlineTries >= maxTriesFor(writer) || !writer.notBefore) continue;
        // A time already past would ask for a look at once, again and again, so such a call gives
        // an hour from now.
        const Date look = *writer.notBefore > now ? *writer.notBefore : now.addingSeconds(lookAgainAfter);
        if (!earliest || look < *earliest) earliest = look;
    }
    return earliest;
}

// An unknown earlier state counts as not online, so a first report of a connection starts a pass.
bool OnlineNotesRedo::shouldStart(std::optional<bool> wasOnline, bool isOnline) {
    return isOnline && wasOnline != true;
}

OnlineNotesRedo::Step OnlineNotesRedo::step(const OnlineNotesRoute& route, const std::optional<MeetingNotesWriter>&) {
    const auto reason = route.reason();
    if (!reason) return Step::send;
    // The call's own transcript rules the service out for good; anything else may change.
    if (*reason == OnlineNotesRoute::Reason::tooShort || *reason == OnlineNotesRoute::Reason::tooLong)
        return Step::leave;
    return Step::stop;
}

std::optional<MeetingNotesWriter> OnlineNotesRedo::withoutNotes(const Missed& missed, Date now) {
    if (std::holds_alternative<Missed::Failed>(missed.value))
        return MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::failed, now,
                                           now.addingSeconds(lookAgainAfter));
    // No time is passed here, unlike for a failure, which waits an hour. Other local reasons give
    // no record at all.
    if (std::get<Missed::Local>(missed.value).reason == OnlineNotesRoute::Reason::offline)
        return MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::offline, now);
    return std::nullopt;
}

MeetingNotesWriter OnlineNotesRedo::afterFailedTry(MeetingNotesWriter writer, bool neverLeft, Date now) {
    if (neverLeft) {
        // A request that never left is not a try: it is given back and the call stays due.
        writer.onlineTries = std::max<int64_t>(0, writer.onlineTries - 1);
        return writer;
    }
    // A call with notes of its own ends here. The bounds also keep the index below within the
    // three waits, and a third try ends the call, in line with triesWithoutNotes.
    if (!writer.noNotesYet || writer.onlineTries > 2 || writer.onlineTries < 0) return stopped(std::move(writer));
    writer.noNotesYet = MeetingNotesWriter::NoNotesYet::failed;
    // One try made picks index 1, six hours; two pick a day.
    writer.notBefore = now.addingSeconds(retryWaits[static_cast<std::size_t>(writer.onlineTries)]);
    return writer;
}

// Clearing waitsForOnline is what makes isDue and nextLook pass the call over; the count of tries
// stays.
MeetingNotesWriter OnlineNotesRedo::stopped(MeetingNotesWriter writer) {
    writer.waitsForOnline = false;
    writer.noNotesYet.reset();
    writer.notBefore.reset();
    return writer;
}

}  // namespace corvane
