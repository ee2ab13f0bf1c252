/*
 * Makes new media files from a dropped video or recording by driving FFmpeg, with libsndfile
 * writing the WAV and AIFF output. The MP4, M4A, smaller and silent copies describe the streams
 * they want in a Plan and share transcode(), which gives each chosen stream a lane that copies
 * packets or runs them through decoder, filters and encoder into one Output. The animated picture
 * and the PCM export have read loops of their own, since one picks frames by time and the other
 * ends in a sound file. Errors leave as exceptions, and a partly written file can then remain at
 * the target path, so the caller must discard it.
 */
#include "CorvaneApp/DropWork/Media/DropMediaWork.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Media/MediaCopyRules.hpp"
#include "Foundation/Log.hpp"

namespace corvane::DropMediaWork {

namespace {

using Failure = DropWork::Failure;
using MediaCopyRules::Preset;
using MediaCopyRules::Size;

[[noreturn]] void fail(Failure::Case failure) { throw Failure(failure); }

// FFmpeg's own messages go nowhere: its errors reach the caller as exceptions.
void quietLibrary() {
    // The log level is one setting for the whole process, so it is set once even when several jobs
    // open their first file together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// FFmpeg wraps an errno as a small negative number, while its own codes are large negative tags. A
// missing file (ENOENT) therefore becomes a system_error, and invalid data becomes a MediaError
// with FFmpeg's words. EAGAIN is left out because in FFmpeg it asks for more input or a drain and
// says nothing about the file.
[[noreturn]] void raise(int code, const char* doing) {
    // A file-system error keeps its errno, so the sentence the person reads names it.
    if (code < 0 && -code < 4096 && AVERROR(-code) == code && -code != EAGAIN)
        throw std::system_error(-code, std::generic_category(), doing);
    char words[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, words, sizeof words);
    throw MediaError(code, std::string(doing) + ": " + words);
}

// Returns the code when it is not negative, so a call whose result is also a count, such as
// swr_convert(), can be wrapped in place.
int check(int code, const char* doing) {
    if (code < 0) raise(code, doing);
    return code;
}

// The FFmpeg release functions take the address of the pointer in order to null it, so these
// deleters pass their own parameter. Closing an input also closes the file that
// avformat_open_input() opened.
struct InputClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct GraphFree {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;

// The frame starts without buffers. Decoders and filter sinks attach them later, and one frame
// serves a whole loop as long as it is unreferenced between uses.
Frame newFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    return frame;
}
Packet newPacket() {
    Packet packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    return packet;
}

// A file the library cannot make sense of (invalid data, no known container) is unreadable, its
// words in the log; a file-system error keeps its own sentence.
int checkReadable(int code, const char* doing) {
    if (code >= 0) return code;
    // This is the same test as in raise(), so the call here ends in its system_error branch.
    if (-code < 4096 && AVERROR(-code) == code && -code != EAGAIN) raise(code, doing);
    char words[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, words, sizeof words);
    Log::category("shelf").error(std::string("drop box: could not ") + doing + ": " + words);
    fail(Failure::Case::unreadable);
}

Input open(const Path& source) {
    quietLibrary();
    AVFormatContext* context = nullptr;
    checkReadable(avformat_open_input(&context, source.c_str(), nullptr, nullptr), "open");
    // Ownership starts only here: a failed open has already freed its context, while a failure in
    // the next call needs the context closed.
    Input input(context);
    // Some containers leave codec details out of their header, so this reads ahead into the file
    // to fill them in before a stream is chosen.
    checkReadable(avformat_find_stream_info(context, nullptr), "read stream info");
    return input;
}

// Cover art in a music file is stored as a video stream marked as an attached picture. Leaving it
// out keeps a song with a cover from counting as a video.
bool isPicture(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

std::optional<int> best(AVFormatContext* input, AVMediaType type) {
    const int index = av_find_best_stream(input, type, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    if (type == AVMEDIA_TYPE_VIDEO && !isPicture(input->streams[index])) {
        // The library's choice was cover art, so the first moving picture in file order is taken
        // instead, if there is one.
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (isPicture(input->streams[i])) return int(i);
        return std::nullopt;
    }
    return index;
}

// Returns an opened decoder. A codec this FFmpeg build has no decoder for makes the file
// unreadable, while a decoder that fails to open goes through check().
Codec decoderFor(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) fail(Failure::Case::unreadable);
    Codec context(avcodec_alloc_context3(codec));
    if (!context) throw std::bad_alloc();
    check(avcodec_parameters_to_context(context.get(), stream->codecpar), "decoder parameters");
    // Packets carry times in the stream's unit, which the decoder must know when it adjusts
    // timestamps, for example after skipping samples.
    context->pkt_timebase = stream->time_base;
    // A stream may state only how many channels it has. FFmpeg's default layout for that count is
    // used, such as stereo for 2, because the filter arguments and the sound encoder are set up
    // from this layout.
    if (context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && context->ch_layout.nb_channels > 0) {
        // The count is kept first because the uninit below clears it together with the layout.
        const int channels = context->ch_layout.nb_channels;
        av_channel_layout_uninit(&context->ch_layout);
        av_channel_layout_default(&context->ch_layout, channels);
    }
    check(avcodec_open2(context.get(), codec, nullptr), "open decoder");
    return context;
}

// The rotation a stream asks to be shown with, in degrees clockwise: 0, 90, 180 or 270.
int rotation(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The display matrix is nine 32-bit numbers; a missing or shorter one counts as no rotation.
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise)) return 0;
    // The library reports counterclockwise degrees, so the sign is turned: 90 counterclockwise
    // becomes -90, then 270 clockwise.
    int clockwise = int(std::lround(-counterClockwise)) % 360;
    if (clockwise < 0) clockwise += 360;
    // Rounds to the nearest quarter turn. 44 gives 89 / 90 = 0, so 0; 45 gives 90; 350 gives 395 /
    // 90 = 4, so 360, which the last step brings back to 0.
    return (clockwise + 45) / 90 * 90 % 360;
}

// One filter graph from a buffer source to a buffer sink.
struct Filters {
    Graph graph;
    // Both ends belong to the graph and are freed with it, so they are valid only while `graph`
    // lives.
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};

Filters filters(const std::string& sourceName, const std::string& sourceArguments, const std::string& sinkName,
                const std::string& description) {
    Filters made;
    made.graph.reset(avfilter_graph_alloc());
    if (!made.graph) throw std::bad_alloc();
    // With one thread the graph starts no workers of its own, so filtering stays on the job's
    // thread.
    made.graph->nb_threads = 1;
    check(avfilter_graph_create_filter(&made.source, avfilter_get_by_name(sourceName.c_str()), "in",
                                       sourceArguments.c_str(), nullptr, made.graph.get()),
          "filter source");
    check(avfilter_graph_create_filter(&made.sink, avfilter_get_by_name(sinkName.c_str()), "out", nullptr, nullptr,
                                       made.graph.get()),
          "filter sink");
    // The names are seen from the description's side: the source's output is the open end that
    // feeds its "in", and the sink's input is the open end that takes its "out". That is why the
    // two lists look crossed.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        throw std::bad_alloc();
    }
    // The list frees its names itself, so they must be allocated by FFmpeg and not be literals.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = made.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = made.sink;
    // Parsing takes what it links out of both lists. The remainder is freed before the result is
    // checked, so a description that does not parse leaks nothing.
    const int parsed = avfilter_graph_parse_ptr(made.graph.get(), description.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    check(parsed, "filter graph");
    // Configuring settles formats and sizes along the chain. Only after it can the sink be asked
    // for width, height, pixel format and time base, as videoLane() does.
    check(avfilter_graph_config(made.graph.get(), nullptr), "filter graph");
    return made;
}

// Describes decoded frames to the buffer source. A 1920x1080 stream timed in 1/90000 s contains
// "video_size=1920x1080" and "time_base=1/90000". An unknown pixel aspect, stored with a zero
// numerator, is passed on as square pixels.
std::string videoSourceArguments(const AVCodecContext* decoder, AVRational timeBase) {
    const AVRational aspect = decoder->sample_aspect_ratio.num > 0 ? decoder->sample_aspect_ratio : AVRational{1, 1};
    return "video_size=" + std::to_string(decoder->width) + "x" + std::to_string(decoder->height) +
           ":pix_fmt=" + std::to_string(int(decoder->pix_fmt)) + ":time_base=" + std::to_string(timeBase.num) + "/" +
           std::to_string(timeBase.den) + ":pixel_aspect=" + std::to_string(aspect.num) + "/" +
           std::to_string(aspect.den);
}

// Gives the layout in FFmpeg's text form, such as "stereo" or "5.1", which the filter arguments
// take.
std::string layoutName(const AVChannelLayout& layout) {
    char name[128] = {};
    check(av_channel_layout_describe(&layout, name, sizeof name), "channel layout");
    return name;
}

// The turn that shows a rotated picture upright.
std::string upright(int degrees) {
    // Every turn ends in a comma so that it can be put in front of a longer filter chain, and no
    // rotation adds nothing. A half turn is a flip in both directions.
    switch (degrees) {
        case 90:
            return "transpose=clock,";
        case 180:
            return "hflip,vflip,";
        case 270:
            return "transpose=cclock,";
        default:
            return "";
    }
}

// Where the packets go: an opened output file of one container.
class Output {
public:
    // The muxer is named outright, so the extension of `at` does not choose the container. Opening
    // creates the file or empties one already there.
    Output(const Path& at, const char* muxer) {
        check(avformat_alloc_output_context2(&context_, nullptr, muxer, at.c_str()), "output");
        check(avio_open(&context_->pb, at.c_str(), AVIO_FLAG_WRITE), "open output");
    }
    // Writes no trailer, so an output dropped before end() stays incomplete. After end() the file
    // pointer is already null and closing it again does nothing.
    ~Output() {
        if (!context_) return;
        avio_closep(&context_->pb);
        avformat_free_context(context_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    AVFormatContext* get() const { return context_; }
    // The stream belongs to the context. All streams must be added before begin(), since the
    // header describes them.
    AVStream* stream() {
        AVStream* stream = avformat_new_stream(context_, nullptr);
        if (!stream) throw std::bad_alloc();
        return stream;
    }
    // The query answers 1 for yes, 0 for no and a negative code when the muxer cannot tell; only a
    // clear yes counts.
    bool holds(AVCodecID codec) const {
        return avformat_query_codec(context_->oformat, codec, FF_COMPLIANCE_NORMAL) == 1;
    }
    // The muxer may replace a stream's time base while writing the header. Packets are therefore
    // rescaled to `to->time_base` when they are written, not to the value set on the lane.
    void begin() { check(avformat_write_header(context_, nullptr), "write header"); }
    // The library holds packets back until it can order them across streams. It takes over the
    // packet's data even on failure and leaves the packet blank, so callers reuse it without
    // unreferencing it.
    void write(AVPacket* packet) { check(av_interleaved_write_frame(context_, packet), "write"); }
    void end() {
        // The trailer has to come before the close, since an MP4 is not playable without the index
        // written here. The close is checked too, because the last buffered bytes reach the disk
        // only then.
        check(av_write_trailer(context_), "write trailer");
        check(avio_closep(&context_->pb), "close output");
    }

private:
    AVFormatContext* context_ = nullptr;
};

// One stream of the source on its way into the output: copied as it is, or decoded, filtered
// and encoded again.
struct Lane {
    int from = -1;
    // Owned by the output's context and valid only as long as that is.
    AVStream* to = nullptr;
    // When set, the decoder, encoder and filters below stay empty, and the flushing at the end of
    // transcode() passes the lane by.
    bool copy = false;
    Codec decoder;
    Codec encoder;
    Filters filters;
};

// Carries over the rotation tag. The lanes keep pictures in their stored orientation, so without
// the tag a video filmed upright would play on its side.
void copyDisplayMatrix(const AVStream* from, AVStream* to) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix) return;
    // The new stream needs bytes of its own, since the source's are freed with the input.
    uint8_t* copy = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size);
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, matrix, size);
}

