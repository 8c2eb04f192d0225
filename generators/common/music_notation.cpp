// Turns the score's text notation into pattern cells.
#include "generators/common/music_notation.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "generators/common/music_instruments.h"

namespace {

// Parses the score's short text lines and fills in the note, instrument, volume and effect of
// pattern cells. WritePart sends a part either to WriteDrums, which reads one character per step,
// or to WriteTonal, which splits words into tokens and carries a Sounding from row to row so that
// held rows can continue the last note. Cell writes go through PutNote, PutVolume and PutCommand,
// which refuse a field that is already taken, so parts sharing a channel cannot silently replace
// each other. A fault throws in the middle of writing and leaves the earlier cells filled in.
[[noreturn]] void ScoreFault(const std::string& what) { throw std::runtime_error("score: " + what); }

// A token split into its main text, its ":vv" volume and its "!Lhh" effects.
struct Token {
    std::string body;
    uint8_t volume = S3mNoVolume;
    std::vector<std::pair<uint8_t, uint8_t>> effects;   // (command, info) on the first row
    std::vector<std::pair<uint8_t, uint8_t>> everyRow;  // (command, info) on every row of the token
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    ScoreFault(std::string("bad hex digit '") + c + "'");
}

// Cuts the text at each mark, with each field running up to the next one. "Am:20!D40" gives body
// "Am", volume 20 and one first-row effect, command D with info 0x40. A token without marks is all
// body, since substr accepts npos as the end.
Token SplitToken(const std::string& text) {
    Token token;
    size_t end = text.find_first_of(":!*");
    token.body = text.substr(0, end);
    while (end != std::string::npos) {
        const char mark = text[end];
        const size_t next = text.find_first_of(":!*", end + 1);
        const std::string field = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
        if (mark == ':') {
            const int volume = std::stoi(field);
            if (volume < 0 || volume > 64) ScoreFault("volume out of range in " + text);
            token.volume = static_cast<uint8_t>(volume);
        } else {
            // The length is checked first because the three characters are then indexed directly:
            // one capital letter and two hex digits.
            if (field.size() != 3 || field[0] < 'A' || field[0] > 'Z') ScoreFault("bad effect in " + text);
            (mark == '!' ? token.effects : token.everyRow)
                .emplace_back(S3mCommand(field[0]), static_cast<uint8_t>(HexDigit(field[1]) * 16 + HexDigit(field[2])));
        }
        end = next;
    }
    return token;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The one bounds check for cell access. It must come before the casts, which would turn a negative
// row or channel into a huge index.
S3mCell& CellAt(S3mPattern& pattern, int row, int channel) {
    if (row < 0 || row >= S3mRows || channel < 0 || channel >= S3mChannels)
        ScoreFault("row " + std::to_string(row) + " channel " + std::to_string(channel) + " is outside the pattern");
    return pattern.rows[static_cast<size_t>(row)][static_cast<size_t>(channel)];
}

void PutNote(S3mPattern& pattern, int row, int channel, uint8_t note, uint8_t instrument, uint8_t volume) {
    S3mCell& cell = CellAt(pattern, row, channel);
    // The command field is not part of this test, so an effect may already stand in the cell when
    // its note arrives.
    if (cell.note != S3mNoNote || cell.instrument != 0 || cell.volume != S3mNoVolume)
        ScoreFault("two notes in row " + std::to_string(row) + " channel " + std::to_string(channel));
    cell.note = note;
    cell.instrument = instrument;
    cell.volume = volume;
}

void PutVolume(S3mPattern& pattern, int row, int channel, uint8_t volume) {
    S3mCell& cell = CellAt(pattern, row, channel);
    if (cell.volume != S3mNoVolume) ScoreFault("two volumes in row " + std::to_string(row));
    cell.volume = volume;
}

void PutCommand(S3mPattern& pattern, int row, int channel, uint8_t command, uint8_t info) {
    S3mCell& cell = CellAt(pattern, row, channel);
    if (cell.command != 0)
        ScoreFault("two effects in row " + std::to_string(row) + " channel " + std::to_string(channel));
    cell.command = command;
    cell.info = info;
}

struct Chord {
    int root;       // pitch class 0..11
    bool minor;
};

// Borrows ParsePitch by adding an octave digit, then keeps only the pitch class: "Bb" becomes
// "Bb4", 70, class 10. A second character '#' or 'b' belongs to the root, and what follows must be
// empty or "m".
Chord ParseChord(const std::string& name) {
    const int pitch = ParsePitch(name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1) + "4");
    const std::string rest = name.substr(name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1);
    if (rest != "" && rest != "m") ScoreFault("unknown chord " + name);
    return Chord{pitch % 12, rest == "m"};
}

// The chord's root in lowestRoot .. lowestRoot + 11.
int PlaceRoot(const Chord& chord, int lowestRoot) {
    // Counting up from 45, class 0 (C) lands on 48 and class 8 (G#) on 56. The loop ends within
    // eleven steps because ParseChord yields classes 0..11.
    int pitch = lowestRoot;
    while (pitch % 12 != chord.root) ++pitch;
    return pitch;
}

// Spaces and bars take no time, while "." and drum symbols each advance by rowsPerStep. A Drums
// voice must have its kit set, since the pointer is followed for every drum symbol.
void WriteDrums(S3mPattern& pattern, const Part& part) {
    int row = part.firstRow;
    for (char symbol : part.text) {
        if (symbol == ' ' || symbol == '|') continue;
        if (symbol != '.') {
            const DrumHit* hit = nullptr;
            // The search does not stop at a match, so the last entry wins if a kit lists a symbol
            // twice.
            for (const DrumHit& candidate : *part.voice.kit)
                if (candidate.symbol == symbol) hit = &candidate;
            if (hit == nullptr) ScoreFault(std::string("no drum for '") + symbol + "'");
            PutNote(pattern, row, part.voice.channel, TrackerNote(hit->pitch, InstrumentRootPitch(hit->instrument)),
                    hit->instrument, hit->volume);
            if (hit->command != 0) PutCommand(pattern, row, part.voice.channel, hit->command, hit->info);
        }
        row += part.rowsPerStep;
    }
    // Catches overruns that touch no cell, such as rests after the last row; a hit out there has
    // already thrown in CellAt. Ending exactly on S3mRows means a full pattern.
    if (row > S3mRows) ScoreFault("drum part longer than the pattern: " + part.text);
}

// What a sounding note of a Line or Arpeggio voice does on its held rows.
struct Sounding {
    bool active = false;
    int rowsSinceStart = 0;
    uint8_t arpeggio = 0;       // J info of the chord, 0 for none
    bool gliding = false;       // a "~" note: tone portamento on the following rows
};

// Writes the note (or chord) of a token on its first row.
Sounding StartSound(S3mPattern& pattern, int row, const Voice& voice, const Token& token) {
    const int channel = voice.channel;
    const uint8_t volume = token.volume != S3mNoVolume ? token.volume : voice.volume;
    Sounding sounding;
    // A cut ignores any ":vv" and returns an inactive Sounding, so the held rows after it get no
    // automatic effect.
    if (token.body == "-") {
        PutNote(pattern, row, channel, S3mNoteCut, 0, S3mNoVolume);
        return sounding;
    }
    sounding.active = true;
    if (voice.kind == VoiceKind::Line) {
        sounding.gliding = token.body[0] == '~';
        const int pitch = ParsePitch(sounding.gliding ? token.body.substr(1) : token.body);
        const uint8_t note = TrackerNote(pitch, InstrumentRootPitch(voice.instrument));
        // A glide keeps the playing sample: no instrument, tone portamento instead.
        PutNote(pattern, row, channel, note, sounding.gliding ? 0 : voice.instrument, volume);
        if (sounding.gliding) PutCommand(pattern, row, channel, S3mCommand('G'), voice.glide);
        return sounding;
    }
    const Chord chord = ParseChord(token.body);
    // A Chords voice ignores its own instrument and lets the chord's quality pick the sample. "Am"
    // with lowestRoot 45 is placed at 45; against the minor sample's root 48 that is index 45,
    // note byte 0x39.
    const uint8_t instrument = voice.kind == VoiceKind::Chords
                                   ? static_cast<uint8_t>(chord.minor ? MinorChord : MajorChord)
                                   : voice.instrument;
    PutNote(pattern, row, channel, TrackerNote(PlaceRoot(chord, voice.lowestRoot), InstrumentRootPitch(instrument)),
            instrument, volume);
    if (voice.kind == VoiceKind::Arpeggio) {
        // Each hex digit is a distance in semitones above the root: 3 or 4 for the third, 7 for
        // the fifth.
        sounding.arpeggio = chord.minor ? 0x37 : 0x47;   // root, third, fifth
        PutCommand(pattern, row, channel, S3mCommand('J'), sounding.arpeggio);
    }
    return sounding;
}

// The effect a held row gets to keep the voice's motion going, if any.
void ContinueSound(S3mPattern& pattern, int row, const Voice& voice, const Sounding& sounding) {
    // An effect already in the cell wins, so an explicit one replaces the automatic one for that
    // row.
    if (!sounding.active || CellAt(pattern, row, voice.channel).command != 0) return;
    if (sounding.arpeggio != 0) PutCommand(pattern, row, voice.channel, S3mCommand('J'), sounding.arpeggio);
    else if (sounding.gliding) PutCommand(pattern, row, voice.channel, S3mCommand('G'), voice.glide);
    else if (voice.vibrato != 0 && sounding.rowsSinceStart >= voice.vibratoDelay)
        PutCommand(pattern, row, voice.channel, S3mCommand('H'), voice.vibrato);
}

// Rows are written strictly in order, because Sounding describes the latest note and is replaced
// whenever a new one starts. Holds before the first note find it inactive and add no effect.
void WriteTonal(S3mPattern& pattern, const Part& part) {
    const Voice& voice = part.voice;
    int row = part.firstRow;
    Sounding sounding;
    for (const std::string& word : Words(part.text)) {
        const Token token = SplitToken(word);
        const bool hold = token.body == "." || token.body == "=";
        for (int step = 0; step < part.rowsPerStep; ++step, ++row) {
            if (row >= S3mRows) ScoreFault("part longer than the pattern: " + part.text);
            // Goes first so that ContinueSound finds the cell taken: ".*D01" slides instead of
            // vibrating. On a note that brings its own G or J, the second command throws.
            for (const auto& [command, info] : token.everyRow) PutCommand(pattern, row, voice.channel, command, info);
            if (step == 0) {
                if (hold && token.volume != S3mNoVolume) PutVolume(pattern, row, voice.channel, token.volume);
                if (!hold) sounding = StartSound(pattern, row, voice, token);
                for (const auto& [command, info] : token.effects) PutCommand(pattern, row, voice.channel, command, info);
                // A note's first row ends here with rowsSinceStart still 0; a hold's first row
                // counts. At two rows per token and vibratoDelay 4, "A4 . ." starts the vibrato on
                // the second hold's first row.
                if (!hold) continue;
            }
            ++sounding.rowsSinceStart;
            // "=" suppresses only the effect; its rows still count towards the vibrato delay.
            if (token.body != "=") ContinueSound(pattern, row, voice, sounding);
        }
    }
}

}  // namespace

