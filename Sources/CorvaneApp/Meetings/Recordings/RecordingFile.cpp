/*
 * Decodes the audio track of a local file with the FFmpeg libraries and hands it out as mono float
 * samples at the track's own rate. open() sets up the demuxer and decoder and notes the rate,
 * channels, length and date. read() then serves samples from pending_ and calls decodeMore() for
 * another decoded frame when that runs dry. ended_ says that the decoder has nothing more to give,
 * and pending_ is emptied before read() heeds it. Reading goes forward from the start, and both
 * methods share the one packet and frame in Media.
 */
#include "CorvaneApp/Meetings/Recordings/RecordingFile.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>

namespace corvane {

// Owns the FFmpeg objects of one open file. stream is the index of the chosen audio track, -1
// until one is found, and flushed says that the decoder has been told no more packets will come.
struct RecordingFile::Media {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool flushed = false;

    // These calls accept null, so an open() that gave up halfway is cleaned up here as well.
    ~Media() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

namespace {

// One decoded frame's channels averaged into one, appended to `out`.
bool mixDown(const AVFrame& frame, int channels, std::vector<float>& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    const int count = frame.nb_samples;
    if (channels <= 0 || count <= 0) return true;
    auto sample = [&](int channel, int index) -> double {
        // extended_data also reaches the planes past the eighth, which the frame's data array has
        // no room for.
        const uint8_t* plane = planar ? frame.extended_data[channel] : frame.extended_data[0];
        // Planar sound has one plane per channel; packed sound interleaves them. In packed stereo,
        // sample 3 of channel 1 is at 3 * 2 + 1 = 7.
        const int at = planar ? index : index * channels + channel;
        switch (packed) {
            case AV_SAMPLE_FMT_U8:
                // Unsigned bytes rest at 128, so 0 becomes -1 and 255 about 0.992. The signed
                // formats are divided by their largest magnitude and land in the same range.
                return (static_cast<double>(plane[at]) - 128.0) / 128.0;
            case AV_SAMPLE_FMT_S16:
                return reinterpret_cast<const int16_t*>(plane)[at] / 32768.0;
            case AV_SAMPLE_FMT_S32:
                return reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0;
            case AV_SAMPLE_FMT_S64:
                return static_cast<double>(reinterpret_cast<const int64_t*>(plane)[at]) / 9223372036854775808.0;
            case AV_SAMPLE_FMT_FLT:
                return reinterpret_cast<const float*>(plane)[at];
            case AV_SAMPLE_FMT_DBL:
                return reinterpret_cast<const double*>(plane)[at];
            default:
                return 0;
        }
    };
    // Turns away other formats before anything is appended, so the lambda's fallback of 0 never
    // passes for silence.
    switch (packed) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
            break;
        default:
            return false;
    }
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The mean keeps full-scale channels within -1 to 1, where a plain sum could leave it: 0.5
        // and -0.25 give 0.125.
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += sample(c, i);
        out.push_back(static_cast<float>(sum / channels));
    }
    return true;
}

std::optional<Date> creationTime(const AVDictionary* metadata) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, "creation_time", nullptr, 0);
    if (!entry || !entry->value) return std::nullopt;
    return Date::parseISO8601(entry->value);
}

}  // namespace

RecordingFile::RecordingFile() : media_(std::make_unique<Media>()) {}
RecordingFile::~RecordingFile() = default;

