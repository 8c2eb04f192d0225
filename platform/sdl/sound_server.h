// Which sound server answers for SDL's PulseAudio driver. PipeWire's PulseAudio
// server queues a callback's frames for longer than PulseAudio itself does, and SDL
// tells neither, so the sound output asks the server once, while SDL opens the
// device.
#pragma once
#include <cstdint>

// Any thread: true when the PulseAudio server that SDL's driver reaches (the same
// default server: $PULSE_SERVER, then the user's) is PipeWire's; false for PulseAudio
// itself, for no server, or with no answer within `timeoutMs`.
bool SoundServerIsPipeWire(uint32_t timeoutMs);