// Prefers the named encoder, then takes whatever encoder the build has for the codec; null means
// it has none.
const AVCodec* encoderNamed(const char* name, AVCodecID fallback) {
    if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) return codec;
    return avcodec_find_encoder(fallback);
}

Lane copyLane(AVFormatContext* input, int index, Output& output) {
    const AVStream* from = input->streams[index];
    // A container that cannot hold the stream as it is has no copying session.
    if (!output.holds(from->codecpar->codec_id)) fail(Failure::Case::unwritable);
    Lane lane;
    lane.from = index;
    lane.copy = true;
    lane.to = output.stream();
    check(avcodec_parameters_copy(lane.to->codecpar, from->codecpar), "copy parameters");
    // The tag is the source container's own code for the codec. Zero lets the new muxer choose its
    // own, where a foreign tag could make it refuse the header.
    lane.to->codecpar->codec_tag = 0;
    lane.to->time_base = from->time_base;
    if (from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) copyDisplayMatrix(from, lane.to);
    return lane;
}

// Sets up decoder, scaler and H.264 encoder in that order, since each is configured from what the
// one before it delivers. No packet is read yet.
Lane videoLane(AVFormatContext* input, int index, const Preset& preset, Output& output) {
    const AVStream* from = input->streams[index];
    const AVCodec* codec = encoderNamed("libx264", AV_CODEC_ID_H264);
    if (!codec) fail(Failure::Case::unwritable);
    Lane lane;
    lane.from = index;
    lane.decoder = decoderFor(from);
    const Size stored{lane.decoder->width, lane.decoder->height};
    // A preset without a box width gets a box of 65536 by 65536, so the same fitting call serves
    // limited and unlimited sizes.
    const Size box = preset.box.width > 0 ? MediaCopyRules::orientedBox(preset.box, stored) : Size{1 << 16, 1 << 16};
    const Size size = MediaCopyRules::fitInside(stored, box, true);
    lane.filters = filters(
        "buffer", videoSourceArguments(lane.decoder.get(), from->time_base), "buffersink",
        "scale=" + std::to_string(size.width) + ":" + std::to_string(size.height) + ":flags=bicubic,format=yuv420p");

    lane.encoder.reset(avcodec_alloc_context3(codec));
    if (!lane.encoder) throw std::bad_alloc();
    AVCodecContext* encoder = lane.encoder.get();
    // The encoder takes its size, format and timing from the sink, so it matches what the filters
    // really deliver.
    encoder->width = av_buffersink_get_w(lane.filters.sink);
    encoder->height = av_buffersink_get_h(lane.filters.sink);
    encoder->pix_fmt = AVPixelFormat(av_buffersink_get_format(lane.filters.sink));
    encoder->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(lane.filters.sink);
    encoder->time_base = av_buffersink_get_time_base(lane.filters.sink);
    // The frame rate is only a hint for the encoder. Frame times come from their timestamps, so a
    // source with uneven timing keeps it.
    encoder->framerate = av_guess_frame_rate(input, const_cast<AVStream*>(from), nullptr);
    // Containers such as MP4 keep the codec's headers once in the file header instead of in the
    // stream. The flag works only if it is set before the encoder is opened.
    if (output.get()->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "crf", std::to_string(preset.crf).c_str(), 0);
    av_dict_set(&options, "preset", "medium", 0);
    // Options the encoder does not know stay behind in the dictionary and are no error, so a
    // fallback encoder without "crf" still opens. The dictionary is freed before the check can
    // throw.
    const int opened = avcodec_open2(encoder, codec, &options);
    av_dict_free(&options);
    check(opened, "open video encoder");

    // The stream is filled in after the encoder is opened, because opening produces the codec
    // headers that the parameters carry.
    lane.to = output.stream();
    check(avcodec_parameters_from_context(lane.to->codecpar, encoder), "video parameters");
    lane.to->time_base = encoder->time_base;
    lane.to->sample_aspect_ratio = encoder->sample_aspect_ratio;
    copyDisplayMatrix(from, lane.to);
    return lane;
}

