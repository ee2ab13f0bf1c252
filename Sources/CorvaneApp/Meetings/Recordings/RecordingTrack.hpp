/*
 * Declares the adapter through which the recording reader drives a call's transcription track. The
 * reader gets it from `factory`, starts it with `begin` and ends it with either `finish`, which
 * lets the last words settle, or `abandon`, which drops them.
 */
#pragma once

#include <memory>

#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

// The other side's live transcription track, as the recording reader drives it.
class RecordingTrack final : public RecordingReader::Track {
public:
    RecordingTrack(std::shared_ptr<SpeechEngine> engine, TextLanguageReader reader,
                   const RecordingReader::Speech& speech, std::vector<std::string> vocabulary, RecordingReader::Log log,
                   RecordingReader::OnEvent onEvent);
    ~RecordingTrack() override;

    // The reader's factory of tracks over `engine`.
    static std::function<std::unique_ptr<RecordingReader::Track>(
        const RecordingReader::Speech&, std::vector<std::string>, RecordingReader::Log, RecordingReader::OnEvent)>
    factory(std::shared_ptr<SpeechEngine> engine, TextLanguageReader reader);

    void begin(const RecordingReader::Speech& speech, double offset, AnalyzerStream input) override;
    AnalyzerStream copy() override;
    double behind() const override;
    void finish(std::function<void()> done) override;
    void stopWaiting() override;
    void abandon(std::function<void()> done) override;
    std::vector<std::string> languages() const override;
    std::vector<CallLanguageFollow::Timed> words() const override;
    std::optional<MeetingHeardBy> heardBy() const override;

private:
    // Held beside the track's own reference because `heardBy` asks the engine directly.
    std::shared_ptr<SpeechEngine> engine_;
    // Declared after `engine_`, so it is built second and destroyed first; the constructor relies
    // on that order.
    std::unique_ptr<CallTrack> track_;
};

}  // namespace corvane
