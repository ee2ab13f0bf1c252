#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallWatch/CallVoices.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesHooks.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"

namespace corvane {

// Who is speaking on the other side: while recording, a voices listener over the other side's
// track numbers the people in the record every few seconds; at the stop, a kept call's record is
// numbered from the listener's report (or from its last answer when no report comes). Naming the
// other side stops it. Main thread only.
class CallSidesVoices final : public QObject {
    Q_OBJECT
public:
    // The hooks and services belong to the sides and outlive this object.
    CallSidesVoices(const CallSidesHooks& hooks, const CallSidesServices& services);
    ~CallSidesVoices() override;

    static constexpr double voicesEvery = 4;

    // Starts telling the voices of `track` apart, from `offset` seconds into the record, when the
    // settings switch it on and the other side is neither named nor one person.
    void listen(CallTrack& track, double offset);
    void numberSoFar();
    // The other side was named: the listener goes.
    void stopTellingApart();
    // A stop takes the listener over; the numbering so far stays for number() or numberFromSoFar().
    std::unique_ptr<CallVoiceListener> letGo();
    // Once the stop's tracks settled: the voices are no longer being told apart.
    void ended();
    // The final numbering of a kept call's record from the listener's report, with its log line.
    void number(const CallVoiceListener::Report& report, const std::vector<CallLanguageFollow::Timed>& words);
    // A listener that did not report within the track limit: the record is numbered from the last
    // spans it gave while recording, through the time they reached.
    void numberFromSoFar(const std::vector<CallLanguageFollow::Timed>& words);

    // The log line of a final numbering.
    static std::string voicesLine(const CallVoices::Outcome& outcome, const CallVoiceListener::Report& report,
                                  int thermal);
    // The hottest thermal zone below `root` against its trips, 0 to 3.
    static int thermalState(const std::filesystem::path& root = "/sys/class/thermal");

    bool listening() const { return listener_ != nullptr; }
    bool splitting() const { return splitting_; }

private:
    void log(const std::string& line) const { hooks_.log(line); }
    void setSplitting(bool splitting);
    void armLook();
    void whenAnswered(std::shared_ptr<std::future<std::optional<CallVoiceListener::SoFar>>> answer,
                      std::function<void(std::optional<CallVoiceListener::SoFar>)> then, int waitMs = 20);

    const CallSidesHooks& hooks_;
    const CallSidesServices& services_;

    std::unique_ptr<CallVoiceListener> listener_;
    // The track the listener hears, while it does.
    const CallTrack* track_ = nullptr;
    double from_ = 0;
    double through_ = 0;
    CallVoices::Numbering numbering_;
    // The listener's last answer while recording: what a report that never comes is made up from.
    std::optional<CallVoiceListener::SoFar> soFar_;
    std::unique_ptr<IslandClock::Task> looking_;
    bool asking_ = false;
    bool splitting_ = false;
};

}  // namespace corvane