// A codec without a list takes any rate; a list ends at 0. An exact match wins, otherwise the
// nearest rate does: with FFmpeg's AAC list, 44100 stays as it is and 192000 becomes 96000, which
// is closer than the starting 48000.
int supportedRate(const AVCodec* codec, int rate) {
    if (!codec->supported_samplerates) return rate;
    int nearest = 48000;
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == rate) return rate;
        if (std::abs(*r - rate) < std::abs(nearest - rate)) nearest = *r;
    }
    return nearest;
}

Lane audioLane(AVFormatContext* input, int index, int bitRate, Output& output) {
    const AVStream* from = input->streams[index];
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) fail(Failure::Case::unwritable);
    Lane lane;
    lane.from = index;
    lane.decoder = decoderFor(from);
    const AVCodecContext* decoder = lane.decoder.get();
    const int rate = supportedRate(codec, decoder->sample_rate);
    const std::string layout = layoutName(decoder->ch_layout);
    const std::string source =
        "time_base=1/" + std::to_string(decoder->sample_rate) + ":sample_rate=" + std::to_string(decoder->sample_rate) +
        ":sample_fmt=" + av_get_sample_fmt_name(decoder->sample_fmt) + ":channel_layout=" + layout;
    // Besides changing the rate, the chain delivers planar float in the source's own channel
    // layout, which is what the encoder below is opened with.
    lane.filters = filters("abuffer", source, "abuffersink",
                           "aresample=" + std::to_string(rate) + ",aformat=sample_fmts=fltp:channel_layouts=" + layout);

    lane.encoder.reset(avcodec_alloc_context3(codec));
    if (!lane.encoder) throw std::bad_alloc();
    AVCodecContext* encoder = lane.encoder.get();
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = rate;
    check(av_channel_layout_copy(&encoder->ch_layout, &decoder->ch_layout), "channel layout");
    encoder->bit_rate = bitRate;
    encoder->time_base = AVRational{1, rate};
    if (output.get()->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(encoder, codec, nullptr), "open sound encoder");
    // AAC takes a fixed number of samples per frame, known only once the encoder is open. The sink
    // regroups the decoder's frames to that number, and only the last may be shorter.
    if (encoder->frame_size > 0) av_buffersink_set_frame_size(lane.filters.sink, unsigned(encoder->frame_size));

    lane.to = output.stream();
    check(avcodec_parameters_from_context(lane.to->codecpar, encoder), "sound parameters");
    lane.to->time_base = encoder->time_base;
    return lane;
}

