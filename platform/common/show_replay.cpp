// The hidden replay up to a seek's target, its exact sound output, and the
// release of the run a seek leaves.
#include "platform/common/show_replay.h"

#include <algorithm>
#include <atomic>

#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/player.h"
#include "state/globals.h"
#include "state/refresh_clock.h"

namespace {

std::atomic<bool> Active{false};  // read by every thread that reads the back end's clock
uint64_t TargetNs = 0;
uint64_t LiveNs = 0;

SoundRenderFn Render = nullptr;
uint64_t OpenNs = 0;
uint64_t Rendered = 0;
uint32_t Rate = 44100;

// VirtualClockAdvanceTo calls its callback without a null check, so a hidden replay hands it this
// empty one.
void NoPulseWork(uint64_t) {}

}  // namespace

uint64_t SampleNsOfRefresh(uint64_t refresh) { return NsAtTicks(RefreshShownFromTicks(refresh)); }

void ReplayBegin(uint64_t target) {
    VirtualClockReset();
    ResetShowWaits();
    TargetNs = SampleNsOfRefresh(target);
    Active = true;
}

bool ReplayActive() { return Active; }

void ReplayCancel() { Active = false; }

uint64_t ReplayClockNs() { return VirtualClockNs(); }

bool ReplayWaitUntil(uint64_t deadline) {
    // Short of the target the clock jumps straight to the deadline, and the replay goes on; a
    // deadline already passed moves nothing.
    if (deadline < TargetNs) {
        if (deadline > VirtualClockNs()) VirtualClockAdvanceTo(deadline, NoPulseWork);
        return false;
    }
    // Stops at the target even when the deadline lies beyond it, leaving the rest of the wait to
    // the caller.
    VirtualClockAdvanceTo(TargetNs, NoPulseWork);
    LiveNs = TargetNs;
    Active = false;
    return true;
}

uint64_t ReplayLiveNs() { return LiveNs; }

void ExactSoundOpen(uint64_t nowNs, uint32_t rate, SoundRenderFn render) {
    Render = render;
    Rate = rate;
    OpenNs = nowNs;
    Rendered = 0;
}

bool ExactSoundIsOpen() { return Render != nullptr; }

uint64_t ExactSoundHeardFrames(uint64_t nowNs) {
    if (!Render) return 0;
    // The product is taken in 128 bits because at 44,100 frames a second it would outgrow 64 bits
    // after about 4.8 days.
    const uint64_t heard = nowNs > OpenNs ? static_cast<uint64_t>(static_cast<unsigned __int128>(nowNs - OpenNs) *
                                                                  Rate / 1000000000u)
                                          : 0;
    int16_t block[1024 * 2];
    // Rendered carries over between calls, so no frame is rendered twice: 22,050 frames heard from
    // 0 make 21 blocks of 1,024 and one of 546.
    while (Rendered < heard) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(1024, heard - Rendered));
        Render(block, n);
        Rendered += n;
    }
    return heard;
}

SoundRenderFn ExactSoundRender() { return Render; }

uint64_t ExactSoundFramesRendered() { return Rendered; }

// Rendered is left as it was, so ExactSoundFramesRendered still answers after the close.
void ExactSoundClose() { Render = nullptr; }

void ReleaseAbandonedRun() {
    ReleasePlayerHoldings();
    ShutPlayer();
    ExactSoundClose();
}
