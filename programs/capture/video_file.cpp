// The muxer and encoders over libavformat, libavcodec and libswresample.
// Pictures arrive already in the encoder's layout (the scaler made them so) and are
// copied into its frame; sound arrives as the show's 16-bit stereo and is
// resampled only when the encoder needs another format or rate.
#include "programs/capture/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

#include "programs/capture/picture_lanes.h"

namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void Check(int code, const std::string& what) {
    if (code < 0) throw CaptureError(what + ": " + ErrorText(code));
}

AVDictionary* MakeDictionary(const OptionList& options) {
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    return dictionary;
}

// Options an encoder or muxer did not take are a fault of the profile, not silently dropped.
void CheckAllTaken(AVDictionary*& left, const std::string& what) {
    const AVDictionaryEntry* entry = av_dict_get(left, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    std::string name = entry ? entry->key : "";
    av_dict_free(&left);
    if (!name.empty()) throw CaptureError(what + " does not know the option " + name);
}

const AVCodec* FindEncoder(const std::string& name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) throw CaptureError("this FFmpeg has no " + name + " encoder");
    return codec;
}

}  // namespace

struct VideoFile::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    AVPacket* lastPicture = nullptr;  // the last picture's packet, when it stands alone
    std::unique_ptr<PictureLanes> lanes;  // encoders side by side, when there are several
    bool stretches = false;               // the lanes encode stretches of the show
    PictureLanes::Drawing lastDrawing;    // by stretches: the picture drawn last, for a stretch that starts on a repeat
    size_t lastBytes = 0;
    struct HeldSound {
        int64_t before;  // the video packet it is written before
        std::vector<int16_t> samples;
    };
    std::deque<HeldSound> heldSound;  // by stretches: sound waiting for the pictures before it
    int64_t videoWritten = 0;         // by stretches: packets joined so far
    int64_t lastDts = std::numeric_limits<int64_t>::min();
    struct Pending {
        bool repeat;  // the picture before again, else the next lane's packet
        int64_t pts;
    };
    std::deque<Pending> pending;  // pictures handed to the lanes or repeated, not yet written
    int onLanes = 0;              // of them, those on a lane
    bool intra = false;           // the profile's frames stand alone
    PictureFormat pictureFormat = PictureFormat::RgbPlanes;  // what WritePicture takes
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    int64_t picturesSent = 0;
    int64_t samplesSent = 0;  // in the encoder's sample rate
    int64_t soundShift = 0;   // added to every sound packet's time, in the encoder's time base
    bool headerWritten = false;
    bool finished = false;

    ~State() {
        lanes.reset();  // its threads end before anything they use goes
        av_audio_fifo_free(fifo);
        swr_free(&resampler);
        av_packet_free(&packet);
        av_packet_free(&lastPicture);
        av_frame_free(&sound);
        av_frame_free(&picture);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (null: drain) and writes every packet the encoder has ready.
    // A picture that came back at once as one key frame of its own is kept for
    // RepeatPicture.
    void Encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
        Check(avcodec_send_frame(encoder, frame), std::string("encoding with ") + encoder->codec->name);
        const bool picture = encoder == video && frame;
        if (picture) av_packet_unref(lastPicture);
        int packets = 0;
        for (;;) {
            const int got = avcodec_receive_packet(encoder, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
            Check(got, std::string("encoding with ") + encoder->codec->name);
            if (encoder == audio) {
                packet->pts += soundShift;
                packet->dts += soundShift;
            }
            const bool alone = picture && ++packets == 1 && packet->pts == frame->pts && (packet->flags & AV_PKT_FLAG_KEY);
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (alone) Check(av_packet_ref(lastPicture, packet), "keeping a picture");
            else if (picture) av_packet_unref(lastPicture);
            Check(av_interleaved_write_frame(format, packet), "writing the file");
        }
        if (picture && packets != 1) av_packet_unref(lastPicture);
    }

    // Writes the oldest picture handed to the lanes or repeated.
    void WriteOldest() {
        const Pending next = pending.front();
        pending.pop_front();
        if (next.repeat) {
            Check(av_packet_ref(packet, lastPicture), "repeating a picture");
            packet->pts = packet->dts = av_rescale_q(next.pts, video->time_base, videoStream->time_base);
        } else {
            --onLanes;
            lanes->Take(packet);
            av_packet_rescale_ts(packet, video->time_base, videoStream->time_base);
            packet->stream_index = videoStream->index;
            av_packet_unref(lastPicture);
            Check(av_packet_ref(lastPicture, packet), "keeping a picture");
        }
        Check(av_interleaved_write_frame(format, packet), "writing the file");
    }

    // Writes the sound handed over before video packet `packets`.
    void WriteHeldSound(int64_t packets) {
        while (!heldSound.empty() && heldSound.front().before <= packets) {
            const HeldSound& held = heldSound.front();
            Queue(held.samples.data(), held.samples.size() / 2);
            EncodeQueuedSound(false);
            heldSound.pop_front();
        }
    }

    // Writes the next packet of the stretches, joined: decoding times strictly
    // increasing across the joins, as every decoder and muxer needs them.
    void WriteJoined(AVPacket* joined) {
        if (joined->dts <= lastDts)
            throw CaptureError("the stretches do not join: a decoding time goes back at frame " +
                               std::to_string(joined->pts));
        lastDts = joined->dts;
        av_packet_rescale_ts(joined, video->time_base, videoStream->time_base);
        joined->stream_index = videoStream->index;
        Check(av_interleaved_write_frame(format, joined), "writing the file");
        ++videoWritten;
    }

    // Writes the packets of the stretches that are ready, in order, each after the
    // sound handed over before its frame: the same file whatever the lanes' pace.
    void WriteReadyStretches() {
        for (;;) {
            WriteHeldSound(videoWritten);
            if (!lanes->TryTake(packet)) return;
            WriteJoined(packet);
        }
    }

    void SubmitToStretch(PictureLanes::Drawing draw, size_t bytes) {
        lanes->Submit(std::move(draw), picturesSent++, bytes);
        WriteReadyStretches();
    }

    void OpenVideo(const EncodingProfile& profile, int width, int height, FrameRate rate) {
        const AVCodec* codec = FindEncoder(profile.videoEncoder);
        videoStream = avformat_new_stream(format, nullptr);
        video = avcodec_alloc_context3(codec);
        if (!videoStream || !video) throw CaptureError("out of memory");
        video->width = width;
        video->height = height;
        video->pix_fmt = profile.pixelFormat;
        video->sample_aspect_ratio = {1, 1};
        AVRational frameRate{}, timeBase{};
        av_reduce(&frameRate.num, &frameRate.den, static_cast<int64_t>(rate.num), static_cast<int64_t>(rate.den),
                  INT32_MAX);
        timeBase = av_inv_q(frameRate);
        video->framerate = frameRate;
        video->time_base = timeBase;
        video->thread_count = profile.videoThreads;
        if (profile.pixelFormat == AV_PIX_FMT_YUV420P) {
            video->color_range = AVCOL_RANGE_MPEG;
            video->colorspace = AVCOL_SPC_BT709;
        } else {
            video->color_range = AVCOL_RANGE_JPEG;
            video->colorspace = AVCOL_SPC_RGB;
        }
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_IEC61966_2_1;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = MakeDictionary(profile.videoOptions);
        const int opened = avcodec_open2(video, codec, &options);
        if (opened < 0) av_dict_free(&options);
        Check(opened, "opening the " + profile.videoEncoder + " encoder");
        CheckAllTaken(options, profile.videoEncoder);
        intra = profile.videoIntra;
        const bool frameByFrame = intra && profile.videoLanes > 1 &&
                                  (profile.pixelFormat == AV_PIX_FMT_BGR0 || profile.pixelFormat == AV_PIX_FMT_BGRA);
        const bool byStretches = !intra && profile.videoLanes > 1 && profile.videoStretch > 1;
        if (frameByFrame || byStretches) {
            AVDictionary* laneOptions = MakeDictionary(profile.videoOptions);
            try {
                // Stretches joined into one stream need one header for all: encoders
                // opened alike give it, or there is one encoder.
                if (frameByFrame)
                    lanes = std::make_unique<PictureLanes>(video, laneOptions, profile.videoLanes);
                else if (StretchesJoin(video, laneOptions))
                    lanes = std::make_unique<PictureLanes>(video, laneOptions, profile.videoLanes, profile.videoStretch,
                                                           profile.videoQueueBytes);
            } catch (...) {
                av_dict_free(&laneOptions);
                throw;
            }
            av_dict_free(&laneOptions);
            stretches = byStretches && lanes != nullptr;
        }
        Check(avcodec_parameters_from_context(videoStream->codecpar, video), "setting up the picture stream");
        videoStream->time_base = timeBase;
        videoStream->avg_frame_rate = frameRate;
        videoStream->r_frame_rate = frameRate;

        picture = av_frame_alloc();
        if (!picture) throw CaptureError("out of memory");
        picture->format = profile.pixelFormat;
        picture->width = width;
        picture->height = height;
        Check(av_frame_get_buffer(picture, 0), "allocating a picture");
        pictureFormat = PictureFormatOf(profile.pixelFormat);
    }

    void OpenAudio(const EncodingProfile& profile) {
        const AVCodec* codec = FindEncoder(profile.audioEncoder);
        audioStream = avformat_new_stream(format, nullptr);
        audio = avcodec_alloc_context3(codec);
        if (!audioStream || !audio) throw CaptureError("out of memory");
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->sample_rate = profile.audioSampleRate;
        audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // Keep 16-bit samples when the encoder takes them: FLAC then stores them exactly.
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_S16) audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->bit_rate = profile.audioBitRate;
        audio->time_base = {1, profile.audioSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(audio, codec, nullptr), "opening the " + profile.audioEncoder + " encoder");
        Check(avcodec_parameters_from_context(audioStream->codecpar, audio), "setting up the sound stream");
        audioStream->time_base = audio->time_base;
        // Matroska stores Opus's pre-skip as the track's codec delay, which players take
        // off the packets' times: the first packet goes at 0 so that the first audible
        // sample plays at 0 with the first picture (else the muxer would move every
        // stream later, the pictures behind the sound).
        const std::string muxer = format->oformat->name;
        if (codec->id == AV_CODEC_ID_OPUS && (muxer == "matroska" || muxer == "webm"))
            soundShift = audio->initial_padding;

        if (audio->sample_fmt != AV_SAMPLE_FMT_S16 || audio->sample_rate != static_cast<int>(MusicSampleRate)) {
            AVChannelLayout stereo{};
            av_channel_layout_default(&stereo, 2);
            Check(swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &stereo,
                                      AV_SAMPLE_FMT_S16, static_cast<int>(MusicSampleRate), 0, nullptr),
                  "setting up the sound conversion");
            Check(swr_init(resampler), "setting up the sound conversion");
        }
        fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, 4096);
        sound = av_frame_alloc();
        if (!fifo || !sound) throw CaptureError("out of memory");
    }

    // Moves whole encoder frames (and at the end the rest) from the queue to the encoder.
    void EncodeQueuedSound(bool last) {
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 4096;
        while (av_audio_fifo_size(fifo) >= frameSize || (last && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(frameSize, av_audio_fifo_size(fifo));
            av_frame_unref(sound);
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            sound->nb_samples = n;
            Check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "sound frame");
            Check(av_frame_get_buffer(sound, 0), "allocating a sound frame");
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n) != n)
                throw CaptureError("sound queue read failed");
            sound->pts = samplesSent;
            samplesSent += n;
            Encode(audio, audioStream, sound);
        }
    }

    // Converts (or copies) input samples into the queue; null input drains the resampler.
    void Queue(const int16_t* interleaved, size_t frames) {
        if (!resampler) {
            if (frames == 0) return;
            void* planes[1] = {const_cast<int16_t*>(interleaved)};
            if (av_audio_fifo_write(fifo, planes, static_cast<int>(frames)) != static_cast<int>(frames))
                throw CaptureError("out of memory");
            return;
        }
        const int room = swr_get_out_samples(resampler, static_cast<int>(frames));
        Check(room, "converting the sound");
        if (room == 0) return;
        uint8_t** planes = nullptr;
        Check(av_samples_alloc_array_and_samples(&planes, nullptr, 2, room, audio->sample_fmt, 0), "out of memory");
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(interleaved)};
        const int made = swr_convert(resampler, planes, room, interleaved ? in : nullptr, static_cast<int>(frames));
        const int written = made > 0 ? av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes), made) : made;
        av_freep(&planes[0]);
        av_freep(&planes);
        Check(made, "converting the sound");
        if (written != made) throw CaptureError("out of memory");
    }
};

