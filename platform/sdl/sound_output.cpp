// The desktop's sound output over SDL audio: 16-bit stereo, the music player's
// render function as the callback, and an estimate of the frame heard right now.
#include "platform/sound_output.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/sdl/backend.h"

namespace {

constexpr uint16_t DeviceBufferFrames = 1024;  // about 23 ms at 44,100 Hz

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
    Render(reinterpret_cast<int16_t*>(stream), frames);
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

}  // namespace

bool SoundOutputOpen(uint32_t rate, SoundRenderFn render) {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (IsStandInDriver(SDL_GetCurrentAudioDriver())) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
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
    if (Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    BufferFrames = granted.samples;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void SoundOutputClose() {
    if (Device == 0) return;
    SDL_CloseAudioDevice(Device);  // waits for a running callback to finish
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
