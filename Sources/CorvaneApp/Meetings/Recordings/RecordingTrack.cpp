/*
 * Plugs the live call transcription into the recording reader by handing each of the reader's
 * calls to one CallTrack. That track is made as the other side of a call (`them`), with the
 * locales of the given speech setup. Its lines come back through the event callback it was built
 * with, while `languages`, `words` and `heardBy` answer from its state.
 */
#include "CorvaneApp/Meetings/Recordings/RecordingTrack.hpp"

namespace corvane {

// `engine` is copied into `engine_` before the last use moves it into the track; with the two
// members swapped, `engine_` would be filled from a pointer already moved away.
RecordingTrack::RecordingTrack(std::shared_ptr<SpeechEngine> engine, TextLanguageReader reader,
                               const RecordingReader::Speech& speech, std::vector<std::string> vocabulary,
                               RecordingReader::Log log, RecordingReader::OnEvent onEvent)
    : engine_(engine),
      track_(std::make_unique<CallTrack>(MeetingSpeaker::them, speech.locales, CallNotesWriter::canRead,
                                         std::move(vocabulary), std::move(log), std::move(onEvent), std::move(engine),
                                         std::move(reader))) {}

RecordingTrack::~RecordingTrack() = default;

std::function<std::unique_ptr<RecordingReader::Track>(const RecordingReader::Speech&, std::vector<std::string>,
                                                      RecordingReader::Log, RecordingReader::OnEvent)>
RecordingTrack::factory(std::shared_ptr<SpeechEngine> engine, TextLanguageReader reader) {
    // The engine and the reader are captured by value, so the factory can outlive its caller, and
    // the tracks it makes share one engine.
    return [engine, reader](const RecordingReader::Speech& speech, std::vector<std::string> vocabulary,
                            RecordingReader::Log log,
                            RecordingReader::OnEvent onEvent) -> std::unique_ptr<RecordingReader::Track> {
        return std::make_unique<RecordingTrack>(engine, reader, speech, std::move(vocabulary), std::move(log),
                                                std::move(onEvent));
    };
}

void RecordingTrack::begin(const RecordingReader::Speech& speech, double offset, AnalyzerStream input) {
    track_->begin(speech.listeners, speech.format, offset, std::move(input));
}

AnalyzerStream RecordingTrack::copy() { return track_->tee().output(0.0).stream; }

double RecordingTrack::behind() const { return track_->behind(); }

// No limit is put on the wait for the last words, so `stopWaiting` is how the caller cuts it
// short.
void RecordingTrack::finish(std::function<void()> done) { track_->finish(CallTrack::kNoLimit, std::move(done)); }

void RecordingTrack::stopWaiting() { track_->stopWaiting(); }

void RecordingTrack::abandon(std::function<void()> done) { track_->abandon(std::move(done)); }

std::vector<std::string> RecordingTrack::languages() const { return track_->languages(); }

std::vector<CallLanguageFollow::Timed> RecordingTrack::words() const { return track_->words(); }

std::optional<MeetingHeardBy> RecordingTrack::heardBy() const {
    return engine_ ? CallListening::heardBy(*engine_) : std::nullopt;
}

}  // namespace corvane
