// gen-music <output-dir>: composes the show's music and writes it as the
// Scream Tracker 3 module <output-dir>/quillmoor.s3m (always the same bytes).
//
// The song is in A minor at 133 beats a minute: speed 3 and tempo 133 make a
// row 7.5/133 s, a beat 8 rows and a pattern two bars of 4/4. Four channels:
// 0 drums, 1 bass, 2 harmony (chords or arpeggios), 3 lead (and bells, sweeps).
// Every scene of the show starts on an order position or half position, so the
// phrases start there too; the score below names the scene each pattern sits under.
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "generators/common/music_instruments.h"
#include "generators/common/music_notation.h"
#include "generators/common/s3m_writer.h"

namespace {

constexpr uint32_t ModuleBytes = 54575;   // the size the show's module block has

// ---- drum kits ---------------------------------------------------------------
// K/k kick, S/s snare (and 1..9 a snare at rising volume for rolls), C/c clap,
// h/H closed hat, o open hat, X/x crash over a kick, t T u v toms low to high.

std::vector<DrumHit> MakeKit(int level) {
    auto at = [level](int volume) { return static_cast<uint8_t>(volume * level / 64); };
    std::vector<DrumHit> kit = {
        {'K', Kick, 60, at(64)},      {'k', Kick, 60, at(46)},      {'S', Snare, 60, at(58)},
        {'s', Snare, 60, at(26)},     {'C', Clap, 60, at(56)},      {'c', Clap, 60, at(30)},
        {'h', ClosedHat, 60, at(30)}, {'H', ClosedHat, 60, at(46)}, {'o', OpenHat, 60, at(36)},
        {'X', CrashKick, 60, at(64)}, {'x', CrashKick, 60, at(44)}, {'t', Tom, 53, at(60)},
        {'T', Tom, 57, at(58)},       {'u', Tom, 62, at(56)},       {'v', Tom, 67, at(52)},
    };
    for (int d = 1; d <= 9; ++d) kit.push_back({static_cast<char>('0' + d), Snare, 60, at(7 * d + 1)});
    return kit;
}

// The kit at a level 0..64; each level's kit is built once and kept.
const std::vector<DrumHit>* KitAt(int level) {
    static std::map<int, std::vector<DrumHit>> kits;
    auto found = kits.find(level);
    if (found == kits.end()) found = kits.emplace(level, MakeKit(level)).first;
    return &found->second;
}

// ---- voices ------------------------------------------------------------------
// Channel 0 drums (or the wind), 1 bass, 2 harmony, 3 lead, bells and sweeps.

Voice DrumVoice(int level) { return {VoiceKind::Drums, 0, 0, 0, KitAt(level)}; }
Voice WindVoice() { return {VoiceKind::Line, 0, Noise, 8}; }
Voice BassVoice(uint8_t volume) { return {VoiceKind::Line, 1, Bass, volume}; }
Voice SubVoice(uint8_t volume) { return {VoiceKind::Line, 1, SubBass, volume}; }
Voice PadVoice(uint8_t volume) { return {VoiceKind::Chords, 2, 0, volume, nullptr, 45}; }
Voice HighPadVoice(uint8_t volume) { return {VoiceKind::Chords, 3, 0, volume, nullptr, 52}; }
Voice ArpVoice(uint8_t volume) { return {VoiceKind::Arpeggio, 2, Square, volume, nullptr, 57}; }
Voice PluckVoice(uint8_t volume) { return {VoiceKind::Arpeggio, 2, Pluck, volume, nullptr, 57}; }
Voice ChoirVoice(uint8_t volume) { return {VoiceKind::Line, 2, Choir, volume, nullptr, 45, 0x32, 2}; }
Voice LeadVoice(uint8_t volume) { return {VoiceKind::Line, 3, Lead, volume, nullptr, 45, 0x42, 6, 0x20}; }
Voice PulseLeadVoice(uint8_t volume) { return {VoiceKind::Line, 3, Square, volume, nullptr, 45, 0x63, 4}; }
Voice BellVoice(uint8_t volume) { return {VoiceKind::Line, 3, Bell, volume}; }
Voice RiserVoice() { return {VoiceKind::Line, 3, Noise, 8}; }

// ---- bass figures --------------------------------------------------------------

// Expands a figure over the roots, the whole figure once per root: R the
// root, O the octave above, F the fifth above, "." hold, "-" cut.
std::string Figure(const std::string& roots, const std::string& figure) {
    static const char* Names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    auto name = [](int p) { return std::string(Names[p % 12]) + std::to_string(p / 12 - 1); };
    std::istringstream in(roots);
    std::string tokens;
    for (std::string root; in >> root;) {
        const int pitch = ParsePitch(root);
        for (char step : figure) {
            if (step == 'R') tokens += name(pitch);
            else if (step == 'O') tokens += name(pitch + 12);
            else if (step == 'F') tokens += name(pitch + 7);
            else if (step == '.' || step == '-') tokens += step;
            else continue;
            tokens += ' ';
        }
    }
    return tokens;
}

// One bar (16 steps of two rows) each, but the last, which is half a bar.
const char* const BassPulse = "R.R.R.R.R.R.R.R.";
const char* const BassOctaves = "R.O.R.O.R.O.R.O.";
const char* const BassSyncopated = "R..RO.R.R..RO.RO";
const char* const BassDriving = "RRO.RRO.RRO.RROR";
const char* const BassSixteenths = "RRRRRRRRRRRRRRRR";
const char* const BassRolling = "R.RFO.RFR.RFO.FR";
const char* const BassOffbeatHalf = "..R...R.";

// ---- the score -------------------------------------------------------------------

struct PatternScore {
    int number;
    const char* scene;                          // what the show does over it
    std::vector<Part> parts;
    std::function<void(S3mPattern&)> extra;     // single effects the parts do not say
};

std::vector<PatternScore> Score() {
    std::vector<PatternScore> score;

    // -- Opening: the backdrop, the turning emblem and the flash to white ---------

    score.push_back({0, "position 0: the backdrop, quiet",
        {{WindVoice(), 8, "C3:04*D1F . . . .*DF1 .*DF1 . -"},
         {SubVoice(12), 8, "A1 . . . F1 . . ."},
         {PadVoice(18), 4, "Am:02*D10 .*D10 . . . . . . F . . . . . . ."},
         {BellVoice(14), 4, ". . E5:16 . A5 . . . . . C6:18 . B5 . G5:12 ."}},
        nullptr});

    score.push_back({14, "position 1: the emblem starts to turn",
        {{DrumVoice(32), 2, "................ h.h.h.h.h.h.hhh."},
         {SubVoice(16), 8, "C2 . . . G1 . . ."},
         {ArpVoice(8), 8, "C .:11 .:14 .:17 G:18 .:19 .:20 .:21"},
         {BellVoice(18), 4, "E5 . G5:16 . C6:20 . . B5:16 D6:20 . . . B5 . G5:14 ."}},
        nullptr});

    score.push_back({1, "position 2: the emblem turns on; the flash to white at row 56",
        {{DrumVoice(36), 2, "k.h.k.h.k.h.k.h. k.h.k.h."},
         {DrumVoice(56), 1, "23456789X", 48},
         {BassVoice(24), 4, "F1 F1 F1:26 F1:28 F1:30 F1:32 F1:34 F1:36 "
                            "G1:38 G1:40 G1:42 G1:44 G1:46 G1:48 A1:56 ."},
         {ArpVoice(18), 8, "F . . . G:22 . ."},
         {PadVoice(44), 8, "Am", 56},
         {RiserVoice(), 8, ". . . C3:04*F04 .:10*F04 .:18*F04 .:28*F04 -"}},
        nullptr});

    score.push_back({15, "position 3: the title picture fades in",
        {{DrumVoice(44), 2, "K.h.k.h.K.h.k.hh K.h.k.h.K.h.k.oh"},
         {BassVoice(36), 2, Figure("A1 F1", BassSyncopated)},
         {PadVoice(26), 8, "Am . . . F . . ."},
         {BellVoice(22), 4, "E5 . A5 . B5 . C6:26 . . B5 A5 . E5 . . ."}},
        nullptr});

    score.push_back({2, "position 4: the zoom into the picture",
        {{DrumVoice(46), 2, "X.h.k.h.S.h.k.h. K.h.k.h.S.h.kShS"},
         {BassVoice(38), 2, Figure("C2 G1", BassSyncopated)},
         {PadVoice(28), 8, "C . . . G . . ."},
         {RiserVoice(), 4, "C4:24*F08 .:20*F08 .:16*F08 .:12*F08 .:06*F08 -"},
         {BellVoice(26), 4, "E5 G5 D6 . B5 G5 . .", 32}},
        nullptr});

    score.push_back({3, "position 5: the composed picture, waiting for the words",
        {{DrumVoice(50), 2, "K.h.S.h.K.hkS.h. K.h.S.h.t.T."},
         {DrumVoice(56), 1, "56789999", 56},
         {BassVoice(40), 2, Figure("D2 E2", BassOctaves)},
         {ArpVoice(20), 8, "Dm . . . E . . ."},
         {HighPadVoice(22), 8, "Dm . . . E . . ."}},
        nullptr});

    // -- The title words and the first page: a riff with a call at every half ----

    score.push_back({4, "positions 6, 7, 8: DESIGN, ORIGINAL, WEIRD, the title line, page 1",
        {{DrumVoice(58), 2, "X.h.S.h.K.hKS.ho x.h.S.h.K.hKS.hh"},
         {BassVoice(42), 2, Figure("A1 F1", BassDriving)},
         {ArpVoice(22), 8, "Am . . . F . . ."},
         {LeadVoice(36), 2, "A4 C5 E5 A5:42 . . . . . . - . . . G5:26 E5:26 "
                            "F4 A4 C5 F5:42 . . . . . . - . E5:26 . D5:26 E5:30"}},
        nullptr});

    // -- The credit pages: the main theme (A) and its answer (B) ------------------

    score.push_back({5, "position 9: page 1, the theme begins",
        {{DrumVoice(58), 2, "K.h.S.h.K.hKS.hh K.h.S.h.K.hKS.ho"},
         {BassVoice(42), 2, Figure("A1 F1", BassOctaves)},
         {ArpVoice(22), 8, "Am . . . F . . ."},
         {LeadVoice(38), 2, "E5 . . . E5 . D5 E5 . . A5 . G5 . E5 . "
                            "F5 . . . E5 . C5 . . . A4 . C5 . D5 ."}},
        nullptr});

    score.push_back({6, "positions 10, 11: pages 2 and 3 (the third at row 32 of the second)",
        {{DrumVoice(58), 2, "K.h.S.h.K.hKS.hh x.h.S.h.K.hKS.hS"},
         {BassVoice(42), 2, Figure("C2 G1", BassOctaves)},
         {ArpVoice(22), 8, "C . . . G . . ."},
         {LeadVoice(38), 2, "E5 . . . E5 . D5 E5 . . G5 . A5 . G5 . "
                            "D5 . . . . . B4 . . . G4 . B4 . D5 ."}},
        nullptr});

    score.push_back({7, "position 12: page 3, the theme turns home",
        {{DrumVoice(58), 2, "K.h.S.h.K.hKS.hh K.h.S.h.K.hSS.SS"},
         {BassVoice(42), 2, Figure("D2 E2", BassOctaves)},
         {ArpVoice(22), 8, "Dm . . . E:24 . . ."},
         {LeadVoice(38), 2, "F5 . . . E5 . D5 . . . A4 . D5 . F5 . "
                            "E5 . . . . . G#5 . . . B5 . . . E5 ."}},
        nullptr});

    score.push_back({10, "position 13: page 4, the answer begins",
        {{DrumVoice(58), 2, "X.h.C.h.K.hKC.ho K.h.C.h.K.hKC.hh"},
         {BassVoice(42), 2, Figure("F1 G1", BassSyncopated)},
         {PadVoice(30), 8, "F . . . G . . ."},
         {LeadVoice(38), 2, "A5 . . . . . G5 . . . F5 . . . E5 . "
                            "D5 . . . . . . . G5 . . . B5 . . ."}},
        nullptr});

    score.push_back({8, "positions 14, 16: pages 5 (at row 32) and 6 (at row 0)",
        {{DrumVoice(58), 2, "X.h.C.h.K.hKC.ho x.h.C.h.K.hKC.hh"},
         {BassVoice(42), 2, Figure("A1 E2", BassSyncopated)},
         {PadVoice(30), 8, "Am . . . Em . . ."},
         {LeadVoice(38), 2, "C6 . . . . . B5 . A5 . . . E5 . . . "
                            "G5 . . . . . . . . . E5 . G5 . B5 ."}},
        nullptr});

    score.push_back({9, "position 15: page 5, the answer climbs",
        {{DrumVoice(58), 2, "K.h.C.h.K.hKC.ho K.h.C.h.K.hKC.CC"},
         {BassVoice(42), 2, Figure("F1 G1", BassSyncopated)},
         {PadVoice(30), 8, "F . . . G . . ."},
         {LeadVoice(38), 2, "A5 . . . . . C6 . . . A5 . F5 . . . "
                            "G5 . . . . . D5 . . . G5 . B5 . D6 ."}},
        nullptr});

    score.push_back({16, "position 17: page 6 ends on a held chord (rows 62 and 63 are long)",
        {{DrumVoice(58), 2, "K.h.S.h.K.hKS.hh K.h.S.h."},
         {DrumVoice(64), 1, "123456789999X", 48},
         {BassVoice(42), 2, Figure("D2", BassOctaves) + "E2 . . . . . . . . . . . E1:56 . . ."},
         {PadVoice(30), 8, "Dm . . . E . . ."},
         {PadVoice(46), 4, "E", 60},
         {LeadVoice(38), 2, "F5 . . . A5 . . . D6 . . . C6 . . . "
                            "B5 . . . . . . . G#5 . . . ~B5:44 . . ."}},
        [](S3mPattern& p) {
            PutEffect(p, 62, 1, 'S', 0xEF);   // row 62 lasts 16 rows
            PutEffect(p, 63, 1, 'S', 0xE6);   // row 63 lasts 7 rows
        }});

    // -- The first sun-object run: half time, Phrygian, toms and voices ----------

    score.push_back({11, "position 18: the sun object turns",
        {{DrumVoice(58), 2, "X...h.t.S...h.T. K.k.h.t.S..uh.v."},
         {BassVoice(38), 2, Figure("A1 Bb1", BassSixteenths)},
         {ChoirVoice(30), 8, "A3 . . . Bb3 . D4 ."},
         {PulseLeadVoice(38), 4, "E5 . . . F5 . . . D5 . . . A4 . Bb4 ."}},
        nullptr});

    score.push_back({12, "position 19: the sun object, second half",
        {{DrumVoice(58), 2, "K...h.t.S...h.T. K.k.h.t.S.u.T.t."},
         {BassVoice(38), 2, Figure("G1 A1", BassSixteenths)},
         {ChoirVoice(30), 8, "Bb3 . . . C#4 . E4 ."},
         {PulseLeadVoice(38), 4, "D5 . . . Bb4 . G4 . C#5 . . . E5 . A5:42 ."}},
        nullptr});

    // -- Interlude: page 7 between the runs -----------------------------------------

    // The bells ring a question over F (down from C6, turning up to A5) and its
    // answer over C (down to C5), above a quiet sub.
    score.push_back({17, "position 20: page 7, a breath",
        {{DrumVoice(28), 2, "................ ........h.h.h.hh"},
         {SubVoice(14), 8, "F1 . . . C2 . . ."},
         {PadVoice(26), 8, "F . . . C . . ."},
         {BellVoice(46), 4, "C6 . A5:40 . G5:40 . A5:44 . G5 . E5:40 . D5:38 E5:40 C5:44 ."}},
        nullptr});

    // -- The second sun-object run: four to the floor in D minor -------------------
    // Rows 0..15 are the fill that brings the run in at row 16 of position 21. The
    // bells lead the pluck by about 3 dB (A-weighted), as they do at 20 and 24..26.

    score.push_back({18, "positions 21, 22: the fill, then the sun object from row 16",
        {{DrumVoice(58), 2, "t.T.u.vv X.h.C.h. K.h.C.h.K.h.C.hK"},
         {BassVoice(44), 2, "A1 . A2 . C#3 . E3 . " + Figure("D2 C2 Bb1", BassOffbeatHalf)},
         {PluckVoice(38), 2, "A . A . A A . A Dm Dm . Dm Dm . Dm Dm "
                             "C C . C C . C C Bb Bb . Bb Bb . Bb Bb"},
         {RiserVoice(), 4, "C3:10*F08 .:20*F08 .:30*F08 -"},
         {BellVoice(58), 4, "D6 . A5:52 . G5:54 . E5:50 C5:48 D5:52 . F5:54 .", 16}},
        nullptr});

    score.push_back({19, "position 23: the sun object to its end",
        {{DrumVoice(58), 2, "K.h.C.h.K.h.C.hh K.h.C.h.X.h.CCCC"},
         {BassVoice(44), 2, Figure("A1 D2 Bb1 A1", BassOffbeatHalf)},
         {PluckVoice(38), 2, "A A . A A . A A Dm Dm . Dm Dm . Dm Dm "
                             "Bb Bb . Bb Bb . Bb Bb A A . A A A A A"},
         {BellVoice(58), 4, "C#6 . E6 . F5:52 A5:52 D6 . Bb5 . F6 . C#6 . E6 ."}},
        nullptr});

    // -- The closing pages: the theme laid back, three times -------------------------

    // Each pass is one phrase of the bells: the first bar asks, rising to G5
    // over A minor; the second falls to C5 over F, and the pluck answers it in
    // the last half bar, climbing from A4 to the E5 that starts the next pass.
    // A light kick on the beats only and a quiet sub keep the pages airy.
    score.push_back({13, "positions 24, 25, 26: pages 8 and 9 (the ninth at row 32 of 25)",
        {{DrumVoice(32), 2, "k.......k....... k.......k......."},
         {DrumVoice(46), 2, "..h.c.h...h.c.h. ..h.c.h...h.c.ho"},
         {SubVoice(6), 2, Figure("A1 F1", BassSyncopated)},
         {PluckVoice(30), 2, "Am . Am Am . Am Am . Am . Am Am . Am Am . F . F F . F F ."},
         {Voice{VoiceKind::Line, 2, Pluck, 40}, 2, "A4 . C5 . D5 . E5:44 .", 48},
         {BellVoice(46), 4, "E5 . . D5:40 E5:42 . G5:46 . F5 E5:40 . C5:42 - . . ."}},
        nullptr});

    score.push_back({20, "position 27: page 10, the build to the finale",
        {{DrumVoice(50), 2, "K.S.K.S.K.S.K.S. KSKSKSKS"},
         {DrumVoice(64), 1, "1122334455667788", 48},
         {BassVoice(42), 2, Figure("D2 E2", BassPulse)},
         {ArpVoice(20), 8, "Dm . . . E:22 .:26 .:30 .:34"},
         {RiserVoice(), 8, "C3:06*F03 .:10*F03 .:14*F03 .:18*F03 .:24*F03 .:30*F03 .:36*F03 .:44*F03"}},
        nullptr});

    // -- The finale: the theme at full strength --------------------------------------

    score.push_back({21, "positions 28, 29: the finale begins",
        {{DrumVoice(64), 2, "X.h.S.h.K.hKS.hh K.h.S.h.K.hKS.ho"},
         {BassVoice(52), 2, Figure("A1 F1", BassDriving)},
         {ArpVoice(32), 8, "Am . . . F . . ."},
         {LeadVoice(50), 2, "E5 . . . E5 . D5 E5 . . A5:52 . G5 . E5 . "
                            "F5 . . . E5 . C5 . . . A4 . C5 . D5 ."}},
        nullptr});

    score.push_back({22, "positions 30, 32: the finale, second phrase",
        {{DrumVoice(64), 2, "X.h.S.h.K.hKS.hh K.h.S.h.K.hKS.hS"},
         {BassVoice(52), 2, Figure("C2 G1", BassDriving)},
         {PadVoice(42), 4, "C . - . C:36 - C . G . - . G:36 - G ."},
         {LeadVoice(50), 2, "E5 . . . E5 . D5 E5 . . G5:52 . A5:52 . G5 . "
                            "D5 . . . . . B4 . . . G4 . B4 . D5 ."}},
        nullptr});

    score.push_back({23, "positions 31, 33: the finale, the turn home",
        {{DrumVoice(64), 2, "K.h.S.h.K.hKS.hh K.h.S.h.K.hSS.SS"},
         {BassVoice(52), 2, Figure("D2 E2", BassRolling)},
         {ArpVoice(32), 8, "Dm . . . E:30 . . ."},
         {LeadVoice(50), 2, "F5 . . . E5 . D5 . . . A4 . D5 . F5 . "
                            "E5:52 . . . . . G#5:52 . . . B5:54 . . . E6:56 ."}},
        nullptr});

    score.push_back({24, "position 34: the finale's height",
        {{DrumVoice(64), 2, "X.h.C.h.K.hKC.ho K.h.C.h.K.hKC.hh"},
         {BassVoice(52), 2, Figure("F1 G1", BassDriving)},
         {PluckVoice(50), 2, "F F F F F F F F F F F F F F F F G G G G G G G G G G G G G G G G"},
         {LeadVoice(52), 2, "A5 . . . . . C6:54 . . . A5 . F5 . . . "
                            "G5 . . . . . D6:54 . . . B5 . G5 . D6:56 ."}},
        nullptr});

    score.push_back({25, "position 35: the last phrase of the finale",
        {{DrumVoice(64), 2, "X.h.S.h.K.hKS.hh K.h.S.h.t.T."},
         {DrumVoice(64), 1, "13579999", 56},
         {BassVoice(52), 2, Figure("D2 E2", BassDriving)},
         {PadVoice(42), 8, "Dm . . . E . . E:48"},
         {LeadVoice(52), 2, "F5 . . . A5 . . . D6:54 . . . C6 . . . "
                            "B5:54 . . . . . . . G#5 . . . B5:54 . . ."}},
        nullptr});

    // -- The close: one held chord that the show fades with the picture -------------

    score.push_back({26, "position 36: the closing fade",
        {{DrumVoice(64), 2, "X"},
         {BassVoice(48), 8, "A1"},
         {PadVoice(40), 8, "Am"},
         {LeadVoice(44), 4, "A5 . . . . . . . E5:40 . . . A4:36 . . ."}},
        nullptr});

    score.push_back({27, "position 37: the ring-out",
        {{BassVoice(48), 8, ".*DF2 .*DF2 .*DF2 -"},
         {PadVoice(40), 8, ".*DF1 .*DF1 .*DF1 .*DF1 .*DF1 .*DF1 .*DF1 -"},
         {LeadVoice(36), 8, ".*D01 .*D01 -"}},
        nullptr});

    return score;
}

// The order list: which pattern every position plays, then the end markers.
const std::vector<uint8_t> Orders = {0,  14, 1,  15, 2,  3,  4,  4,  4,  5,  6,  6,  7,  10,
                                     8,  9,  8,  16, 11, 12, 17, 18, 18, 19, 13, 13, 13, 20,
                                     21, 21, 22, 23, 22, 23, 24, 25, 26, 27, 255, 255};

S3mSong ComposeSong() {
    S3mSong song;
    song.title = "Quillmoor";
    song.globalVolume = 64;
    song.initialSpeed = 3;
    song.initialTempo = 133;
    song.masterVolume = 48;   // mono
    song.channelSettings.fill(255);
    song.channelSettings[0] = 0;    // left 1
    song.channelSettings[1] = 8;    // right 1
    song.channelSettings[2] = 1;    // left 2
    song.channelSettings[3] = 9;    // right 2
    song.orders = Orders;
    song.patterns.resize(28);
    std::vector<bool> written(song.patterns.size(), false);
    for (const PatternScore& entry : Score()) {
        S3mPattern& pattern = song.patterns.at(static_cast<size_t>(entry.number));
        if (written[static_cast<size_t>(entry.number)]) throw std::runtime_error("pattern written twice");
        written[static_cast<size_t>(entry.number)] = true;
        for (const Part& part : entry.parts)
            if (!part.text.empty()) WritePart(pattern, part);
        if (entry.extra) entry.extra(pattern);
    }
    for (size_t p = 0; p < written.size(); ++p)
        if (!written[p]) throw std::runtime_error("pattern " + std::to_string(p) + " has no score");
    song.instrumentSlots = 45;
    song.samples = SynthesizeInstruments();
    // The crash comes last: it takes exactly the bytes the file has left.
    song.samples.push_back(S3mSample{});
    const uint32_t crashAt = S3mLastSampleOffset(song);
    if (crashAt >= ModuleBytes) throw std::runtime_error("the module is too large for its block");
    song.samples.back() = SynthesizeCrashKick(ModuleBytes - crashAt);
    return song;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-music <output-dir>\n");
        return 2;
    }
    try {
        const S3mSong song = ComposeSong();
        const std::vector<uint8_t> file = WriteS3m(song);
        if (file.size() != ModuleBytes) throw std::runtime_error("the module is not 54575 bytes");
        const std::string path = std::string(argv[1]) + "/quillmoor.s3m";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) throw std::runtime_error(path + " cannot be written");
        std::fprintf(stderr, "gen-music: %s, %zu bytes, crash sample %zu bytes\n", path.c_str(), file.size(),
                     song.samples.back().data.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gen-music: %s\n", error.what());
        return 1;
    }
    return 0;
}
