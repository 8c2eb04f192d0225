// The desktop's sound output over SDL audio: 16-bit stereo, the music player's
// render function as the callback at the chosen output level, and an estimate of
// the frame heard right now.
#include "platform/sound_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/sdl/backend.h"

namespace {

constexpr uint16_t DeviceBufferFrames = 1024;  // about 23 ms at 44,100 Hz

bool Wanted = true;          // false with --mute: no sound output is opened
uint32_t LevelPercent = 100;  // the output level, after the show's own volume
bool AudioStarted = false;   // SDL audio is up (PrepareSoundOutput)

SDL_AudioDeviceID Device = 0;
SoundRenderFn Render = nullptr;
uint32_t Rate = 0;
uint32_t BufferFrames = 0;  // the device buffer SDL granted

std::mutex ClockLock;  // guards the callback's record below
uint64_t DeliveredBefore = 0;  // frames handed to the device before the latest callback
uint64_t DeliveredTotal = 0;   // ... and including it
uint64_t CallbackNs = 0;       // PlatformClockNs when the latest callback started
uint64_t LastHeard = 0;        // the last answer, so answers never go back

void FillDeviceBuffer(void*, Uint8* stream, int length) {
    const uint64_t now = PlatformClockNs();
    const uint32_t frames = static_cast<uint32_t>(length) / 4u;
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    Render(samples, frames);
    if (LevelPercent < 100)
        for (uint32_t i = 0; i < 2 * frames; ++i)
            samples[i] = static_cast<int16_t>(samples[i] * static_cast<int32_t>(LevelPercent) / 100);
    std::lock_guard<std::mutex> guard(ClockLock);
    DeliveredBefore = DeliveredTotal;
    DeliveredTotal += frames;
    CallbackNs = now;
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
    PlatformWarn("no sound output could be opened; the show plays silently");
    return false;
}

}  // namespace

void ChooseSoundOutput(bool wanted, uint32_t levelPercent) {
    Wanted = wanted;
    LevelPercent = levelPercent < 100 ? levelPercent : 100;
}

void PrepareSoundOutput() {
    if (!Wanted || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    AudioStarted = true;
    SilenceAlsaMessages();
}

// Opens no device with --mute, and says nothing then: the silence was asked for.
bool SoundOutputOpen(uint32_t rate, SoundRenderFn render) {
    if (!Wanted) return false;
    if (!AudioStarted || IsStandInDriver(SDL_GetCurrentAudioDriver())) return NoDevice();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = FillDeviceBuffer;
    SDL_AudioSpec granted{};
    Render = render;
    Rate = rate;
    {
        std::lock_guard<std::mutex> guard(ClockLock);
        DeliveredBefore = DeliveredTotal = CallbackNs = LastHeard = 0;
    }
    // No changes allowed: SDL converts to whatever the device really runs at.
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
    if (Device == 0) return NoDevice();
    BufferFrames = granted.samples;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void SoundOutputClose() {
    if (Device == 0) return;
    SDL_CloseAudioDevice(Device);  // waits for a running callback to finish
    Device = 0;
}

// heard = clamp(deliveredBefore + (now - callbackNs) * rate / 1e9 - bufferFrames,
//               lastHeard, deliveredTotal): when a callback runs, the device still
// has about one buffer queued ahead of the frames it is asked for.
uint64_t SoundOutputHeardFrames() {
    const uint64_t now = PlatformClockNs();
    std::lock_guard<std::mutex> guard(ClockLock);
    if (DeliveredTotal == 0) return 0;
    const uint64_t elapsed = now > CallbackNs ? now - CallbackNs : 0;
    const uint64_t played =
        DeliveredBefore + static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) * Rate / 1000000000u);
    uint64_t heard = played > BufferFrames ? played - BufferFrames : 0;
    if (heard < LastHeard) heard = LastHeard;
    if (heard > DeliveredTotal) heard = DeliveredTotal;
    LastHeard = heard;
    return heard;
}
