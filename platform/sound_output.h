// The desktop's sound output, opened by the music player's StartPlayer.
#pragma once
#include <cstdint>

// Fills `frames` stereo frames of interleaved signed 16-bit samples and returns the
// number of the first of them (frames count from the opening, across every call).
// Called on the back end's audio thread (real), or on the show's thread for a
// stalled device and on the headless platform.
using SoundRenderFn = uint64_t (*)(int16_t* interleaved, uint32_t frames);

// Opens the output at `rate` frames per second. Returns false when there is no
// real device (the player then runs its silent device on PlatformClockNs); the
// back end has then told the user so in one line (PlatformWarn), unless the user
// asked for no sound.
bool SoundOutputOpen(uint32_t rate, SoundRenderFn render);
void SoundOutputClose();
// Frames the listener has heard by now (device clock, estimated from the last
// callback and the device's buffer). Only valid while open.
uint64_t SoundOutputHeardFrames();