VideoFile::VideoFile(const std::string& path, const EncodingProfile& profile, int width, int height, FrameRate rate)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    av_log_set_level(AV_LOG_ERROR);
    // "file:" so that no part of the name is ever read as another protocol.
    const std::string url = "file:" + path;
    Check(avformat_alloc_output_context2(&s.format, nullptr, profile.muxer.c_str(), url.c_str()),
          "setting up the " + profile.muxer + " muxer");
    // No random identifiers, dates or library versions: the same show gives the same file.
    s.format->flags |= AVFMT_FLAG_BITEXACT;
    s.OpenVideo(profile, width, height, rate);
    if (!profile.audioEncoder.empty()) s.OpenAudio(profile);
    s.packet = av_packet_alloc();
    s.lastPicture = av_packet_alloc();
    if (!s.packet || !s.lastPicture) throw CaptureError("out of memory");
    // The muxer reopens the same name when it moves the index to the front.
    Check(avio_open2(&s.format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr), "opening " + path);
    AVDictionary* options = MakeDictionary(profile.muxerOptions);
    const int written = avformat_write_header(s.format, &options);
    if (written < 0) av_dict_free(&options);
    Check(written, "writing the header of " + path);
    CheckAllTaken(options, profile.muxer);
    s.headerWritten = true;
}

