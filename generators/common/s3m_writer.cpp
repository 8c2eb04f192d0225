// Scream Tracker 3 module writer: every block on a paragraph boundary, the
// parapointers counting 16-byte paragraphs from the start of the file.
#include "generators/common/s3m_writer.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Turns an S3mSong into the bytes of a module in two passes. PlanLayout first packs the patterns
// and gives every block its offset; WriteS3m then allocates the whole file as zeros and has the
// header, instruments, patterns and samples written at those offsets. S3mLastSampleOffset runs the
// same planning, so a caller can size the last sample before writing and still get the offset that
// WriteS3m will use. A change to the size or order of a block must therefore be made both in the
// plan and in the function that writes it.
constexpr uint32_t HeaderBytes = 0x60;        // fixed part before the order list
constexpr uint32_t InstrumentHeaderBytes = 80;
constexpr uint16_t TrackerVersion = 0x1320;   // "Scream Tracker 3.20"
constexpr uint16_t UnsignedSamples = 2;

// x rounded up to a whole paragraph: (x + 15) & ~15.
uint32_t AlignParagraph(uint32_t x) { return (x + 15u) & ~15u; }

struct Layout {
    uint32_t instrumentsAt = 0;               // first instrument header
    std::vector<uint32_t> patternAt;
    std::vector<std::vector<uint8_t>> packedPatterns;
    std::vector<uint32_t> sampleAt;
    uint32_t fileSize = 0;
};

Layout PlanLayout(const S3mSong& song) {
    // At least one sample is required because S3mLastSampleOffset takes the back of sampleAt.
    if (song.instrumentSlots < static_cast<int>(song.samples.size()) || song.samples.empty())
        throw std::runtime_error("the song needs at least one sample and a slot for every sample");
    Layout layout;
    const uint32_t pointersEnd = HeaderBytes + static_cast<uint32_t>(song.orders.size()) +
                                 2u * static_cast<uint32_t>(song.instrumentSlots) +
                                 2u * static_cast<uint32_t>(song.patterns.size());
    // For example 40 orders, 45 slots and 28 patterns end at 96 + 40 + 90 + 56 = 282, so the
    // instruments start at 288.
    layout.instrumentsAt = AlignParagraph(pointersEnd);
    // A header is 80 bytes, exactly 5 paragraphs, so aligning the first one aligns them all.
    uint32_t at = layout.instrumentsAt + InstrumentHeaderBytes * static_cast<uint32_t>(song.instrumentSlots);
    for (const S3mPattern& pattern : song.patterns) {
        // The packed bytes are kept, so the size planned here is the size WriteS3m copies.
        layout.packedPatterns.push_back(PackS3mPattern(pattern));
        at = AlignParagraph(at);
        layout.patternAt.push_back(at);
        at += static_cast<uint32_t>(layout.packedPatterns.back().size());
    }
    for (const S3mSample& sample : song.samples) {
        at = AlignParagraph(at);
        layout.sampleAt.push_back(at);
        at += static_cast<uint32_t>(sample.data.size());
    }
    // No rounding after the last sample: its length moves only the end of the file, not its own
    // start, so an empty placeholder yields the right offset.
    layout.fileSize = at;
    return layout;
}

// Low byte first, into bytes that must already exist. Bits above the 16th are dropped, so wider
// values are split by the caller.
void Put16(std::vector<uint8_t>& file, uint32_t at, uint32_t value) {
    file[at] = static_cast<uint8_t>(value & 0xFFu);
    file[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFFu);
}

void Put32(std::vector<uint8_t>& file, uint32_t at, uint32_t value) {
    Put16(file, at, value & 0xFFFFu);
    Put16(file, at + 2, value >> 16);
}

// Copies up to `field` characters; the rest of the field stays 0.
void PutText(std::vector<uint8_t>& file, uint32_t at, const std::string& text, uint32_t field) {
    for (uint32_t i = 0; i < field && i < text.size(); ++i) file[at + i] = static_cast<uint8_t>(text[i]);
}

// Instrument headers and patterns have 16-bit pointers, so they must start at or below 0xFFFF * 16
// = 1048560. Sample data has a wider pointer and does not pass through here.
uint16_t Paragraph(uint32_t offset) {
    if (offset % 16 != 0 || offset / 16 > 0xFFFFu) throw std::runtime_error("block outside the parapointer range");
    return static_cast<uint16_t>(offset / 16);
}

void WriteHeader(std::vector<uint8_t>& file, const S3mSong& song, const Layout& layout) {
    // 27 characters at most leave the byte at 0x1B zero, which ends the text.
    PutText(file, 0x00, song.title, 27);
    file[0x1C] = 0x1A;
    file[0x1D] = 16;                                   // type: Scream Tracker 3 module
    Put16(file, 0x20, static_cast<uint32_t>(song.orders.size()));
    Put16(file, 0x22, static_cast<uint32_t>(song.instrumentSlots));
    Put16(file, 0x24, static_cast<uint32_t>(song.patterns.size()));
    Put16(file, 0x26, 0);                              // flags
    Put16(file, 0x28, TrackerVersion);
    Put16(file, 0x2A, UnsignedSamples);
    PutText(file, 0x2C, "SCRM", 4);
    file[0x30] = song.globalVolume;
    file[0x31] = song.initialSpeed;
    file[0x32] = song.initialTempo;
    file[0x33] = song.masterVolume;
    file[0x34] = 16;                                   // ultra-click removal channels, as Scream Tracker writes
    file[0x35] = 0;                                    // no panning table follows
    // The 32 settings fill 0x40..0x5F, right up to the order list at HeaderBytes.
    for (uint32_t c = 0; c < 32; ++c) file[0x40 + c] = song.channelSettings[c];
    // One running offset passes through orders, instrument pointers and pattern pointers; their
    // sizes must add up to pointersEnd in PlanLayout.
    uint32_t at = HeaderBytes;
    for (uint8_t order : song.orders) file[at++] = order;
    for (int slot = 0; slot < song.instrumentSlots; ++slot, at += 2)
        Put16(file, at, Paragraph(layout.instrumentsAt + InstrumentHeaderBytes * static_cast<uint32_t>(slot)));
    for (uint32_t pattern : layout.patternAt) {
        Put16(file, at, Paragraph(pattern));
        at += 2;
    }
}

