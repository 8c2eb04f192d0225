// The capture over the headless platform's observers. The refresh observer does
// the picture work and is the only place that ends the show early (QuitShow, as
// a back end ends it from inside a wait): when the stretch is complete, on an
// interruption, or when writing failed.
#include "programs/capture/capture_run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "platform/common/gentle_picture.h"
#include "programs/common/command_line.h"
#include "show/startup.h"
#include "programs/capture/capture_progress.h"
#include "programs/capture/encoder_pipeline.h"
#include "programs/capture/encoding_profile.h"
#include "programs/capture/pending_output.h"
#include "programs/capture/picture_scaler.h"
#include "programs/capture/scratch_directory.h"
#include "programs/capture/video_file.h"
#include "video/display.h"

namespace {

volatile std::sig_atomic_t InterruptSignal = 0;

extern "C" void OnInterrupt(int signal) { InterruptSignal = signal; }

constexpr uint64_t Unbounded = std::numeric_limits<uint64_t>::max();

void Report(const std::string& message) { std::fprintf(stderr, "quillmoor-capture: %s\n", message.c_str()); }

// The refresh a pulse shows, counting the blank display of pulse 0 as refresh 0's start.
uint64_t RefreshShownAtPulse(uint64_t pulse) { return pulse == 0 ? 0 : RefreshOfPulse(pulse); }

double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(DotClockHz); }

// What the capture run needs to know and keeps track of, shared with the observers.
struct Capture {
    uint64_t startTicks = 0, endTicks = 0;
    FrameRate rate;
    uint64_t frames = 0;                 // output frames in the stretch
    uint64_t firstSample = 0, endSample = Unbounded;
    uint64_t firstRefresh = 0, lastRefresh = 0;

    EncoderPipeline* encoder = nullptr;
    CaptureProgress* progress = nullptr;
    std::vector<uint32_t> rgb = std::vector<uint32_t>(RefreshPixels);
    std::vector<uint32_t> previous;      // the refresh queued last, empty before the first
    std::unique_ptr<GentlePicture> gentle;  // --gentle: every refresh tempered, from refresh 0
    uint64_t nextFrame = 0;
    uint64_t samplesHeard = 0;           // music samples the show has played so far
    std::string failure;                 // set when writing failed
    bool complete = false;               // every frame and sample of the stretch written
};

Capture* Current = nullptr;

void OnSound(const int16_t* interleaved, uint32_t frames) {
    Capture& c = *Current;
    const uint64_t begin = c.samplesHeard, end = c.samplesHeard + frames;
    c.samplesHeard = end;
    if (!c.failure.empty() || c.complete) return;
    const uint64_t from = std::max(begin, c.firstSample), to = std::min(end, c.endSample);
    if (from >= to) return;
    try {
        c.encoder->QueueSound(interleaved + 2 * (from - begin), to - from);
    } catch (const CaptureError& error) {
        c.failure = error.what();
    }
}

// The stretch's frames, from the next one to write, that show what `pulse` sampled.
uint64_t FramesOfPulse(const Capture& c, uint64_t pulse) {
    uint64_t frames = 0;
    while (c.nextFrame + frames < c.frames && PulseOfFrame(c.startTicks, c.rate, c.nextFrame + frames) == pulse)
        ++frames;
    return frames;
}

// Queues the picture in c.rgb for `frames` frames (above the native rate one
// picture fills several frames: scaled once). Over a third of the show's refreshes
// equal the one before: not scaled again.
void QueueFrames(Capture& c, uint64_t frames) {
    if (c.rgb == c.previous) {
        c.encoder->QueueRepeat(frames);
    } else {
        c.encoder->QueueRefresh(c.rgb.data(), frames);
        std::swap(c.rgb, c.previous);
        c.rgb.resize(RefreshPixels);
    }
    c.nextFrame += frames;
}

void OnRefresh(uint64_t number, const Refresh& refresh) {
    Capture& c = *Current;
    if (InterruptSignal) QuitShow(128 + InterruptSignal);
    if (!c.failure.empty()) QuitShow(1);
    try {
        // Before refresh 0 the display shows the blank picture the show starts from.
        if (number == 0)
            if (const uint64_t blank = FramesOfPulse(c, 0)) {
                std::fill(c.rgb.begin(), c.rgb.end(), 0u);
                QueueFrames(c, blank);
            }
        if (c.gentle) TemperRefresh(*c.gentle, refresh);
        if (const uint64_t frames = FramesOfPulse(c, PulseOfRefresh(number))) {
            if (c.gentle) std::copy(c.gentle->rgb, c.gentle->rgb + RefreshPixels, c.rgb.begin());
            else RefreshToRgb(refresh, c.rgb.data());
            QueueFrames(c, frames);
        }
    } catch (const CaptureError& error) {
        c.failure = error.what();
        QuitShow(1);
    }
    if (number >= c.firstRefresh) c.progress->Update(number - c.firstRefresh + 1);
    // The frames written run up to two refresh periods ahead of the music heard so
    // far (a refresh's frames go out at its pulse); stop once both are in.
    if (c.nextFrame == c.frames && c.endSample != Unbounded && c.samplesHeard >= c.endSample) {
        c.complete = true;
        QuitShow(0);
    }
}

