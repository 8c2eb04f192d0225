// The parts of a Scream Tracker 3 module as the music generator builds them:
// pattern cells, samples and the song header values, before they are laid out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int S3mRows = 64;             // rows per pattern
constexpr int S3mChannels = 4;          // channels the song uses
constexpr uint8_t S3mNoNote = 255;      // empty note field
constexpr uint8_t S3mNoteCut = 254;     // "^^": cut the channel
constexpr uint8_t S3mNoVolume = 255;    // empty volume field
constexpr uint8_t S3mOrderEnd = 255;    // end marker in the order list

// Effect letters as stored: A is 1, B is 2, ... Z is 26.
constexpr uint8_t S3mCommand(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

// One channel of one row. A note is (octave << 4) | semitone, 0x40 being the
// note that plays a sample at its C2 speed; instrument 0 means none.
struct S3mCell {
    uint8_t note = S3mNoNote;
    uint8_t instrument = 0;
    uint8_t volume = S3mNoVolume;
    uint8_t command = 0;
    uint8_t info = 0;

    bool Empty() const { return note == S3mNoNote && instrument == 0 && volume == S3mNoVolume && command == 0; }
};

struct S3mPattern {
    std::array<std::array<S3mCell, S3mChannels>, S3mRows> rows{};
};

// An 8-bit unsigned sample (128 is silence).
struct S3mSample {
    std::string fileName;   // up to 12 characters
    std::string title;      // up to 27 characters
    std::vector<uint8_t> data;
    bool looped = false;
    uint32_t loopBegin = 0;
    uint32_t loopEnd = 0;   // one past the last looped byte
    uint8_t volume = 64;    // default volume 0..64
    uint32_t c2Speed = 8363;
};

struct S3mSong {
    std::string title;                  // up to 27 characters
    uint8_t globalVolume = 64;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    uint8_t masterVolume = 48;          // bit 7 set would mean stereo
    std::array<uint8_t, 32> channelSettings{};
    std::vector<uint8_t> orders;        // pattern numbers and end markers
    std::vector<S3mPattern> patterns;
    std::vector<S3mSample> samples;     // instruments 1.. that hold sample data
    int instrumentSlots = 0;            // slots in the file; those past the samples are empty
};