VideoFile::~VideoFile() = default;

namespace {

void CheckLayout(const PlanarPicture& in, PictureFormat format, const AVFrame* frame) {
    if (in.format != format || in.width != frame->width || in.height != frame->height)
        throw CaptureError("a picture not in the encoder's size and layout");
}

}  // namespace

PictureFormat VideoFile::Format() const { return state_->pictureFormat; }

bool VideoFile::DrawsInLanes() const { return state_->stretches; }

void VideoFile::WritePicture(PictureLanes::Drawing draw, size_t bytes) {
    State& s = *state_;
    if (!s.stretches) throw CaptureError("a drawing for an encoder that draws no pictures");
    s.lastDrawing = draw;
    s.lastBytes = bytes;
    s.SubmitToStretch(std::move(draw), bytes);
}

void VideoFile::WritePicture(const PlanarPicture& in, std::function<void()> done) {
    State& s = *state_;
    CheckLayout(in, s.pictureFormat, s.picture);
    if (s.stretches) {
        // Drawn from a copy of its own: the lane may draw it long after this returns.
        auto copy = std::make_shared<const PlanarPicture>(in);
        if (done) done();
        WritePicture([copy](AVFrame* frame, LaneScratch&) { CopyPictureToFrame(*copy, frame); }, 0);
        return;
    }
    if (!s.lanes) {
        WritePicture(in);
        if (done) done();
        return;
    }
    // The lane this picture goes to gives back its last packet first.
    while (s.onLanes >= s.lanes->Count()) s.WriteOldest();
    s.lanes->Submit([&in](AVFrame* frame, LaneScratch&) { CopyPictureToFrame(in, frame); }, s.picturesSent, 0,
                    std::move(done));
    s.pending.push_back({false, s.picturesSent++});
    ++s.onLanes;
}

