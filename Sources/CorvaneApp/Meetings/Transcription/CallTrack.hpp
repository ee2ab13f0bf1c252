#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallAudioTee.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "Dictation/DictationTranscript.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

// One side's live transcription: listeners race on the side's sound through the track's tee, the
// winner's final lines become events, the words being heard go to the hearing, and the track
// settles within a limit when the call ends. Lives on the thread that owns it (the main thread);
// analyzer results come onto it by queued calls.
class CallTrack : public QObject {
    Q_OBJECT
public:
    struct Listening {
        double from = 0;
        std::string language;
        bool operator==(const Listening&) const = default;
    };
    struct Switched {
        double seam = 0;
        std::string language;
        std::vector<MeetingSegment> lines;
        std::optional<std::string> keptAs;
        bool operator==(const Switched&) const = default;
    };
    using Event = std::variant<MeetingSegment, Listening, Switched, MeetingShadowLine, MeetingUnheard>;
    using Hearing = std::function<void(const std::vector<MeetingSegment>&, const std::string&)>;

    static constexpr double kKeep = 90;          // seconds the tee replays
    static constexpr double kHeardSpan = 400;    // seconds of a take's lines kept after the decision
    static constexpr size_t kRecentWords = 300;  // a take's final words and a quick's said words
    static constexpr int64_t kDecideAfter = 200;
    static constexpr int64_t kMixedDecideAfter = 600;

    CallTrack(MeetingSpeaker speaker, CallListeners listeners, std::function<bool(const std::string&)> canRead,
              std::vector<std::string> vocabulary, std::function<void(const std::string&)> log,
              std::function<void(const Event&)> onEvent, std::shared_ptr<SpeechEngine> engine,
              TextLanguageReader reader, QObject* parent = nullptr);
    ~CallTrack() override;

    void setOnHearing(Hearing onHearing) { onHearing_ = std::move(onHearing); }
    // What times the limits of a finish and of a quiet spell, and how long a finish waited: the
    // event loop and the wall clock unless a clock is given here (a test's, moved by hand). Given
    // before the first of them, it must outlive the track.
    void setClock(IslandClock& clock) { clock_ = &clock; }

    void begin(std::vector<CallLanguageFollow::Listener> listeners, SpeechFormat format, double offset,
               AnalyzerStream input);
    // A finish without a limit of its own: it waits until its listeners are done or stopWaiting().
    static constexpr std::chrono::milliseconds kNoLimit{-1};

    // Both return at once and call `done` on this object's thread when the work is over.
    void finish(std::chrono::milliseconds within, std::function<void()> done);
    void abandon(std::function<void()> done);
    // A finish still waiting for its listeners ends now, as its limit would: for an owner that
    // keeps the limit on a clock of its own.
    void stopWaiting();
    // The side's input went quiet (its stream ended or was lost): every listener ends the
    // utterance it is hearing once it has heard what came, so the words being heard become lines
    // (an undecided race is decided on the lines it holds, as a finish would); words still being
    // heard after `within` are let go. Input that comes later is heard as before.
    void settleHeard(std::chrono::milliseconds within);
    bool settlingHeard() const { return quieting_; }

    MeetingSpeaker speaker() const { return speaker_; }
    const std::vector<std::string>& languages() const { return languages_; }
    const std::vector<CallLanguageFollow::Timed>& words() const { return words_; }
    CallAudioTee& tee() { return *tee_; }
    // Seconds of sound handed in that the slowest listener has not heard yet: what waits in the
    // tee for its lanes and what the analyzers hold in their own queues.
    double behind() const;

    // Read back by the tests.
    size_t laneCount() const { return lanes_.size(); }
    bool hasQuick() const;

private:
    struct Lane;
    struct Feeding;
    struct Take;
    struct Quick;
    struct Line {
        MeetingSegment segment;
        double weighted = 0;
        int64_t scored = 0;
        std::optional<std::string> language;
        std::vector<CallLanguageFollow::Timed> words;
    };

    std::shared_ptr<Lane> open(std::optional<double> from, std::vector<SpeechModule> modules, bool listed);
    void release(const std::shared_ptr<Lane>& lane, const std::string& module);
    void quicken(const std::vector<std::shared_ptr<Take>>& takes, std::optional<double> from);
    std::vector<SpeechModule> quickModules(const std::vector<std::shared_ptr<Take>>& takes) const;
    void attachQuick(const std::vector<std::shared_ptr<Take>>& takes, const std::vector<SpeechModule>& modules,
                     const std::shared_ptr<Lane>& lane);
    void stopQuick(Take& take);
    void dropTake(const std::shared_ptr<Take>& take);

