// The score's notation: short text lines, one token per step, written into the
// channels of a pattern. Notes are concert pitches ("A4" is 440 Hz), chords are
// root names ("Am", "F", "Bb"), drums one character per step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "generators/common/s3m_module.h"

// How a part's tokens become cells.
enum class VoiceKind {
    Drums,      // one character per step, looked up in the voice's kit
    Line,       // single notes of the voice's instrument
    Chords,     // chord names played on the minor- and major-chord samples
    Arpeggio,   // chord names played as the tracker arpeggio (J) of one note
};

// One drum character: what the drum channel plays for it.
struct DrumHit {
    char symbol;
    uint8_t instrument;
    int pitch;              // concert pitch as a MIDI note number (60 plays the sample at its own speed)
    uint8_t volume;
    uint8_t command = 0;    // effect letter number, 0 for none
    uint8_t info = 0;
};

struct Voice {
    VoiceKind kind;
    int channel;
    uint8_t instrument = 0;                 // Line and Arpeggio voices
    uint8_t volume = 64;                    // volume of a note without its own ":vv"
    const std::vector<DrumHit>* kit = nullptr;  // Drums voices
    int lowestRoot = 45;                    // Chords/Arpeggio: roots are placed in lowestRoot..lowestRoot+11
    uint8_t vibrato = 0;                    // Line: H info on held rows, 0 for none
    int vibratoDelay = 4;                   // Line: rows after the note before the vibrato starts
    uint8_t glide = 0;                      // Line: G speed of a "~" note
};

// A part: a voice, the rows each token lasts, and the tokens.
//   Line/Chords/Arpeggio tokens, separated by spaces:
//     A4  C#5  Bb3    a note (Line) or  Am  F  Bb  C#m  a chord (Chords, Arpeggio)
//     ~A4             glide into the note with tone portamento (Line)
//     .               hold (an arpeggio goes on; a line note gets its vibrato)
//     =               hold without any effect
//     -               cut the note
//   each optionally followed by ":vv" (volume 0..64) and "!Lhh" (effect letter
//   L with hex info hh on the token's first row) and "*Lhh" (the same on every
//   row of the token), e.g.  Am:20!D40  or  .*D01
//   Drum tokens: one character per step from the kit; "." is silence, spaces
//   and "|" only separate bars for the reader.
struct Part {
    Voice voice;
    int rowsPerStep;
    std::string text;
    int firstRow = 0;
};

// Writes the part into its channel. Every token must fit in the pattern, and a
// cell already written by another part is never overwritten (both are faults
// of the score and throw).
void WritePart(S3mPattern& pattern, const Part& part);

// Puts one effect into a cell that has no effect yet (throws otherwise).
void PutEffect(S3mPattern& pattern, int row, int channel, char letter, uint8_t info);

// The MIDI note number of a note name such as "C#5" or "Bb2" (C4 is 60).
int ParsePitch(const std::string& name);

// The tracker note byte that sounds `pitch` on an instrument whose sample, at
// its own speed, sounds `rootPitch`: (octave << 4) | semitone of
// pitch - rootPitch + 48; throws outside octaves 0..7.
uint8_t TrackerNote(int pitch, int rootPitch);
