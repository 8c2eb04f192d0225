// Demuxing and decoding with libavformat and libavcodec; pictures converted to
// packed RGB by libswscale (from the file's own colour matrix and range), sound
// to 16-bit by libswresample when the decoder gives another format.
#include "tests/capture/media_reader.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// What `ffmpeg -v error` would print: counted while a file is read.
std::atomic<int> ErrorMessages{0};

// Libav's levels fall as severity rises, so the test takes in fatal and panic messages as well as
// errors. The message still goes on to the default callback and is printed as usual. The counter
// is atomic because decoder threads can log at the same time.
void CountErrors(void* context, int level, const char* format, va_list args) {
    if (level <= AV_LOG_ERROR) ++ErrorMessages;
    av_log_default_callback(context, level, format, args);
}

struct Decoder {
    AVCodecContext* context = nullptr;
    int stream = -1;
    ~Decoder() { avcodec_free_context(&context); }
};

// False with a null context means there is no such stream or no decoder for it; ReadMedia relies
// on that null to skip the final flush.
bool OpenDecoder(AVFormatContext* format, AVMediaType type, Decoder& decoder) {
    const AVCodec* codec = nullptr;
    decoder.stream = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (decoder.stream < 0) return false;
    decoder.context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder.context, format->streams[decoder.stream]->codecpar);
    // Has to be set before avcodec_open2, which starts the threads. Threaded decoding can hold
    // pictures back, so some come out only at the flush.
    decoder.context->thread_count = 4;
    return avcodec_open2(decoder.context, codec, nullptr) >= 0;
}

std::vector<uint32_t> ToRgb(const AVFrame* frame) {
    std::vector<uint32_t> rgb(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height));
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_BGR0,
                                     SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    // Only a stream tagged BT.709 gets that matrix; an untagged one is converted with swscale's
    // default.
    const int matrix = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // The output is full range (the 1 after its coefficients); brightness 0 and 1 << 16, which is
    // 1.0 in 16.16 fixed point, leave contrast and saturation unchanged.
    sws_setColorspaceDetails(sws, sws_getCoefficients(matrix), fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                             1 << 16, 1 << 16);
    uint8_t* dest[4] = {reinterpret_cast<uint8_t*>(rgb.data()), nullptr, nullptr, nullptr};
    const int stride[4] = {frame->width * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dest, stride);
    sws_freeContext(sws);
    // BGR0 bytes 56 34 12 xx read as a little-endian word give 0xxx123456. Clearing the padding
    // byte leaves 0x123456, so whole pictures can be compared with ==.
    for (uint32_t& p : rgb) p &= 0xFFFFFF;
    return rgb;
}

// Packed 16-bit frames are copied as they are and taken to be stereo: 960 samples per channel
// append 1920 values. Other formats go through a resampler that the caller keeps between calls and
// frees.
void AppendSamples(const AVFrame* frame, SwrContext*& resampler, std::vector<int16_t>& out) {
    if (frame->format == AV_SAMPLE_FMT_S16) {
        const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
        out.insert(out.end(), s, s + 2 * frame->nb_samples);
        return;
    }
    // Made from the first frame that needs it and reused for the rest, so later frames must share
    // its layout, format and rate. The rate is the same on both sides.
    if (!resampler) {
        AVChannelLayout stereo{}, input{};
        av_channel_layout_default(&stereo, 2);
        av_channel_layout_copy(&input, &frame->ch_layout);
        swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &input,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        swr_init(resampler);
    }
    // The 64 extra values are the 32 extra samples per channel offered to swr_convert: 960 in
    // gives room for 992, or 1984 values.
    std::vector<int16_t> converted(2 * static_cast<size_t>(frame->nb_samples) + 64);
    uint8_t* dest[1] = {reinterpret_cast<uint8_t*>(converted.data())};
    const int made = swr_convert(resampler, dest, frame->nb_samples + 32, const_cast<const uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    if (made > 0) out.insert(out.end(), converted.begin(), converted.begin() + 2 * made);
}

}  // namespace