    void onResult(const std::shared_ptr<Lane>& lane, const SpeechResult& result);
    void lost(const std::shared_ptr<Take>& take, const SpeechResult& result);
    void sendUnheard(Take& take, double until);
    void onFailed(const std::shared_ptr<Lane>& lane, const std::string& module, const std::string& error);
    void onFinished(const std::shared_ptr<Lane>& lane);

    std::vector<std::shared_ptr<Take>> liveTakes() const;
    bool isLive(const Take& take) const;
    // `told`: the language the engine heard the lines in, which counts before what the text reads as.
    void received(const std::vector<CallListening::Heard>& heard, const std::shared_ptr<Take>& take,
                  const std::optional<std::string>& told = std::nullopt);
    void remember(Take& take, Line line);
    void trim(Take& take);
    void send(const Event& event);

    std::vector<TranscriptRace::Candidate> candidates() const;
    std::optional<double> confidence(const std::vector<Line>& lines) const;
    CallLanguageFollow::Hearing hearing(const Take& take) const;
    static std::string describe(const CallLanguageFollow::Hearing& hearing);
    bool raceIsDecided() const;
    void decide();
    void showHearing();
    std::shared_ptr<Take> shownTake();
    std::string unfinished(const Take& take) const;

    // Following the language after the race: a challenger replays from the seam and either takes
    // over or its language is left alone for a while.
    struct Challenge {
        std::shared_ptr<Take> take;
        double seam = 0;
        std::optional<double> placesFrom;
        std::optional<double> until;
    };
    double now() const;
    static std::string codeOf(const Take& take);
    CallLanguageFollow::Hearing hearing(const Take& take, double from, double until) const;
    void review();
    void follow(const std::string& code, const CallLanguageFollow::Listener& listener);
    void challenge(const CallLanguageFollow::Listener& listener, const std::string& code);
    void judge(bool final);
    void refuse(const CallLanguageFollow::Hearing& mine, const std::optional<CallLanguageFollow::Hearing>& theirs);
    void switchTo(const CallLanguageFollow::Hearing& mine, const CallLanguageFollow::Hearing& theirs);
    std::optional<std::string> reading(const std::string& text) const;

    void settled(bool inTime);
    std::vector<std::shared_ptr<Lane>> allLanes() const;
    bool stillHearing() const;
    void quietChecked(bool letGo);
    std::vector<std::shared_ptr<Lane>> close();
    static void cancelAll(std::vector<std::shared_ptr<Lane>> lanes, std::function<void()> after);

    const MeetingSpeaker speaker_;
    const CallListeners listeners_;
    const std::function<bool(const std::string&)> canRead_;
    const std::vector<std::string> vocabulary_;
    const std::function<void(const std::string&)> log_;
    const std::function<void(const Event&)> onEvent_;
    const std::shared_ptr<SpeechEngine> engine_;
    const TextLanguageReader reader_;
    const std::string side_;
    Hearing onHearing_;
    std::string lastHeard_;
    std::vector<MeetingSegment> lastHeld_;
    bool shownAnything_ = false;

    std::shared_ptr<CallAudioTee> tee_;
    std::shared_ptr<Feeding> feeding_;
    SpeechFormat format_;
    double offset_ = 0;
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Lane>> lanes_;
    std::vector<std::shared_ptr<Take>> racing_;
    std::string showing_;
    std::shared_ptr<Take> winner_;
    std::shared_ptr<Take> shadow_;
    double since_ = 0;
    std::optional<Challenge> challenge_;
    CallLanguageFollow::Refusals refusals_;
    std::set<std::string> preparing_;
    bool ended_ = false;
    bool closed_ = false;
    std::vector<std::string> languages_;
    std::vector<CallLanguageFollow::Timed> words_;

    std::unique_ptr<IslandClock> ownClock_ = IslandClock::eventLoop(this);
    IslandClock* clock_ = ownClock_.get();

    // Finishing: the limit's end and who is told.
    std::function<void()> finishDone_;
    std::chrono::milliseconds within_{0};
    Date finishedAt_;
    std::unique_ptr<IslandClock::Task> finishLimit_;
    bool settling_ = false;

    // Settling after the input went quiet: which quiet spell, and whether its words still settle.
    int64_t quiet_ = 0;
    bool quieting_ = false;
    std::unique_ptr<IslandClock::Task> quietLimit_;
};

}  // namespace corvane
