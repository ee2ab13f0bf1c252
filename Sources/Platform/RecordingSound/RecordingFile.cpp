/*
 * Serves a recording in chunks of whatever size the caller asks for, although the module decodes
 * it in frames of its own size. open() checks the file, loads the module and copies the declared
 * facts. read() then takes samples from pending_, calling decodeMore() whenever that buffer is
 * used up, until it has enough or the sound ends.
 */
#include "Platform/RecordingSound/RecordingFile.hpp"

#include "Platform/RecordingSound/RecordingSoundEntries.hpp"

namespace corvane {

// The module's decoder of this file, closed with it.
struct RecordingFile::Media {
    const RecordingSoundEntries* entries = nullptr;
    RecordingSoundEntries::Opened opened;

    ~Media() {
        if (entries && opened.sound) entries->close(opened.sound);
    }
};

RecordingFile::RecordingFile() : media_(std::make_unique<Media>()) {}
RecordingFile::~RecordingFile() = default;

std::unique_ptr<RecordingFile> RecordingFile::open(const std::filesystem::path& path) {
    if (!RecordingSound::isRegularFile(path)) return nullptr;
    const RecordingSoundEntries* entries = RecordingSound::entries();
    if (!entries) return nullptr;
    std::unique_ptr<RecordingFile> file(new RecordingFile());
    Media& media = *file->media_;
    if (!entries->open(path, kDemuxers, media.opened)) return nullptr;
    // Set only after a successful open, so the destructor never closes a sound that was not
    // opened.
    media.entries = entries;
    file->rate_ = media.opened.rate;
    file->channels_ = media.opened.channels;
    file->seconds_ = media.opened.seconds;
    file->recordedAt_ = media.opened.recordedAt;
    return file;
}

std::string RecordingFile::description() const { return media_->opened.description; }

void RecordingFile::decodeMore() {
    std::string problem;
    switch (media_->entries->decodeMore(media_->opened.sound, channels_, pending_, problem)) {
        case RecordingSoundEntries::Decoded::more:
            return;
        case RecordingSoundEntries::Decoded::ended:
            ended_ = true;
            return;
        case RecordingSoundEntries::Decoded::failed:
            throw ReadError(problem);
    }
}

std::vector<float> RecordingFile::read(int64_t frames) {
    std::vector<float> out;
    if (frames <= 0) return out;
    // The stored failure is never cleared, so each later read that asks for frames throws it
    // again.
    if (failure_) throw ReadError(*failure_);
    out.reserve(static_cast<size_t>(frames));
    while (static_cast<int64_t>(out.size()) < frames) {
        if (pendingAt_ >= pending_.size()) {
            pending_.clear();
            pendingAt_ = 0;
            if (ended_) break;
            // With nothing gathered yet there is nothing to save, so a ReadError goes straight to
            // the caller.
            if (out.empty()) {
                decodeMore();
                continue;
            }
            // The frames already gathered are handed out before a failure is: the next read
            // throws it.
            try {
                decodeMore();
            } catch (const ReadError& error) {
                failure_ = error.what();
                break;
            }
            continue;
        }
        // With 1024 samples pending, a read of 1000 leaves 24; the next read of 1000 takes those,
        // then 976 from the following frame.
        size_t take = std::min(pending_.size() - pendingAt_, static_cast<size_t>(frames) - out.size());
        out.insert(out.end(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_),
                   pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_ + take));
        pendingAt_ += take;
    }
    return out;
}

}  // namespace corvane