// Writes every packet the encoder has ready. It has to run after each frame sent, or the encoder
// fills up and refuses the next one. EAGAIN means it wants more input, and the end code means it
// has been flushed.
void drainEncoder(Lane& lane, Output& output, AVPacket* packet) {
    for (;;) {
        const int received = avcodec_receive_packet(lane.encoder.get(), packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received, "encode");
        // Converts from the encoder's unit to the one the muxer settled on: 24000 in 1/48000 s
        // becomes 45000 in 1/90000 s, both half a second.
        av_packet_rescale_ts(packet, lane.encoder->time_base, lane.to->time_base);
        packet->stream_index = lane.to->index;
        output.write(packet);
    }
}

// Everything the filters hold now, encoded; `flush` at the end of the stream.
void drainFilters(Lane& lane, Output& output, AVFrame* frame, AVPacket* packet, bool flush) {
    for (;;) {
        const int got = av_buffersink_get_frame(lane.filters.sink, frame);
        if (got == AVERROR(EAGAIN)) return;
        if (got == AVERROR_EOF) break;
        check(got, "filter");
        // The decoder's picture type is cleared, because an encoder reads it as an order and would
        // repeat the source's key frames instead of placing its own.
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        const int sent = avcodec_send_frame(lane.encoder.get(), frame);
        // Released before the result is checked, so the frame is empty for its next use either
        // way. The encoder holds its own reference.
        av_frame_unref(frame);
        check(sent, "encode");
        drainEncoder(lane, output, packet);
    }
    // Reached only once the sink reports its end; while the source is open it answers EAGAIN and
    // the function returns above. The null frame ends the encoder's input, so a lane can be
    // flushed only once.
    if (flush) {
        check(avcodec_send_frame(lane.encoder.get(), nullptr), "encode");
        drainEncoder(lane, output, packet);
    }
}

void drainDecoder(Lane& lane, Output& output, AVFrame* decoded, AVFrame* filtered, AVPacket* packet) {
    for (;;) {
        const int received = avcodec_receive_frame(lane.decoder.get(), decoded);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received, "decode");
        // Takes the decoder's best estimate, which covers frames whose own timestamp is missing.
        decoded->pts = decoded->best_effort_timestamp;
        // With this flag the graph takes a reference of its own and `decoded` stays ours, so it is
        // released here whether or not the graph accepted it.
        const int added = av_buffersrc_add_frame_flags(lane.filters.source, decoded, AV_BUFFERSRC_FLAG_KEEP_REF);
        av_frame_unref(decoded);
        check(added, "filter");
        drainFilters(lane, output, filtered, packet, false);
    }
}