void VideoFile::Settle() {
    if (state_->lanes) state_->lanes->Settle();
}

void VideoFile::WritePicture(const PlanarPicture& in) {
    State& s = *state_;
    if (s.stretches) {
        WritePicture(in, nullptr);
        return;
    }
    if (s.lanes) {
        // The picture is read before this returns: its packet is waited for.
        WritePicture(in, nullptr);
        while (!s.pending.empty()) s.WriteOldest();
        return;
    }
    AVFrame* frame = s.picture;
    CheckLayout(in, s.pictureFormat, frame);
    Check(av_frame_make_writable(frame), "allocating a picture");
    CopyPictureToFrame(in, frame);
    frame->pts = s.picturesSent++;
    s.Encode(s.video, s.videoStream, frame);
}

void VideoFile::RepeatPicture() {
    State& s = *state_;
    if (s.stretches) {
        // A stretch's encoder starts with nothing drawn: its first frame is drawn again.
        if (!s.lastDrawing) throw CaptureError("a repeat before the first picture");
        const bool starts = s.picturesSent % s.lanes->Stretch() == 0;
        s.SubmitToStretch(starts ? s.lastDrawing : nullptr, starts ? s.lastBytes : 0);
        return;
    }
    if (s.lanes) {
        s.pending.push_back({true, s.picturesSent++});
        return;
    }
    if (s.intra && s.lastPicture->data) {
        Check(av_packet_ref(s.packet, s.lastPicture), "repeating a picture");
        s.packet->pts = s.packet->dts = av_rescale_q(s.picturesSent++, s.video->time_base, s.videoStream->time_base);
        Check(av_interleaved_write_frame(s.format, s.packet), "writing the file");
        return;
    }
    // The encoder takes the same frame again, already converted.
    s.picture->pts = s.picturesSent++;
    s.Encode(s.video, s.videoStream, s.picture);
}

void VideoFile::WriteSound(const int16_t* interleaved, size_t frames) {
    State& s = *state_;
    if (!s.audio || frames == 0) return;
    if (s.stretches) {
        s.heldSound.push_back({s.picturesSent, std::vector<int16_t>(interleaved, interleaved + 2 * frames)});
        s.WriteHeldSound(s.videoWritten);
        return;
    }
    s.Queue(interleaved, frames);
    s.EncodeQueuedSound(false);
}

void VideoFile::Finish() {
    State& s = *state_;
    if (s.finished) return;
    s.finished = true;
    if (s.stretches) {
        s.lanes->EndStretches();
        while (s.videoWritten < s.picturesSent) {
            s.WriteHeldSound(s.videoWritten);
            s.lanes->Take(s.packet);
            s.WriteJoined(s.packet);
        }
        s.WriteHeldSound(std::numeric_limits<int64_t>::max());
    }
    while (!s.pending.empty()) s.WriteOldest();
    s.Encode(s.video, s.videoStream, nullptr);
    if (s.audio) {
        if (s.resampler) s.Queue(nullptr, 0);
        s.EncodeQueuedSound(true);
        s.Encode(s.audio, s.audioStream, nullptr);
    }
    Check(av_write_trailer(s.format), "finishing the file");
    Check(avio_closep(&s.format->pb), "closing the file");
}
