/*
 * Opens recordings with FFmpeg and turns their best audio stream into mono floats, offered to the
 * program as a table of function pointers behind one exported C function. A caller runs open, then
 * decodeMore until it reports ended or failed, then close; the decoder's state travels between
 * these as an untyped pointer to Media. The length entry needs no such state and opens the file by
 * itself. FFmpeg's log lines go to the receiver last given to setLog, which is shared by the whole
 * module.
 */
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <string>

#include "Platform/RecordingSound/RecordingSoundEntries.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

namespace corvane {

namespace {

// Owns everything FFmpeg allocates for one open recording. The free functions accept null, so a
// Media that open() gave up on halfway is released the same way as a complete one.
struct Media {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Set once the decoder has been told that no more packets come; from then on its request for
    // input means the end.
    bool flushed = false;

    ~Media() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// One decoded frame's channels averaged into one, appended to `out`.
bool mixDown(const AVFrame& frame, int channels, std::vector<float>& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    const int count = frame.nb_samples;
    // An empty frame is no failure: nothing is appended and decoding goes on.
    if (channels <= 0 || count <= 0) return true;
    auto sample = [&](int channel, int index) -> double {
        const uint8_t* plane = planar ? frame.extended_data[channel] : frame.extended_data[0];
        // Planar formats keep each channel in its own plane; packed ones interleave them in the
        // first. In packed stereo, channel 1 of frame 3 sits at 3 * 2 + 1 = 7.
        const int at = planar ? index : index * channels + channel;
        switch (packed) {
            case AV_SAMPLE_FMT_U8:
                // Unsigned 8-bit sound is silent at 128, so 0 becomes -1 and 255 becomes about
                // 0.992. The signed formats below only need dividing by their full scale.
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
    // Checked before anything is appended, so an unknown format fails the frame instead of adding
    // the zeros of the default case above.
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

bool open(const std::filesystem::path& path, const char* demuxers, RecordingSoundEntries::Opened& out) {
    // Until release() hands it over at the end, each early return frees whatever has been opened
    // so far.
    auto media = std::make_unique<Media>();
    AVDictionary* options = nullptr;
    // Local files only, as one of the recording kinds: a playlist or a concatenation list opens
    // neither the network nor any other file.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", demuxers, 0);
    int opened = avformat_open_input(&media->format, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open worked.
    av_dict_free(&options);
    if (opened < 0) return false;
    if (avformat_find_stream_info(media->format, nullptr) < 0) return false;
    const AVCodec* decoder = nullptr;
    media->stream = av_find_best_stream(media->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (media->stream < 0 || !decoder) return false;
    AVStream* stream = media->format->streams[media->stream];
    media->codec = avcodec_alloc_context3(decoder);
    if (!media->codec || avcodec_parameters_to_context(media->codec, stream->codecpar) < 0) return false;
    if (avcodec_open2(media->codec, decoder, nullptr) < 0) return false;
    media->packet = av_packet_alloc();
    media->frame = av_frame_alloc();
    if (!media->packet || !media->frame) return false;
    out.rate = media->codec->sample_rate;
    out.channels = static_cast<unsigned>(std::max(media->codec->ch_layout.nb_channels, 0));
    if (!(out.rate > 0) || out.channels == 0) return false;
    out.seconds = 0;
    // The stream's own length comes first, counted in its time base: 441000 units of 1/44100 are
    // 10 seconds. The container's length, in microseconds, is the fallback.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        out.seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (media->format->duration != AV_NOPTS_VALUE && media->format->duration > 0)
        out.seconds = static_cast<double>(media->format->duration) / AV_TIME_BASE;
    if (!std::isfinite(out.seconds) || out.seconds < 0) out.seconds = 0;
    out.recordedAt = creationTime(media->format->metadata);
    if (!out.recordedAt) out.recordedAt = creationTime(stream->metadata);
    const char* name = av_get_sample_fmt_name(media->codec->sample_fmt);
    out.description = std::to_string(static_cast<int64_t>(out.rate)) + " Hz, " + std::to_string(out.channels) +
                      " ch, " + (name ? name : "unknown");
    out.sound = media.release();
    return true;
}

// Appends at most one frame to `out` per call. The decoder is asked for a frame first and fed a
// packet only when it wants input, so frames still held from an earlier packet come out before the
// file is read further.
RecordingSoundEntries::Decoded decodeMore(void* sound, unsigned declaredChannels, std::vector<float>& out,
                                          std::string& problem) {
    using Decoded = RecordingSoundEntries::Decoded;
    Media& media = *static_cast<Media*>(sound);
    constexpr int kRefusedInARow = 64;
    int refused = 0;
    for (;;) {
        int received = avcodec_receive_frame(media.codec, media.frame);
        if (received == 0) {
            // The frame's own channel count is preferred, because mixing must match how this frame
            // is laid out in memory.
            const int channels = media.frame->ch_layout.nb_channels > 0 ? media.frame->ch_layout.nb_channels
                                                                        : static_cast<int>(declaredChannels);
            bool mixed = mixDown(*media.frame, channels, out);
            av_frame_unref(media.frame);
            if (!mixed) {
                problem = "unreadable sample format";
                return Decoded::failed;
            }
            return Decoded::more;
        }
        if (received == AVERROR_EOF) return Decoded::ended;
        // What is left of a damaged packet (a file cut in the middle of a sample, say) is dropped:
        // the decoder goes on with the next packet, and the sound before it stands. A decoder
        // that refuses the same data again and again has failed.
        if (received == AVERROR_INVALIDDATA && ++refused <= kRefusedInARow) continue;
        if (received != AVERROR(EAGAIN)) {
            problem = "decoding failed";
            return Decoded::failed;
        }
        if (media.flushed) return Decoded::ended;
        int read = av_read_frame(media.format, media.packet);
        if (read == AVERROR_EOF) {
            media.flushed = true;
            // A null packet makes the decoder give out the frames it still holds; stopping here
            // without it could lose the end of the sound.
            avcodec_send_packet(media.codec, nullptr);
            continue;
        }
        if (read < 0) {
            problem = "reading failed";
            return Decoded::failed;
        }
        if (media.packet->stream_index == media.stream) {
            int sent = avcodec_send_packet(media.codec, media.packet);
            // The decoder keeps its own reference to the data, so the packet is released before
            // the next read fills it again.
            av_packet_unref(media.packet);
            // A damaged packet is skipped: the decoder goes on with the next.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                problem = "decoding failed";
                return Decoded::failed;
            }
        } else {
            av_packet_unref(media.packet);
        }
    }
}

// Takes the pointer that open() released, which must not be used or closed again afterwards.
void close(void* sound) { delete static_cast<Media*>(sound); }

std::optional<double> length(const std::filesystem::path& file) {
    AVFormatContext* context = nullptr;
    // Local files only: a playlist dropped as a recording reaches neither the network nor other files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&context, file.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0) return std::nullopt;
    std::optional<double> seconds;
    // An unknown duration is a negative number in FFmpeg, so this test also turns it into none.
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    avformat_close_input(&context);
    return seconds;
}

// Atomic because FFmpeg may log from its own worker threads while the receiver is being set.
std::atomic<RecordingSoundEntries::LogLine> logLine{nullptr};

void ffmpegLine(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow as they matter less, so this drops everything milder than a warning.
    if (level > AV_LOG_WARNING) return;
    const RecordingSoundEntries::LogLine line = logLine.load();
    if (!line) return;
    char text[1024];
    int prefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, text, sizeof text, &prefix);
    va_end(copy);
    std::string trimmed(text);
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    if (!trimmed.empty()) line(level <= AV_LOG_ERROR, trimmed.c_str());
}

void setLog(RecordingSoundEntries::LogLine line) {
    // Stored before the callback is installed, so the first line already finds its receiver. A
    // null receiver silences the output.
    logLine.store(line);
    av_log_set_callback(&ffmpegLine);
}

const RecordingSoundEntries& entries() {
    static const RecordingSoundEntries table = [] {
        RecordingSoundEntries out;
        out.open = &open;
        out.decodeMore = &decodeMore;
        out.close = &close;
        out.length = &length;
        out.setLog = &setLog;
        return out;
    }();
    return table;
}

}  // namespace

}  // namespace corvane

// C linkage keeps the name unmangled, since the program looks it up with dlsym under exactly this
// spelling.
extern "C" const corvane::RecordingSoundEntries* corvane_recording_sound_entries() { return &corvane::entries(); }