int ParsePitch(const std::string& name) {
    static const int Semitone[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') ScoreFault("bad note " + name);
    int pitch = Semitone[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') { ++pitch; ++at; }
    else if (name[at] == 'b') { --pitch; ++at; }
    if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) ScoreFault("bad note " + name);
    // The octave is a single digit and C4 is 0 + 12 * 5 = 60. Accidentals may cross an octave:
    // "Cb4" is 59, "B#4" is 72.
    return pitch + 12 * (name[at] - '0' + 1);
}

uint8_t TrackerNote(int pitch, int rootPitch) {
    // At the root pitch the index is 48, byte 0x40. A4 (69) on a sample rooted at 36 gives 81,
    // which is octave 6, semitone 9, byte 0x69.
    const int index = pitch - rootPitch + 48;
    if (index < 0 || index >= 96) ScoreFault("note " + std::to_string(pitch) + " is outside the tracker's range");
    return static_cast<uint8_t>(((index / 12) << 4) | (index % 12));
}

// Order matters on held rows: an effect put before WritePart displaces the automatic one, while
// one put afterwards throws if the row already got a command.
void PutEffect(S3mPattern& pattern, int row, int channel, char letter, uint8_t info) {
    PutCommand(pattern, row, channel, S3mCommand(letter), info);
}

void WritePart(S3mPattern& pattern, const Part& part) {
    if (part.voice.kind == VoiceKind::Drums) WriteDrums(pattern, part);
    else WriteTonal(pattern, part);
}
