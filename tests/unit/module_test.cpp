// The show's music module: the header, order list, patterns, timing and samples
// that the scene cues rely on, read from the embedded ModuleBlock, and that
// gen-music makes the committed module again byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "assets/assets.h"

namespace {

// Checks the embedded music module by parsing it with a small reader of its own and comparing the
// result with fixed numbers. ReadModule walks the header, order list and pointer tables through
// Reader, which throws on a read past the end, and returns a Module; RowDelays, TimingCommands and
// RowsBefore then work on that parsed form. The fixture parses ModuleBlock once and its tests
// share the result, so they must not change it. The closing tests feed the reader altered and
// shortened data, and run gen-music to compare its output with the committed and embedded bytes.
constexpr size_t ModuleSize = 54575;
// S3M numbers an effect by its letter's place in the alphabet: A is 1, S is 19, T is 20.
constexpr uint8_t CommandA = 1, CommandB = 2, CommandC = 3, CommandS = 19, CommandT = 20;

// ---- a small S3M reader, every offset checked against the file ------------------

struct Cell {
    int row;
    int channel;
    uint8_t command;        // 0 for none
    uint8_t info;
    // Counted from the start of the file, not of the pattern, so a test can patch the byte
    // directly; 0 when the cell has no command.
    size_t commandOffset;   // file offset of the command byte
};

struct Pattern {
    // While ReadPattern runs this is also the number of the row being filled; it reaches 64 only
    // once the last row's end byte is read.
    int rows = 0;
    std::vector<Cell> cells;
};

struct Slot {
    uint8_t type;
    bool signature;         // "SCRS"
    // Already in bytes: ReadModule multiplies the stored 24-bit number by 16.
    uint32_t dataAt;
    // The tests add this to dataAt as a byte count, which holds for 8-bit mono samples; they check
    // flags for that.
    uint32_t length;
    uint8_t pack;
    uint8_t flags;
};

struct Module {
    std::string signature;
    uint8_t eofMark, type;
    uint16_t orderCount, slotCount, patternCount, sampleFormat;
    uint8_t globalVolume, speed, tempo, masterVolume;
    std::vector<uint8_t> channelSettings;
    // Pattern numbers in playing order, used as indices into patterns; the closing 255 entries
    // name no pattern.
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<Slot> slots;
};

struct Reader {
    const uint8_t* bytes;
    size_t size;
    // The first test keeps size - at from wrapping, and comparing count with the remainder avoids
    // a sum that could overflow. With size 200, at 199 and count 2, one byte remains and the read
    // throws.
    void Need(size_t at, size_t count) const {
        if (at > size || count > size - at) throw std::runtime_error("read past the end at " + std::to_string(at));
    }
    uint8_t U8(size_t at) const { Need(at, 1); return bytes[at]; }
    uint16_t U16(size_t at) const { Need(at, 2); return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    // Low word first. The high word is widened to unsigned before the shift, since as a promoted
    // int a value from 0x8000 up would reach the sign bit.
    uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
    std::string Text(size_t at, size_t count) const { Need(at, count); return std::string(bytes + at, bytes + at + count); }
};

// Unpacks one pattern: rows end with a 0 byte; a channel byte says by bits
// 0x20, 0x40, 0x80 whether note and instrument, volume, command and info follow.
Pattern ReadPattern(const Reader& file, size_t at) {
    Pattern pattern;
    // The stored length counts from its own first byte, so the packed rows begin two bytes in. A
    // length of 0 makes end equal to at, and the loop then throws in row 0.
    const size_t end = at + file.U16(at);
    file.Need(at, end - at);
    size_t p = at + 2;
    while (pattern.rows < 64) {
        // Without this, a pattern holding fewer than 64 row ends would run on into whatever
        // follows it in the file.
        if (p >= end) throw std::runtime_error("pattern data ends inside row " + std::to_string(pattern.rows));
        const uint8_t what = file.U8(p++);
        if (what == 0) { ++pattern.rows; continue; }
        // The low five bits are the channel, 0 to 31. For 0xA2 the channel is 2, two bytes of note
        // and instrument are skipped, and the command is the third byte after it.
        Cell cell{pattern.rows, what & 31, 0, 0, 0};
        // Note, instrument and volume stand before the command, so both skips must be done before
        // p is recorded as commandOffset.
        if (what & 0x20) p += 2;
        if (what & 0x40) p += 1;
        if (what & 0x80) {
            cell.commandOffset = p;
            cell.command = file.U8(p);
            cell.info = file.U8(p + 1);
            p += 2;
        }
        pattern.cells.push_back(cell);
    }
    return pattern;
}

Module ReadModule(const uint8_t* bytes, size_t size) {
    const Reader file{bytes, size};
    Module m;
    m.eofMark = file.U8(0x1C);
    m.type = file.U8(0x1D);
    m.orderCount = file.U16(0x20);
    m.slotCount = file.U16(0x22);
    m.patternCount = file.U16(0x24);
    m.sampleFormat = file.U16(0x2A);
    m.signature = file.Text(0x2C, 4);
    m.globalVolume = file.U8(0x30);
    m.speed = file.U8(0x31);
    m.tempo = file.U8(0x32);
    m.masterVolume = file.U8(0x33);
    for (size_t c = 0; c < 32; ++c) m.channelSettings.push_back(file.U8(0x40 + c));
    for (size_t i = 0; i < m.orderCount; ++i) m.orders.push_back(file.U8(0x60 + i));
    // The pointer tables have no fixed place; they follow the order list back to back. With 40
    // orders and 45 slots, the slot pointers start at 136 and the pattern pointers at 226.
    const size_t slotPointers = 0x60 + m.orderCount;
    const size_t patternPointers = slotPointers + 2u * m.slotCount;
    for (size_t i = 0; i < m.slotCount; ++i) {
        // Pointers are stored in units of 16 bytes, which lets 16 bits reach beyond 64 KB.
        const size_t at = 16u * file.U16(slotPointers + 2 * i);
        // The sample's position is split, high byte at 0x0D and low word at 0x0E. Times 16 it
        // takes at most 28 bits, so it fits the 32-bit field.
        Slot slot{file.U8(at), file.Text(at + 0x4C, 4) == "SCRS",
                  16u * (static_cast<uint32_t>(file.U8(at + 0x0D)) << 16 | file.U16(at + 0x0E)),
                  file.U32(at + 0x10), file.U8(at + 0x1E), file.U8(at + 0x1F)};
        m.slots.push_back(slot);
    }
    for (size_t i = 0; i < m.patternCount; ++i)
        m.patterns.push_back(ReadPattern(file, 16u * file.U16(patternPointers + 2 * i)));
    return m;
}

// Every (pattern, row, info) that holds a row delay (SEx).
std::set<std::tuple<size_t, int, uint8_t>> RowDelays(const Module& m) {
    std::set<std::tuple<size_t, int, uint8_t>> delays;
    for (size_t p = 0; p < m.patterns.size(); ++p)
        for (const Cell& cell : m.patterns[p].cells)
            if (cell.command == CommandS && (cell.info & 0xF0) == 0xE0) delays.insert({p, cell.row, cell.info});
    return delays;
}

// Commands that would move the song off its fixed timing: speed, jump, break, tempo.
size_t TimingCommands(const Module& m) {
    // Counts stored commands, not played ones: a command in a pattern that the order list repeats
    // still counts once.
    size_t count = 0;
    for (const Pattern& pattern : m.patterns)
        for (const Cell& cell : pattern.cells)
            if (cell.command == CommandA || cell.command == CommandB || cell.command == CommandC ||
                cell.command == CommandT)
                ++count;
    return count;
}

// Rows' time from position 0 row 0 to the start of `position`: a row with
// SEx lasts x + 1 rows.
int RowsBefore(const Module& m, size_t position) {
    // Holds only while TimingCommands is 0, because jumps and breaks are not followed. For
    // position 18 the first 18 patterns give 1152 rows and the delays in pattern 16 add 15 and 6,
    // making 1173. An order of 255 makes at() throw, so 38 is the highest position that works
    // here.
    int rows = 0;
    for (size_t i = 0; i < position; ++i) {
        const Pattern& pattern = m.patterns.at(m.orders.at(i));
        rows += pattern.rows;
        for (const Cell& cell : pattern.cells)
            if (cell.command == CommandS && (cell.info & 0xF0) == 0xE0) rows += cell.info & 0x0F;
    }
    return rows;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Parsed = new Module(ReadModule(ModuleBlock, sizeof ModuleBlock)); }
    static void TearDownTestSuite() { delete Parsed; Parsed = nullptr; }
    // Set only between the suite's set-up and tear-down, so a test outside this fixture cannot use
    // it.
    static Module* Parsed;
};
Module* ModuleTest::Parsed = nullptr;

// ---- the header -------------------------------------------------------------------

TEST_F(ModuleTest, HeaderHoldsWhatTheShowRelies) {
    const Module& m = *Parsed;
    EXPECT_EQ(m.eofMark, 0x1A);
    EXPECT_EQ(m.type, 16);
    EXPECT_EQ(m.signature, "SCRM");
    EXPECT_EQ(m.sampleFormat, 2) << "samples must be unsigned";
    EXPECT_EQ(m.orderCount, 40);
    EXPECT_EQ(m.slotCount, 45);
    EXPECT_EQ(m.patternCount, 28);
    EXPECT_EQ(m.globalVolume, 64);
    // Speed and tempo fix the row length: 3 ticks of 2.5/133 s make the 7.5/133 s used for the cue
    // times.
    EXPECT_EQ(m.speed, 3);
    EXPECT_EQ(m.tempo, 133);
    EXPECT_EQ(m.masterVolume, 48) << "master volume 48 with the stereo bit clear (mono)";
}

TEST_F(ModuleTest, FourChannelsLeftRightLeftRight) {
    std::vector<uint8_t> expected(32, 255);   // the other 28 disabled
    expected[0] = 0;                          // left 1
    expected[1] = 8;                          // right 1
    expected[2] = 1;                          // left 2
    expected[3] = 9;                          // right 2
    EXPECT_EQ(Parsed->channelSettings, expected);
}

TEST_F(ModuleTest, OrderListPlaysThePatternsOfTheShow) {
    // The index is the position that the cue tests count by: index 17 holds pattern 16. The 38
    // playing entries are followed by two of 255.
    const std::vector<uint8_t> expected = {0,  14, 1,  15, 2,  3,  4,  4,  4,  5,  6,  6,  7,  10,
                                           8,  9,  8,  16, 11, 12, 17, 18, 18, 19, 13, 13, 13, 20,
                                           21, 21, 22, 23, 22, 23, 24, 25, 26, 27, 255, 255};
    EXPECT_EQ(Parsed->orders, expected);
}

// ---- patterns and timing --------------------------------------------------------

TEST_F(ModuleTest, EveryPatternHas64RowsOnTheFourChannels) {
    for (size_t p = 0; p < Parsed->patterns.size(); ++p) {
        EXPECT_EQ(Parsed->patterns[p].rows, 64) << "pattern " << p;
        for (const Cell& cell : Parsed->patterns[p].cells)
            EXPECT_LT(cell.channel, 4) << "pattern " << p << " row " << cell.row;
    }
}

TEST_F(ModuleTest, NoSpeedTempoJumpOrBreakCommand) { EXPECT_EQ(TimingCommands(*Parsed), 0u); }

TEST_F(ModuleTest, TheOnlyRowDelaysAreAtTheEndOfPattern16) {
    // The low digit is the number of extra rows, 15 and 6, so pattern 16 lasts 85 rows instead of
    // 64.
    const std::set<std::tuple<size_t, int, uint8_t>> expected = {{16, 62, 0xEF}, {16, 63, 0xE6}};
    EXPECT_EQ(RowDelays(*Parsed), expected);
    // Pattern 16 plays only at position 17, so only that position is longer.
    for (size_t i = 0; i < Parsed->orders.size(); ++i) {
        if (Parsed->orders[i] == 16) { EXPECT_EQ(i, 17u); }
    }
}

TEST_F(ModuleTest, CuesFallAtTheirMusicTimes) {
    // One row is 7.5/133 s; the timeline's times: position 18 at 66.15 s,
    // position 36 at 131.10 s, the end of position 37 at about 138.3 s.
    struct Case { size_t position; int rows; double seconds; };
    // Positions before 18 start at plain multiples of 64, such as 17 * 64 = 1088; later ones carry
    // the 21 extra rows, such as 1173 + 6 * 64 = 1557 for position 24.
    const Case cases[] = {{1, 64, 3.61}, {8, 512, 28.87}, {17, 1088, 61.35}, {18, 1173, 66.15},
                          {24, 1557, 87.80}, {28, 1813, 102.23}, {36, 2325, 131.10}, {38, 2453, 138.33}};
    for (const Case& c : cases) {
        const int rows = RowsBefore(*Parsed, c.position);
        EXPECT_EQ(rows, c.rows) << "position " << c.position;
        // A row lasts about 0.056 s, so this tolerance absorbs the rounding of the listed seconds
        // but not a shift of one row.
        EXPECT_NEAR(rows * 7.5 / 133.0, c.seconds, 0.01) << "position " << c.position;
    }
}

// ---- samples ----------------------------------------------------------------------

TEST_F(ModuleTest, SeventeenUnsignedSamplesInFortyFiveSlots) {
    int withData = 0;
    for (size_t i = 0; i < Parsed->slots.size(); ++i) {
        const Slot& slot = Parsed->slots[i];
        // The remaining slots may exist without sample data; only those with data are held to the
        // checks below.
        if (slot.type != 1 || slot.length == 0) continue;
        ++withData;
        // Together with the count of 17 at the end, this pins the samples to slots 0 to 16 without
        // a gap.
        EXPECT_LT(i, 17u) << "the samples are the first 17 instruments";
        EXPECT_TRUE(slot.signature) << "slot " << i;
        EXPECT_EQ(slot.pack, 0) << "slot " << i;
        // Bit 2 marks stereo and bit 4 marks 16-bit data; the other flag bits are left free.
        EXPECT_EQ(slot.flags & 6, 0) << "slot " << i << " must be 8-bit mono";
        // Both numbers come from the file, so the sum is widened first to keep it from wrapping at
        // 32 bits.
        EXPECT_LE(static_cast<size_t>(slot.dataAt) + slot.length, ModuleSize) << "slot " << i;
    }
    EXPECT_EQ(withData, 17);
}

TEST_F(ModuleTest, LastSampleEndsAtTheLastByte) {
    // Takes the furthest end over all the slots, so the samples may be stored in any order.
    size_t end = 0;
    for (const Slot& slot : Parsed->slots)
        if (slot.type == 1 && slot.length > 0) end = std::max(end, static_cast<size_t>(slot.dataAt) + slot.length);
    EXPECT_EQ(end, ModuleSize);
}

// ---- the reader finds faults ---------------------------------------------------

TEST_F(ModuleTest, ReaderSeesATempoCommandPutIntoAPattern) {
    // The checks above are only worth something if the reader sees commands:
    // turn the first row delay into a tempo command and look again.
    std::vector<uint8_t> bytes(ModuleBlock, ModuleBlock + sizeof ModuleBlock);
    // Stays 0 if the row delay is not found, and the assertion then stops the test before byte 0
    // is overwritten.
    size_t offset = 0;
    for (const Cell& cell : Parsed->patterns.at(16).cells)
        if (cell.command == CommandS && cell.row == 62) offset = cell.commandOffset;
    ASSERT_NE(offset, 0u);
    // Only the command byte changes, so the packed data keeps its length and parses along the same
    // path. The delay in row 63 is the one still found.
    bytes[offset] = CommandT;
    const Module changed = ReadModule(bytes.data(), bytes.size());
    EXPECT_EQ(TimingCommands(changed), 1u);
    EXPECT_EQ(RowDelays(changed).size(), 1u);
}

TEST_F(ModuleTest, ReaderRejectsACutShortFile) {
    EXPECT_THROW(ReadModule(ModuleBlock, 5000), std::runtime_error);    // inside the pattern data
    // The pointer tables span offsets 136 to 282, so at the latest the 33rd slot pointer, at
    // offset 200, cannot be read.
    EXPECT_THROW(ReadModule(ModuleBlock, 200), std::runtime_error);     // inside the parapointers
}

// ---- the generator -----------------------------------------------------------------

TEST(ModuleGeneratorTest, GenMusicMakesTheCommittedModuleAgain) {
    // mkdtemp fills in the X characters in place, so this must be a writable array and dir can be
    // built from it only afterwards.
    char pattern[] = "/tmp/quillmoor-music-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string command = std::string(QUILLMOOR_BINARY_DIR "/gen-music ") + dir.string() + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // The output is read and the directory removed before status is asserted, since a failing
    // ASSERT returns at once and would leave the directory behind.
    const std::vector<uint8_t> made = ReadFileBytes(dir / "quillmoor.s3m");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> embedded(ModuleBlock, ModuleBlock + sizeof ModuleBlock);
    const std::vector<uint8_t> committed = ReadFileBytes(QUILLMOOR_SOURCE_DIR "/assets/quillmoor.s3m");
    EXPECT_TRUE(made == committed) << "gen-music output differs from assets/quillmoor.s3m";
    EXPECT_TRUE(made == embedded) << "gen-music output differs from the embedded ModuleBlock";
}

}  // namespace
