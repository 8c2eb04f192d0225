// The desktop's sound output over SDL audio: 16-bit stereo, the music player's
// render function as the callback at the chosen output level, and the shared
// estimate of the frame heard right now (platform/common/heard_clock.h) fed with
// the callbacks' times.
#include "platform/sound_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/clock.h"
#include "platform/common/heard_clock.h"
#include "platform/common/show_replay.h"
#include "platform/common/stand_in_render.h"
#include "platform/process.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/sound_server.h"

namespace {

constexpr uint16_t DeviceBufferFrames = 1024;  // about 23 ms at 44,100 Hz
constexpr uint64_t LongestPullWaitNs = 100000000;  // a callback held back waits at most this long at once

bool Wanted = true;          // false with --mute: no sound output is opened
uint32_t LevelPercent = 100;  // the output level, after the show's own volume
bool AudioStarted = false;   // SDL audio is up (PrepareSoundOutput)

std::atomic<SDL_AudioDeviceID> Device{0};  // opened on the show's thread, looked at by the window's
std::atomic<bool> LossTold{false};
SoundRenderFn Render = nullptr;
// Closing: SDL may call the callback many more times while the device closes (with
// ALSA's null device thousands of times), so nothing is held back then.
std::atomic<bool> Closing{false};

std::mutex ClockLock;  // guards Clock; never held while Render runs
HeardClock Clock;
// The player's frame the device's first callback starts at: 0 from the show's
// start, the frame a replay reached after a seek. The clock counts from it.
// Written by the show's thread before the device opens.
uint64_t FrameBase = 0;
uint32_t OpenRate = 44100;  // the rate the player opened the output at

// Frames queued in the device ahead of a callback's first frame, by driver. SDL
// reports only its own buffer (`samples`), not what the driver queues beyond it:
//  - alsa: SDL asks for two periods of `samples` frames, and the callback runs as
//    soon as the previous buffer is written, so both are queued ahead;
//  - pulseaudio: SDL asks the server for a target of one buffer, and the server
//    asks for more each time a quarter of it has played (its default minimum
//    request), so three quarters of a buffer are queued ahead of a callback at
//    most: PulseAudio's own figure for the stream's buffer (`pactl list
//    sink-inputs`) peaks at 17,414 us, 768 frames, with 1,024-frame buffers.
//    The sink's own latency comes on top (0.5 to 6 ms on a null sink), and SDL
//    does not report it, so the estimate is that much early;
//  - pulseaudio answered by PipeWire: the server takes the whole buffer and plays
//    it in the cycles of its graph (1,024 frames at 48,000 Hz by default), so a
//    callback's first frame is heard up to 24.3 ms later (measured against a
//    recording of a null sink): a buffer and 47 frames in 1,024;
//  - any other driver: one buffer, the best guess without a measurement.
uint32_t QueueFramesOf(const char* driver, bool pipeWire, uint32_t samples) {
    if (driver && std::strcmp(driver, "alsa") == 0) return 2 * samples;
    if (driver && std::strcmp(driver, "pulseaudio") == 0)
        return pipeWire ? samples + samples * 47 / 1024 : 3 * samples / 4;
    return samples;
}

// Asks which server answers for SDL's PulseAudio driver on a thread of its own,
// from the start of SDL video on, so that the question takes no time beside opening the
// window; asked in PrepareSoundOutput when no thread can be had. A second is
// enough for any server that works; one that has not answered by then holds
// whoever waits for it for half a minute and more.
constexpr uint32_t ServerAnswerMs = 1000;

std::future<SoundServerAnswer> ServerQuestion;
bool ServerAsked = false;  // the question was started, or asked in place
SoundServerAnswer Server = SoundServerAnswer::None;

// Whether SDL would reach for the PulseAudio server: its PulseAudio or PipeWire
// driver, or ALSA, whose default device is PulseAudio's plugin on a desktop. Not
// when a driver of another kind is chosen (SDL_AUDIODRIVER).
bool ServerMatters() {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (!chosen || chosen[0] == '\0') return true;
    for (const char* name : {"pulseaudio", "pipewire", "alsa"})
        if (SDL_strcasecmp(chosen, name) == 0) return true;
    return false;
}

// Renders and throws away what is due on a stalled device's behalf at `nowNs`.
void StandIn(uint64_t nowNs) { RenderStandIn(Clock, ClockLock, nowNs, Render, FrameBase); }

void SleepNs(uint64_t ns) {
    timespec span{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
    nanosleep(&span, nullptr);
}

// A device that pulls audio faster than it plays it (ALSA's null device) is held
// back here, outside the lock, so the music is rendered at the pace it is heard.
void FillDeviceBuffer(void*, Uint8* stream, int length) {
    const uint32_t frames = static_cast<uint32_t>(length) / 4u;
    while (!Closing) {
        uint64_t wait = 0;
        {
            std::lock_guard<std::mutex> guard(ClockLock);
            wait = Clock.PullDelayNs(PlatformClockNs(), frames);
        }
        if (wait == 0) break;
        SleepNs(wait < LongestPullWaitNs ? wait : LongestPullWaitNs);
    }
    const uint64_t now = PlatformClockNs();
    StandIn(now);  // back after a stall: catch up with the clock first
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    const uint64_t first = Render(samples, frames);
    if (LevelPercent < 100)
        for (uint32_t i = 0; i < 2 * frames; ++i)
            samples[i] = static_cast<int16_t>(samples[i] * static_cast<int32_t>(LevelPercent) / 100);
    std::lock_guard<std::mutex> guard(ClockLock);
    Clock.Delivered(now, first - FrameBase, frames, true);
}

// SDL's stand-in drivers play nothing (and the dummy one runs about 1 % fast), so
// the player's own silent device on the show's clock is the better choice there.
bool IsStandInDriver(const char* name) {
    return name == nullptr || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "disk") == 0;
}

// ALSA reports every step of a failed probe on standard error itself, about ten
// lines for a machine without a sound card; the show says once, in its own words,
// that it plays silently. Its library is loaded by now if SDL uses it.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaMessages() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaMessage);
    dlclose(alsa);  // only this reference: the library stays loaded for SDL
}

