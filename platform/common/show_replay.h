// A seek on a back end with a real clock: the show is run again from the start on
// the virtual clock (platform/common/virtual_clock.h), hidden, up to the refresh
// sought, exactly as the headless platform runs it, and goes on from there on the
// real clock. While replaying, the back end's clock reads the virtual clock, its
// waits move it at once, nothing is sampled or shown, and the sound output is an
// exact one on that clock: the music heard is the music rendered, 44,100 frames a
// second from its opening, as the headless platform's. At the target's pulse the
// back end goes live: its clock carries on from the virtual time, the picture
// there is sampled, and the sound output plays the music on from the frame reached.
#pragma once
#include <cstdint>

#include "platform/sound_output.h"

// Show's thread, before the show starts again: virtual time 0, the shared wait
// policy's polls forgotten, nothing rendered; the run goes hidden until the pulse
// at which refresh `target` is sampled (the headless platform's refresh numbers).
void ReplayBegin(uint64_t target);
bool ReplayActive();
// Ends a replay that will not reach its target (the scene table's run to the end).
void ReplayCancel();
uint64_t ReplayClockNs();
// The replay's wait: the virtual clock to `deadline`, or only to the target's
// pulse when that comes first, which ends the replay (true): the clock reads that
// pulse's start (ReplayLiveNs) and the back end goes live there.
bool ReplayWaitUntil(uint64_t deadline);
// The virtual time at which the replay went live (the target's pulse start).
uint64_t ReplayLiveNs();
// The target's pulse start: refresh n is sampled at the start of pulse n + 1.
uint64_t SampleNsOfRefresh(uint64_t refresh);

// --- the exact sound output ------------------------------------------------------
// Opened in place of the device while replaying; it goes on along the live clock
// when the back end has no device to hand the music to.
void ExactSoundOpen(uint64_t nowNs, uint32_t rate, SoundRenderFn render);
bool ExactSoundIsOpen();
// Renders up to the frame heard at `nowNs` (blocks of at most 1,024 frames, thrown
// away) and answers it.
uint64_t ExactSoundHeardFrames(uint64_t nowNs);
SoundRenderFn ExactSoundRender();
// Frames rendered so far: where a device taking over goes on.
uint64_t ExactSoundFramesRendered();
void ExactSoundClose();

// Show's thread: ends the run left by a seek without a word or a picture: the
// position record's memory, the module and the player are released as a closed
// window releases them, without the text mode and without ending the program.
void ReleaseAbandonedRun();