// Runs the show once with the options' keys and seed and no capture, for its length.
HeadlessRunResult Rehearse(const CaptureOptions& options) {
    HeadlessReset();
    HeadlessSetTimeOfDay(options.seed);
    HeadlessSetKeyScript(options.keys);
    return HeadlessRunShow();
}

std::string Summary(const CaptureOptions& options, const Capture& c, double elapsed) {
    const double length = Seconds(c.endTicks - c.startTicks);
    char line[512];
    std::snprintf(line, sizeof line,
                  "wrote %s: refreshes %llu to %llu (%.3f s of show), %llu frames at %.3f a second, %dx%d, "
                  "%s, in %.1f s (%.1fx real time)",
                  options.output.c_str(), static_cast<unsigned long long>(c.firstRefresh),
                  static_cast<unsigned long long>(c.lastRefresh), length, static_cast<unsigned long long>(c.frames),
                  static_cast<double>(c.rate.num) / static_cast<double>(c.rate.den), options.width, options.height,
                  CodecName(options.codec), elapsed, elapsed > 0 ? length / elapsed : 0.0);
    return line;
}

}  // namespace

void InstallCaptureInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the terminal it runs in was closed
}

int RunCapture(const CaptureOptions& options) {
    std::string error;
    PendingOutput output;
    if (!output.Create(options.output, options.force, &error)) {
        Report(error);
        return 1;
    }
    ScratchDirectory scratch;
    if (!scratch.Enter(&error)) {
        Report(error);
        return 1;
    }

    const HeadlessRunResult rehearsal = Rehearse(options);
    if (rehearsal.exitStatus != 0) {
        Report("the show ended with status " + std::to_string(rehearsal.exitStatus) + ": " +
               HeadlessConsoleOutput() + HeadlessWarnings());
        return 1;
    }
    Capture c;
    // The last refresh is shown for a whole refresh period, as every other one.
    const uint64_t showEnd = RefreshShownFromTicks(rehearsal.refreshes);
    c.startTicks = options.fromTicks;
    if (c.startTicks >= showEnd) {
        char message[160];
        std::snprintf(message, sizeof message, "--from is past the end of the show (refresh %llu, %.3f s)",
                      static_cast<unsigned long long>(rehearsal.refreshes), Seconds(showEnd));
        return PrintBadUsage("quillmoor-capture", message, CaptureUsageLine);
    }
    c.endTicks = options.toTicks && *options.toTicks < showEnd ? *options.toTicks : showEnd;
    c.rate = options.rate;
    c.frames = FramesBetween(c.startTicks, c.endTicks, c.rate);
    c.firstSample = SampleAtOrAfter(c.startTicks);
    if (c.endTicks < showEnd) c.endSample = SampleAtOrAfter(c.endTicks);  // else every sample to the end
    c.firstRefresh = RefreshShownAtPulse(PulseOfFrame(c.startTicks, c.rate, 0));
    c.lastRefresh = RefreshShownAtPulse(PulseOfFrame(c.startTicks, c.rate, c.frames - 1));
    if (options.gentle) {
        c.gentle = std::make_unique<GentlePicture>();
        ResetGentlePicture(*c.gentle);
    }

    try {
        const ScalePlan plan = PlanScale(options.width, options.height);
        VideoFile file(output.TemporaryPath(), ProfileFor(options), options.width, options.height, c.rate);
        EncoderPipeline encoder(file, plan);
        CaptureProgress progress(c.lastRefresh - c.firstRefresh + 1);
        c.encoder = &encoder;
        c.progress = &progress;
        Current = &c;

        HeadlessReset();
        HeadlessSetTimeOfDay(options.seed);
        HeadlessSetKeyScript(options.keys);
        HeadlessSetRefreshObserver(OnRefresh);
        HeadlessSetAudioObserver(OnSound);
        const HeadlessRunResult run = HeadlessRunShow();
        HeadlessReset();
        Current = nullptr;

        if (InterruptSignal) {
            progress.Finish("quillmoor-capture: interrupted; nothing written");
            return 128 + InterruptSignal;
        }
        if (!c.failure.empty()) throw CaptureError(c.failure);
        if (run.exitStatus != 0) throw CaptureError("the show ended with status " + std::to_string(run.exitStatus));
        if (c.nextFrame != c.frames) throw CaptureError("the show ended before the stretch was complete");
        encoder.Finish();
        if (InterruptSignal) {
            progress.Finish("quillmoor-capture: interrupted; nothing written");
            return 128 + InterruptSignal;
        }
        if (!output.Commit(&error)) throw CaptureError(error);
        progress.Finish("quillmoor-capture: " + Summary(options, c, progress.ElapsedSeconds()));
    } catch (const std::exception& failure) {
        Current = nullptr;
        HeadlessReset();
        if (InterruptSignal) {
            Report("interrupted; nothing written");
            return 128 + InterruptSignal;
        }
        Report(std::string(failure.what()) + "; nothing written");
        return 1;
    }
    return 0;
}
