// The song's seventeen synthesized instruments: their numbers in the module,
// the pitch each sample sounds at its own speed, and their synthesis.
#pragma once
#include <cstdint>
#include <vector>

#include "generators/common/s3m_module.h"

// Instrument numbers as the patterns use them (slot 1 is the first sample).
enum Instrument : uint8_t {
    Kick = 1,
    Snare,
    ClosedHat,
    OpenHat,
    Clap,
    Tom,
    Bass,        // resonant saw bass
    SubBass,     // near-sine bass
    MinorChord,  // root, minor third, fifth and octave in one looped sample
    MajorChord,  // root, major third, fifth and octave
    Lead,        // bright saw-and-pulse lead
    Square,      // thin pulse for arpeggios
    Bell,        // FM bell
    Pluck,       // plucked string
    Choir,       // sung "aah"
    Noise,       // looped noise for risers and sweeps
    CrashKick,   // crash cymbal over a kick: the accent on a downbeat
    InstrumentCount = CrashKick,
};

// Concert pitch (MIDI note number) the instrument sounds at tracker note C-4,
// i.e. when its sample plays at its own C2 speed.
int InstrumentRootPitch(uint8_t instrument);

// Instruments Kick .. Noise, in slot order.
std::vector<S3mSample> SynthesizeInstruments();

// The crash over a kick, exactly `length` bytes long: its decay is stretched
// to the room the file leaves for it, so it ends in silence at the last byte.
S3mSample SynthesizeCrashKick(uint32_t length);
