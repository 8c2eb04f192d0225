// Which sound server answers for SDL's PulseAudio driver, and whether one answers
// at all. PipeWire's PulseAudio server queues a callback's frames for longer than
// PulseAudio itself does, and SDL tells neither; and a server that takes the
// connection and never answers holds SDL's opening of the device for half a
// minute (and again through ALSA's default device, PulseAudio's plugin), so the
// sound output asks first, on a connection of its own, with a deadline.
#pragma once
#include <cstdint>

enum class SoundServerAnswer {
    None,        // no server there (nothing listens, or the connection failed)
    PulseAudio,  // PulseAudio itself, or another server of the protocol
    PipeWire,    // PipeWire's PulseAudio server
    Silent,      // a server took the connection and gave no answer in the time allowed
};

// Any thread: asks the PulseAudio server that SDL's driver reaches (the same
// default server: $PULSE_SERVER, then the user's) for its name, giving up after
// `timeoutMs`. Starts no server.
SoundServerAnswer AskSoundServer(uint32_t timeoutMs);