MediaFile ReadMedia(const std::string& path, const std::function<bool(int64_t)>& keep) {
    MediaFile media;
    AVFormatContext* format = nullptr;
    // The "file:" prefix keeps a colon in the path from being read as a protocol name.
    if (avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return media;
    }
    // Closes the input on every return. Being declared before the decoders, it is destroyed after
    // them.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0) {
        ADD_FAILURE() << "no stream information in " << path;
        return media;
    }
    media.durationSeconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    Decoder video, audio;
    if (!OpenDecoder(format, AVMEDIA_TYPE_VIDEO, video)) {
        ADD_FAILURE() << "no picture stream in " << path;
        return media;
    }
    media.videoCodec = video.context->codec->name;
    media.width = video.context->width;
    media.height = video.context->height;
    const AVStream* videoStream = format->streams[video.stream];
    media.frameRate = av_q2d(videoStream->avg_frame_rate);
    media.videoStart = videoStream->start_time == AV_NOPTS_VALUE ? 0 : static_cast<double>(videoStream->start_time) * av_q2d(videoStream->time_base);
    media.videoLevel = videoStream->codecpar->level;
    // Sound is optional: without it the audio fields keep their defaults, and the negative stream
    // index matches no packet.
    if (OpenDecoder(format, AVMEDIA_TYPE_AUDIO, audio)) {
        media.audioCodec = audio.context->codec->name;
        media.sampleRate = audio.context->sample_rate;
        const AVStream* audioStream = format->streams[audio.stream];
        media.audioStart = audioStream->start_time == AV_NOPTS_VALUE ? 0 : static_cast<double>(audioStream->start_time) * av_q2d(audioStream->time_base);
        const AVCodecParameters* sound = audioStream->codecpar;
        if (sound->sample_rate > 0) media.audioDelay = static_cast<double>(sound->initial_padding) / sound->sample_rate;
    }

    // Reset after opening and probing, so only messages from reading and decoding count. Counter
    // and callback are process-wide, so two reads must not overlap.
    ErrorMessages = 0;
    av_log_set_callback(CountErrors);
    // At 50 frames a second and a time base of 1/1000 this is 1 / (50 * 0.001) = 20 ticks.
    media.frameTicks = 1.0 / (av_q2d(videoStream->avg_frame_rate) * av_q2d(videoStream->time_base));
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* resampler = nullptr;
    // Takes frames until the decoder wants more input or has ended. Each picture advances the
    // index, kept or not, so the keys of `pictures` are positions in decoded order.
    auto drain = [&](Decoder& decoder) {
        while (avcodec_receive_frame(decoder.context, frame) >= 0) {
            if (&decoder == &video) {
                if (keep(media.frames)) media.pictures[media.frames] = ToRgb(frame);
                ++media.frames;
            } else {
                AppendSamples(frame, resampler, media.samples);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video.stream)
            media.videoPackets.push_back(
                {packet->pts, packet->dts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        Decoder* decoder = packet->stream_index == video.stream   ? &video
                           : packet->stream_index == audio.stream ? &audio
                                                                  : nullptr;
        // Draining after each packet leaves room for the next; a full decoder would refuse it and
        // be reported here as a bad packet.
        if (decoder && avcodec_send_packet(decoder->context, packet) < 0) ADD_FAILURE() << "bad packet in " << path;
        av_packet_unref(packet);
        if (decoder) drain(*decoder);
    }
    // A null packet marks the end of input and makes the decoder release the frames it still
    // holds.
    for (Decoder* decoder : {&video, &audio}) {
        if (!decoder->context) continue;
        avcodec_send_packet(decoder->context, nullptr);
        drain(*decoder);
    }
    media.videoReferences = video.context->refs;
    av_log_set_callback(av_log_default_callback);
    media.decoderErrors = ErrorMessages;
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return media;
}

// Needs a non-empty `a` and a `b` at least as long. For the single pixels 0x102030 and 0x132030
// only red differs, by 3, giving 3 / (3 * 1) = 1.0.
double MeanError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255));
    return sum / (3.0 * static_cast<double>(a.size()));
}