// What a copy takes from the source.
struct Plan {
    // copyAll keeps every moving-picture stream of the source, while encodeBest keeps one.
    enum class Pictures { none, copyAll, encodeBest };
    Pictures pictures = Pictures::none;
    bool sound = false;  // the best sound stream, encoded to AAC
    // Supplies box and quality to encodeBest and the bit rate to the sound lane; copied streams
    // make no use of it.
    Preset preset{};
};

// Runs in three phases: choose the streams and build their lanes, send each packet through its
// lane, then flush the encoded lanes and close the file.
void transcode(const Path& source, const Path& at, const char* muxer, const Plan& plan) {
    const Input input = open(source);
    AVFormatContext* in = input.get();
    Output output(at, muxer);
    std::vector<Lane> lanes;
    if (plan.pictures == Plan::Pictures::copyAll) {
        for (unsigned i = 0; i < in->nb_streams; ++i)
            if (isPicture(in->streams[i])) lanes.push_back(copyLane(in, int(i), output));
    } else if (plan.pictures == Plan::Pictures::encodeBest) {
        if (const auto index = best(in, AVMEDIA_TYPE_VIDEO))
            lanes.push_back(videoLane(in, *index, plan.preset, output));
    }
    if (plan.sound) {
        if (const auto index = best(in, AVMEDIA_TYPE_AUDIO))
            lanes.push_back(audioLane(in, *index, plan.preset.audioBitRate, output));
    }
    // One lane is enough, so a recording without pictures still passes a plan that asks for both
    // pictures and sound.
    if (lanes.empty()) fail(Failure::Case::unreadable);
    std::vector<int> laneOf(in->nb_streams, -1);
    // Maps source streams to lanes. If stream 0 is the video, 1 subtitles and 2 the sound, this
    // holds 0, -1, 1, and the loop below has the demuxer discard stream 1.
    for (size_t i = 0; i < lanes.size(); ++i) laneOf[size_t(lanes[i].from)] = int(i);
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (laneOf[i] < 0) in->streams[i]->discard = AVDISCARD_ALL;

    // The header is written only now, when each lane has added its stream.
    output.begin();
    const Packet packet = newPacket();
    const Packet encoded = newPacket();
    const Frame decoded = newFrame();
    const Frame filtered = newFrame();
    for (;;) {
        const int read = av_read_frame(in, packet.get());
        if (read == AVERROR_EOF) break;
        check(read, "read");
        // Some containers reveal new streams while being read. Their index lies beyond the table,
        // and their packets are dropped like those of unwanted streams.
        const int index = packet->stream_index < int(laneOf.size()) ? laneOf[size_t(packet->stream_index)] : -1;
        if (index < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        Lane& lane = lanes[size_t(index)];
        if (lane.copy) {
            av_packet_rescale_ts(packet.get(), in->streams[lane.from]->time_base, lane.to->time_base);
            packet->stream_index = lane.to->index;
            // The byte position refers to the source file and means nothing in the new one.
            packet->pos = -1;
            output.write(packet.get());
            continue;
        }
        // The decoder is emptied after each packet, so it has room for this one.
        const int sent = avcodec_send_packet(lane.decoder.get(), packet.get());
        av_packet_unref(packet.get());
        // A damaged packet costs its frames, not the copy.
        if (sent < 0 && sent != AVERROR_INVALIDDATA) check(sent, "decode");
        drainDecoder(lane, output, decoded.get(), filtered.get(), encoded.get());
    }
    // Each stage may hold frames back, so the flush goes down the chain: end the decoder and drain
    // it, end the filter source, then drain filters and encoder. In another order the last frames
    // would be lost.
    for (Lane& lane : lanes) {
        if (lane.copy) continue;
        check(avcodec_send_packet(lane.decoder.get(), nullptr), "decode");
        drainDecoder(lane, output, decoded.get(), filtered.get(), encoded.get());
        check(av_buffersrc_add_frame_flags(lane.filters.source, nullptr, 0), "filter");
        drainFilters(lane, output, filtered.get(), encoded.get(), true);
    }
    output.end();
}

std::optional<uintmax_t> fileSize(const Path& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return size;
}

// Finding nothing at the path is fine.
void removeQuietly(const Path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The frames of an animated picture, chosen from the decoded video and handed on in order.
class FramePicker {
public:
    // `times` must rise and count in seconds from the start of the video. The frame handed to
    // `emit` is only lent, so a receiver that keeps it takes its own reference.
    FramePicker(std::vector<double> times, std::function<void(AVFrame*, int)> emit)
        : times_(std::move(times)), emit_(std::move(emit)), previous_(newFrame()) {}

    // A decoded frame shown at `seconds`: every wanted time it passes takes whichever of it and
    // the frame before lies nearer.
    void offer(AVFrame* frame, double seconds) {
        while (next_ < times_.size() && seconds >= times_[next_]) {
            const double wanted = times_[next_];
            // For wanted times 0.2 and 0.3 with frames at 0.12 and 0.35, 0.2 takes the earlier
            // frame (0.08 away against 0.15) and 0.3 the later one (0.18 against 0.05). A tie goes
            // to the later frame, and one frame may fill several slots.
            const bool previousNearer = hasPrevious_ && wanted - previousSeconds_ < seconds - wanted;
            emit_(previousNearer ? previous_.get() : frame, int(next_));
            ++next_;
        }
        // The old reference has to go before a new one is stored in the same frame. Only the
        // reference is taken; the pixels are not copied.
        av_frame_unref(previous_.get());
        check(av_frame_ref(previous_.get(), frame), "keep frame");
        previousSeconds_ = seconds;
        hasPrevious_ = true;
    }
    // At the end of the video the last frame stands for every time left.
    void finish() {
        while (hasPrevious_ && next_ < times_.size()) emit_(previous_.get(), int(next_++));
    }
    bool done() const { return next_ >= times_.size(); }

private:
    std::vector<double> times_;
    std::function<void(AVFrame*, int)> emit_;
    Frame previous_;
    double previousSeconds_ = 0;
    bool hasPrevious_ = false;
    size_t next_ = 0;
};

// The container's length is in microseconds, so 2500000 gives 2.5. Without it the stream's own
// length is used, and 0 means that neither is known; `stream` may be null.
double lengthOf(const AVFormatContext* input, const AVStream* stream) {
    if (input->duration > 0) return double(input->duration) / AV_TIME_BASE;
    if (stream && stream->duration > 0) return double(stream->duration) * av_q2d(stream->time_base);
    return 0;
}

// Samples gathered into blocks of a fixed number of frames and written to a sound file.
class BlockWriter {
public:
    static constexpr sf_count_t kFrames = 65536;

    // The file is borrowed and must stay open as long as the writer is used. Nothing is written on
    // destruction, so the owner calls flush() for the last, partly filled block.
    BlockWriter(SNDFILE* file, int channels) : file_(file), channels_(channels), block_(size_t(kFrames * channels)) {}

    void add(const float* samples, sf_count_t frames) {
        while (frames > 0) {
            // Frames that do not fit are split over blocks: with 65000 held, 1024 more add 536,
            // write the full block and leave 488 in the next.
            const sf_count_t take = std::min(frames, kFrames - filled_);
            // Samples are interleaved, so positions in the block are frames times channels.
            std::memcpy(block_.data() + filled_ * channels_, samples, size_t(take * channels_) * sizeof(float));
            filled_ += take;
            samples += take * channels_;
            frames -= take;
            if (filled_ == kFrames) flush();
        }
    }
    void flush() {
        if (filled_ == 0) return;
        // Fewer frames written than given, as on a full disk, counts as a failure.
        if (sf_writef_float(file_, block_.data(), filled_) != filled_) fail(Failure::Case::unwritable);
        filled_ = 0;
    }

private:
    SNDFILE* file_;
    int channels_;
    std::vector<float> block_;
    sf_count_t filled_ = 0;
};

}  // namespace

// The pictures are encoded again even when the source already holds H.264.
void mp4(const Path& video, const Path& at) {
    transcode(video, at, "mp4", {Plan::Pictures::encodeBest, true, MediaCopyRules::highest()});
}

void smaller(const Path& video, const Path& at) {
    int largerSide = 0;
    {
        // The probe has its own scope, so this input is closed before transcode() opens the file
        // again.
        const Input input = open(video);
        const auto index = best(input.get(), AVMEDIA_TYPE_VIDEO);
        if (!index) fail(Failure::Case::unreadable);
        const AVCodecParameters* parameters = input->streams[*index]->codecpar;
        largerSide = std::max(std::abs(parameters->width), std::abs(parameters->height));
    }
    const auto before = fileSize(video);
    const char* muxer = MediaCopyRules::muxer(MediaCopyRules::container(at));
    // Each rung encodes the whole source afresh, and the first result smaller than the source is
    // kept: with a source of 10 MB, a try of 12 MB is removed and one of 8 MB returned.
    for (const Preset& preset : MediaCopyRules::smallerLadder(largerSide)) {
        removeQuietly(at);
        transcode(video, at, muxer, {Plan::Pictures::encodeBest, true, preset});
        const auto after = fileSize(at);
        // An equal size does not count as smaller. If either size cannot be read there is nothing
        // to compare, and the copy is accepted.
        if (!before || !after || *after < *before) return;
    }
    fail(Failure::Case::alreadySmall);
}

void withoutSound(const Path& video, const Path& at) {
    const char* muxer = MediaCopyRules::muxer(MediaCopyRules::container(at));
    {
        // Checked before the copy is tried, because the catch below would otherwise swallow this
        // failure and start a second attempt.
        const Input input = open(video);
        if (!best(input.get(), AVMEDIA_TYPE_VIDEO)) fail(Failure::Case::unreadable);
    }
    try {
        transcode(video, at, muxer, {Plan::Pictures::copyAll, false, {}});
        return;
    } catch (...) {
        // The streams as they are did not fit the container: they are encoded again instead.
    }
    // Clears away what the failed copy left. The second attempt keeps only the best picture
    // stream, and its own error is the one the caller sees.
    removeQuietly(at);
    transcode(video, at, muxer, {Plan::Pictures::encodeBest, false, MediaCopyRules::highest()});
}

void m4a(const Path& file, const Path& at) {
    {
        // Looked at first so that a silent video is reported as having no sound; transcode() would
        // call it unreadable. "ipod" below is FFmpeg's muxer name for M4A files.
        const Input input = open(file);
        if (!best(input.get(), AVMEDIA_TYPE_AUDIO)) fail(Failure::Case::noSound);
    }
    transcode(file, at, "ipod", {Plan::Pictures::none, true, MediaCopyRules::highest()});
}

void gif(const Path& video, const Path& at) {
    const Input input = open(video);
    AVFormatContext* in = input.get();
    const auto index = best(in, AVMEDIA_TYPE_VIDEO);
    const AVStream* stream = index ? in->streams[*index] : nullptr;
    const std::vector<double> times = MediaCopyRules::gifFrameTimes(lengthOf(in, stream));
    if (times.empty() || !stream) fail(Failure::Case::unreadable);
    const AVCodec* gifCodec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (!gifCodec) fail(Failure::Case::unwritable);

    Codec decoder = decoderFor(stream);
    // The picture itself is turned, since a GIF has no rotation tag. A 1920x1080 video with a
    // quarter turn is shown as 1080x1920, so the fit into 480 by 480 uses the swapped sides.
    const int turn = rotation(stream);
    const Size stored{decoder->width, decoder->height};
    const Size shown = turn % 180 ? Size{stored.height, stored.width} : stored;
    const Size size = MediaCopyRules::fitInside(shown, {480, 480});
    // One palette per frame, made from that frame's own colours.
    const Filters graph =
        filters("buffer", videoSourceArguments(decoder.get(), AVRational{1, 10}), "buffersink",
                upright(turn) + "scale=" + std::to_string(size.width) + ":" + std::to_string(size.height) +
                    ":flags=lanczos,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1");

    Codec encoder(avcodec_alloc_context3(gifCodec));
    if (!encoder) throw std::bad_alloc();
    // The size has to equal the one given to the scale filter, and the 8-bit palette format is
    // what paletteuse delivers.
    encoder->width = size.width;
    encoder->height = size.height;
    encoder->pix_fmt = AV_PIX_FMT_PAL8;
    // GIF counts its delays in hundredths of a second.
    encoder->time_base = AVRational{1, 100};
    AVDictionary* options = nullptr;
    // Every frame whole, so each one is the full picture at its own size.
    av_dict_set(&options, "gifflags", "0", 0);
    const int opened = avcodec_open2(encoder.get(), gifCodec, &options);
    av_dict_free(&options);
    check(opened, "open picture encoder");

    std::unique_ptr<Output> output;
    try {
        // Any trouble in creating the output is reported as unwritable, whichever exception it
        // came as.
        output = std::make_unique<Output>(at, "gif");
    } catch (...) {
        fail(Failure::Case::unwritable);
    }
    AVStream* out = output->stream();
    check(avcodec_parameters_from_context(out->codecpar, encoder.get()), "picture parameters");
    out->time_base = encoder->time_base;
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "loop", "0", 0);
    // The header is written directly instead of through begin(), because the muxer needs an option
    // here: a loop value of 0 repeats the animation without end.
    const int began = avformat_write_header(output->get(), &muxing);
    av_dict_free(&muxing);
    if (began < 0) fail(Failure::Case::unwritable);

    // Shared by the read loop and drain(). The loop empties it before decoding, so the encoder can
    // fill it in between.
    const Packet packet = newPacket();
    const Frame paletted = newFrame();
    int added = 0;
    auto drain = [&] {
        for (;;) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            check(received, "encode picture");
            // Ten hundredths of a second, set before the rescale so that it is converted together
            // with the timestamps.
            packet->duration = 10;
            av_packet_rescale_ts(packet.get(), encoder->time_base, out->time_base);
            packet->stream_index = out->index;
            output->write(packet.get());
        }
    };
    // Encodes what the graph has ready. Slot 3 enters the graph as time 3 in tenths of a second
    // and reaches the encoder as 30 in hundredths. With `flush`, the encoder's input is ended as
    // well.
    auto encodeFiltered = [&](bool flush) {
        for (;;) {
            const int got = av_buffersink_get_frame(graph.sink, paletted.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
            check(got, "filter picture");
            // Each frame at its own slot k, shown 0.1 s.
            paletted->pts = av_rescale_q(paletted->pts, av_buffersink_get_time_base(graph.sink), AVRational{1, 100});
            paletted->pict_type = AV_PICTURE_TYPE_NONE;
            const int sent = avcodec_send_frame(encoder.get(), paletted.get());
            av_frame_unref(paletted.get());
            check(sent, "encode picture");
            ++added;
            drain();
        }
        if (flush) {
            check(avcodec_send_frame(encoder.get(), nullptr), "encode picture");
            drain();
        }
    };
    const Frame chosen = newFrame();
    FramePicker picker(times, [&](AVFrame* frame, int slot) {
        // The picker may hand over the same frame for several slots, so each slot gets its own
        // reference with its own time, and the picker's frame keeps its timestamp.
        av_frame_unref(chosen.get());
        check(av_frame_ref(chosen.get(), frame), "keep frame");
        chosen->pts = slot;
        // Without the keep flag the graph takes over the reference and leaves `chosen` empty.
        check(av_buffersrc_add_frame_flags(graph.source, chosen.get(), 0), "filter picture");
        encodeFiltered(false);
    });

    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (int(i) != *index) in->streams[i]->discard = AVDISCARD_ALL;
    // A stream need not begin at 0. With a start of 126000 in 1/90000 s, which is 1.4 s, a frame
    // stamped 1.5 s is offered as 0.1 s.
    const double start =
        stream->start_time != AV_NOPTS_VALUE ? double(stream->start_time) * av_q2d(stream->time_base) : 0;
    const Frame decoded = newFrame();
    auto take = [&] {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), decoded.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            if (received < 0) return;  // a frame that cannot be made is skipped
            const int64_t stamp = decoded->best_effort_timestamp;
            // A frame without any timestamp cannot be placed against the wanted times and is
            // passed over.
            if (stamp != AV_NOPTS_VALUE) picker.offer(decoded.get(), double(stamp) * av_q2d(stream->time_base) - start);
            av_frame_unref(decoded.get());
        }
    };
    // Reading stops as soon as the last slot is filled, so a long video is not decoded to its end.
    while (!picker.done()) {
        const int read = av_read_frame(in, packet.get());
        if (read == AVERROR_EOF) break;
        check(read, "read");
        if (packet->stream_index != *index) {
            av_packet_unref(packet.get());
            continue;
        }
        // The result is not checked, so a packet the decoder refuses costs its frames and the
        // reading goes on.
        avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        take();
    }
    // The video ended with slots still open: the frames the decoder held back are offered first,
    // then the last one fills what remains.
    if (!picker.done()) {
        avcodec_send_packet(decoder.get(), nullptr);
        take();
        picker.finish();
    }
    check(av_buffersrc_add_frame_flags(graph.source, nullptr, 0), "filter picture");
    encodeFiltered(true);
    if (added == 0) fail(Failure::Case::unreadable);
    // The output is finished here and not with end(), so that a failing trailer or close is
    // reported as unwritable.
    if (av_write_trailer(output->get()) < 0) fail(Failure::Case::unwritable);
    if (avio_closep(&output->get()->pb) < 0) fail(Failure::Case::unwritable);
}