// No real device: the player runs its silent device; the user hears why, once.
bool NoDevice() {
    if (Server == SoundServerAnswer::Silent)
        PlatformWarn("the sound server does not answer; the show plays silently");
    else
        PlatformWarn("no sound output could be opened; the show plays silently");
    return false;
}

}  // namespace

void ChooseSoundOutput(bool wanted, uint32_t levelPercent) {
    Wanted = wanted;
    LevelPercent = levelPercent < 100 ? levelPercent : 100;
}

void AskSoundServerAside() {
    if (!Wanted || !ServerMatters()) return;
    ServerAsked = true;
    try {
        ServerQuestion = std::async(std::launch::async, AskSoundServer, ServerAnswerMs);
    } catch (const std::system_error&) {
        // No thread: PrepareSoundOutput asks.
    }
}

void PrepareSoundOutput() {
    if (!Wanted) return;
    if (ServerAsked) Server = ServerQuestion.valid() ? ServerQuestion.get() : AskSoundServer(ServerAnswerMs);
    // A server that took the connection and never answered would hold SDL's
    // opening of the device for half a minute: SDL audio is not started at all.
    if (Server == SoundServerAnswer::Silent || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    AudioStarted = true;
    SilenceAlsaMessages();
}

namespace {

// The device, its callbacks handing over the player's frames from `base` on.
// False when there is none; `tell` says why once.
bool OpenDevice(uint32_t rate, SoundRenderFn render, uint64_t base, bool tell) {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!AudioStarted || IsStandInDriver(driver)) return tell ? NoDevice() : false;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = FillDeviceBuffer;
    SDL_AudioSpec granted{};
    Render = render;
    const bool pipeWire = std::strcmp(driver, "pulseaudio") == 0 && Server == SoundServerAnswer::PipeWire;
    // No changes allowed: SDL converts to whatever the device really runs at.
    const uint64_t openNs = PlatformClockNs();
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
    if (Device == 0) return tell ? NoDevice() : false;
    {
        std::lock_guard<std::mutex> guard(ClockLock);
        FrameBase = base;
        Clock = HeardClock{};
        Clock.Open(openNs, rate, QueueFramesOf(driver, pipeWire, granted.samples));
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

}  // namespace

// Opens no device with --mute, and says nothing then: the silence was asked for.
// While a seek's replay runs, the exact output on its virtual clock stands in.
bool SoundOutputOpen(uint32_t rate, SoundRenderFn render) {
    OpenRate = rate;
    if (ReplayActive()) {
        ExactSoundOpen(PlatformClockNs(), rate, render);
        return true;
    }
    if (!Wanted) return false;
    return OpenDevice(rate, render, 0, true);
}

// The music up to the target's moment is rendered before the device takes over,
// so it is heard from there even when the show had not asked for a while.
void SoundOutputGoLive() {
    if (!ExactSoundIsOpen()) return;
    ExactSoundHeardFrames(PlatformClockNs());
    if (Wanted && OpenDevice(OpenRate, ExactSoundRender(), ExactSoundFramesRendered(), false)) ExactSoundClose();
}

void QuitSdl() {
    if (!AudioStarted) {
        SDL_Quit();
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window's (and its events), the only other one started
}

void HandleSoundDeviceRemoved(const SDL_AudioDeviceEvent& event) {
    if (event.iscapture || event.which != Device.load() || Device.load() == 0) return;
    // SDL goes on calling back at the device's pace with nowhere to play, so the
    // show keeps the music's timing; the listener is told why it went quiet.
    if (!LossTold.exchange(true)) PlatformWarn("the sound output was lost; the show plays on silently");
}

void SoundOutputClose() {
    ExactSoundClose();
    if (Device == 0) return;
    Closing = true;
    SDL_CloseAudioDevice(Device);  // waits for a running callback to finish
    Closing = false;
    Device = 0;
}

// The show's thread: what the listener hears now. While the device has stalled,
// the music it would have taken is rendered here, so the position goes on.
uint64_t SoundOutputHeardFrames() {
    const uint64_t now = PlatformClockNs();
    if (ExactSoundIsOpen()) return ExactSoundHeardFrames(now);  // a replay, or no device after one
    StandIn(now);
    std::lock_guard<std::mutex> guard(ClockLock);
    return Clock.HeardAt(now) + FrameBase;
}