void WriteInstrument(std::vector<uint8_t>& file, uint32_t at, const S3mSample* sample, uint32_t dataAt) {
    if (sample == nullptr) return;                     // an empty slot: all zero, type 0
    PutText(file, at + 0x4C, "SCRS", 4);
    file[at] = 1;                                      // a sampled instrument
    PutText(file, at + 0x01, sample->fileName, 12);
    // The division is exact because PlanLayout aligned the data. The 24-bit result is stored high
    // byte first, then the low word: offset 0x123450 is paragraph 0x12345, stored as 01 45 23.
    const uint32_t paragraph = dataAt / 16;
    file[at + 0x0D] = static_cast<uint8_t>(paragraph >> 16);
    Put16(file, at + 0x0E, paragraph & 0xFFFFu);
    Put32(file, at + 0x10, static_cast<uint32_t>(sample->data.size()));
    Put32(file, at + 0x14, sample->looped ? sample->loopBegin : 0);
    Put32(file, at + 0x18, sample->looped ? sample->loopEnd : 0);
    file[at + 0x1C] = sample->volume;
    file[at + 0x1E] = 0;                               // not packed
    file[at + 0x1F] = sample->looped ? 1 : 0;          // 8-bit mono, loop flag
    Put32(file, at + 0x20, sample->c2Speed);
    PutText(file, at + 0x30, sample->title, 27);
}

}  // namespace

std::vector<uint8_t> PackS3mPattern(const S3mPattern& pattern) {
    // Two bytes held for the length, which is known only once all rows are packed.
    std::vector<uint8_t> packed = {0, 0};
    for (const auto& row : pattern.rows) {
        for (int channel = 0; channel < S3mChannels; ++channel) {
            const S3mCell& cell = row[static_cast<size_t>(channel)];
            if (cell.Empty()) continue;
            const bool noteOrInstrument = cell.note != S3mNoNote || cell.instrument != 0;
            const bool volume = cell.volume != S3mNoVolume;
            const bool command = cell.command != 0;
            // The channel sits in the low bits and the flags tell which fields follow: a note with
            // a volume on channel 2 gives 0x62. A cell that gets here has at least one flag set,
            // so this byte is never 0, even on channel 0, and cannot be taken for the end of a
            // row.
            packed.push_back(static_cast<uint8_t>(channel | (noteOrInstrument ? 0x20 : 0) | (volume ? 0x40 : 0) |
                                                  (command ? 0x80 : 0)));
            // Note and instrument share a flag, so both are written even if one holds its empty
            // value.
            if (noteOrInstrument) {
                packed.push_back(cell.note);
                packed.push_back(cell.instrument);
            }
            if (volume) packed.push_back(cell.volume);
            if (command) {
                packed.push_back(cell.command);
                packed.push_back(cell.info);
            }
        }
        packed.push_back(0);                           // end of row
    }
    // A pattern without cells is 2 + 64 = 66 bytes. The largest is 2 + 64 * (4 * 6 + 1) = 1602,
    // well within the 16-bit word.
    packed[0] = static_cast<uint8_t>(packed.size() & 0xFFu);   // the length counts its own word
    packed[1] = static_cast<uint8_t>(packed.size() >> 8);
    return packed;
}

uint32_t S3mLastSampleOffset(const S3mSong& song) { return PlanLayout(song).sampleAt.back(); }

std::vector<uint8_t> WriteS3m(const S3mSong& song) {
    const Layout layout = PlanLayout(song);
    // The zero fill matters: empty slots, text padding, unset header fields and the gaps before
    // patterns are never written afterwards.
    std::vector<uint8_t> file(layout.fileSize, 0);
    WriteHeader(file, song, layout);
    for (int slot = 0; slot < song.instrumentSlots; ++slot) {
        const size_t index = static_cast<size_t>(slot);
        const bool holdsSample = index < song.samples.size();
        // Samples fill the first slots in order; later slots get a null sample and stay zero.
        WriteInstrument(file, layout.instrumentsAt + InstrumentHeaderBytes * static_cast<uint32_t>(slot),
                        holdsSample ? &song.samples[index] : nullptr, holdsSample ? layout.sampleAt[index] : 0);
    }
    for (size_t p = 0; p < layout.packedPatterns.size(); ++p) {
        const std::vector<uint8_t>& packed = layout.packedPatterns[p];
        std::copy(packed.begin(), packed.end(), file.begin() + layout.patternAt[p]);
    }
    for (size_t s = 0; s < song.samples.size(); ++s) {
        const std::vector<uint8_t>& data = song.samples[s].data;
        std::copy(data.begin(), data.end(), file.begin() + layout.sampleAt[s]);
        // The gap up to the next paragraph is silence rather than zero bytes.
        const uint32_t end = layout.sampleAt[s] + static_cast<uint32_t>(data.size());
        // The last sample has no gap, so the loop does nothing for it. A 100-byte sample at 4096
        // ends at 4196 and gets 12 bytes of 128 up to 4208.
        const uint32_t next = s + 1 < song.samples.size() ? layout.sampleAt[s + 1] : end;
        for (uint32_t at = end; at < next; ++at) file[at] = 128;
    }
    return file;
}