std::unique_ptr<RecordingFile> RecordingFile::open(const std::filesystem::path& path) {
    std::unique_ptr<RecordingFile> file(new RecordingFile());
    Media& media = *file->media_;
    AVDictionary* options = nullptr;
    // Local files only, as one of the recording kinds: a playlist or a concatenation list opens
    // neither the network nor any other file.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    int opened = avformat_open_input(&media.format, path.c_str(), nullptr, &options);
    // Opening takes out the options it used and leaves the rest in the dictionary, which is ours
    // to free whether it worked or not.
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    // Some formats tell their rate or length only after a few packets. Those packets are buffered,
    // so decoding still begins at the start.
    if (avformat_find_stream_info(media.format, nullptr) < 0) return nullptr;
    const AVCodec* decoder = nullptr;
    // The two -1 leave the choice of track to the library, which also names a decoder for it.
    media.stream = av_find_best_stream(media.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (media.stream < 0 || !decoder) return nullptr;
    AVStream* stream = media.format->streams[media.stream];
    media.codec = avcodec_alloc_context3(decoder);
    if (!media.codec || avcodec_parameters_to_context(media.codec, stream->codecpar) < 0) return nullptr;
    if (avcodec_open2(media.codec, decoder, nullptr) < 0) return nullptr;
    media.packet = av_packet_alloc();
    media.frame = av_frame_alloc();
    if (!media.packet || !media.frame) return nullptr;
    file->rate_ = media.codec->sample_rate;
    file->channels_ = static_cast<unsigned>(std::max(media.codec->ch_layout.nb_channels, 0));
    if (!(file->rate_ > 0) || file->channels_ == 0) return nullptr;
    // The track's own length comes first, counted in its time base: 441000 ticks of 1/44100 s are
    // 10 s. Failing that, the container's is used, counted in microseconds: 2500000 is 2.5 s.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        file->seconds_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (media.format->duration != AV_NOPTS_VALUE && media.format->duration > 0)
        file->seconds_ = static_cast<double>(media.format->duration) / AV_TIME_BASE;
    // 0 can therefore mean that the length is not known, and does not prove the file empty.
    if (!std::isfinite(file->seconds_) || file->seconds_ < 0) file->seconds_ = 0;
    // The container's date wins over the track's; with neither, the recording has no date of its
    // own.
    file->recordedAt_ = creationTime(media.format->metadata);
    if (!file->recordedAt_) file->recordedAt_ = creationTime(stream->metadata);
    return file;
}

// Reads like "44100 Hz, 2 ch, fltp", for the log.
std::string RecordingFile::description() const {
    const char* name = media_->codec ? av_get_sample_fmt_name(media_->codec->sample_fmt) : nullptr;
    return std::to_string(static_cast<int64_t>(rate_)) + " Hz, " + std::to_string(channels_) + " ch, " +
           (name ? name : "unknown");
}

// Returns after one decoded frame or once ended_ is set. A frame may hold no samples, so the
// caller has to look at pending_ again.
void RecordingFile::decodeMore() {
    Media& media = *media_;
    for (;;) {
        // Frames are taken out before a packet goes in: one packet can yield several, and the
        // decoder may refuse input until they are fetched.
        int received = avcodec_receive_frame(media.codec, media.frame);
        if (received == 0) {
            // The frame's own channel count is the one its data is laid out by; the count from
            // opening stands in when the frame has none.
            const int channels = media.frame->ch_layout.nb_channels > 0 ? media.frame->ch_layout.nb_channels
                                                                        : static_cast<int>(channels_);
            bool mixed = mixDown(*media.frame, channels, pending_);
            // Released before the throw below, so the shared frame does not keep its buffers.
            av_frame_unref(media.frame);
            if (!mixed) throw ReadError("unreadable sample format");
            return;
        }
        if (received == AVERROR_EOF) {
            ended_ = true;
            return;
        }
        if (received != AVERROR(EAGAIN)) throw ReadError("decoding failed");
        // Asking for more input after the flush cannot be met, so it counts as the end instead of
        // reading the file again.
        if (media.flushed) {
            ended_ = true;
            return;
        }
        int read = av_read_frame(media.format, media.packet);
        if (read == AVERROR_EOF) {
            media.flushed = true;
            // A null packet makes the decoder give out the frames it still holds back; the loop
            // goes on to collect them, or the last moments of sound would be missing.
            avcodec_send_packet(media.codec, nullptr);
            continue;
        }
        if (read < 0) throw ReadError("reading failed");
        if (media.packet->stream_index == media.stream) {
            int sent = avcodec_send_packet(media.codec, media.packet);
            av_packet_unref(media.packet);
            // A damaged packet is skipped: the decoder goes on with the next.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) throw ReadError("decoding failed");
        } else {
            // Packets of other tracks, such as a video's picture, are dropped, and the loop reads
            // on.
            av_packet_unref(media.packet);
        }
    }
}

// Gives exactly the frames asked for until the sound runs out, then what is left, then an empty
// vector, which RecordingReader::playNext() takes as the end.
std::vector<float> RecordingFile::read(int64_t frames) {
    std::vector<float> out;
    if (frames <= 0) return out;
    out.reserve(static_cast<size_t>(frames));
    while (static_cast<int64_t>(out.size()) < frames) {
        if (pendingAt_ >= pending_.size()) {
            pending_.clear();
            pendingAt_ = 0;
            // Checked once pending_ is used up, so samples decoded before the end are still handed
            // out.
            if (ended_) break;
            decodeMore();
            continue;
        }
        // Asked for 8000 with frames of 1024, seven whole frames give 7168 and the eighth gives
        // 832. Its other 192 stay in pending_ for the next call, with pendingAt_ at 832.
        size_t take = std::min(pending_.size() - pendingAt_, static_cast<size_t>(frames) - out.size());
        out.insert(out.end(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_),
                   pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_ + take));
        pendingAt_ += take;
    }
    return out;
}

}  // namespace corvane