void pcm(const Path& file, AudioFormat format, const Path& at) {
    Input input;
    std::optional<int> index;
    Codec decoder;
    // Each error in opening, choosing or decoder setup becomes the unreadable failure here,
    // file-system errors included.
    try {
        input = open(file);
        index = best(input.get(), AVMEDIA_TYPE_AUDIO);
        if (index) decoder = decoderFor(input->streams[*index]);
    } catch (...) {
        fail(Failure::Case::unreadable);
    }
    if (!index) fail(Failure::Case::unreadable);
    AVFormatContext* in = input.get();
    const int rate = decoder->sample_rate;
    const int channels = decoder->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) fail(Failure::Case::unreadable);

    // The extension decides before `format` does: ".wav" gives WAV and ".aif" or ".aiff" gives
    // AIFF in either letter case, and `format` counts only for other names.
    std::string extension = at.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool aiff =
        extension == ".aiff" || extension == ".aif" || (extension != ".wav" && format == AudioFormat::aiff);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // AIFF at the file's own byte order: naming big-endian makes libsndfile write AIFF-C ("twos"),
    // which programs that read AIFF refuse.
    info.format = (aiff ? SF_FORMAT_AIFF : SF_FORMAT_WAV | SF_ENDIAN_LITTLE) | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(at.c_str(), SFM_WRITE, &info);
    if (!sound) fail(Failure::Case::unwritable);
    // Closes the sound file on every way out, exceptions included; closing also completes the
    // sizes in its header.
    struct Close {
        SNDFILE* sound;
        ~Close() { sf_close(sound); }
    } close{sound};
    // Samples over full scale are held at it rather than wrapped round.
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    SwrContext* made = nullptr;
    // Rate and layout are the same on both sides, so only the sample format changes, from whatever
    // the decoder delivers to interleaved float.
    check(swr_alloc_set_opts2(&made, &decoder->ch_layout, AV_SAMPLE_FMT_FLT, rate, &decoder->ch_layout,
                              decoder->sample_fmt, rate, 0, nullptr),
          "resampler");
    // Owned from here on, so a failing swr_init() still frees it.
    const std::unique_ptr<SwrContext, ResamplerFree> resampler(made);
    check(swr_init(made), "resampler");

    BlockWriter writer(sound, channels);
    std::vector<float> converted;
    const Packet packet = newPacket();
    const Frame frame = newFrame();
    auto take = [&] {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            check(received, "decode");
            // Sized for this frame plus 32 spare frames; the count returned by the conversion, not
            // this size, says how much is valid.
            converted.resize(size_t(frame->nb_samples + 32) * size_t(channels));
            uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
            const int frames = check(swr_convert(made, &out, frame->nb_samples + 32,
                                                 const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples),
                                     "convert");
            av_frame_unref(frame.get());
            writer.add(converted.data(), frames);
        }
    };
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (int(i) != *index) in->streams[i]->discard = AVDISCARD_ALL;
    for (;;) {
        const int read = av_read_frame(in, packet.get());
        if (read == AVERROR_EOF) break;
        check(read, "read");
        if (packet->stream_index == *index) {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            // Invalid data in one packet is passed over and the export goes on; any other decoder
            // error ends it.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) check(sent, "decode");
        }
        av_packet_unref(packet.get());
        take();
    }
    // Ends the decoder's input so that the frames it still holds come out before the last block is
    // written.
    check(avcodec_send_packet(decoder.get(), nullptr), "decode");
    take();
    writer.flush();
    // Asks for an error while the file is still open, because the closing helper does not look at
    // the result of sf_close().
    if (sf_error(sound) != SF_ERR_NO_ERROR) fail(Failure::Case::unwritable);
}

std::string writtenOut(const Path&) { throw Failure(Failure::Case::noSpeech); }

}  // namespace corvane::DropMediaWork
