// The fuzz run's mutations of the assets.
#include "tests/fuzz/mutations.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "tests/fuzz/png_chunks.h"
#include "tools/asset_rules.h"

using Bytes = std::vector<uint8_t>;

// One of seven kinds of damage is drawn, and nothing is repaired afterwards, so a changed PNG
// keeps its old chunk CRCs. Judge relies on this when it counts any accepted PNG of this kind as a
// fault. A draw may leave the bytes as they were, for example by zeroing zeros; MakeInput then
// draws again.
void MutateBytes(Bytes& b, Random& r) {
    const size_t how = r.Below(7);
    switch (how) {
        case 0:  // a few bytes changed
            for (size_t n = r.Between(1, 4); n > 0 && !b.empty(); --n) {
                const size_t at = r.Below(b.size());
                b[at] = r.OtherByte(b[at]);
            }
            break;
        case 1:    // bytes inserted
        case 2: {  // bytes appended
            // The extra one in the range lets an insertion also land at the very end.
            const size_t at = how == 1 ? r.Below(b.size() + 1) : b.size();
            Bytes extra(r.Between(1, 16));
            for (uint8_t& x : extra) x = r.Byte();
            b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
            break;
        }
        case 3: {  // bytes deleted
            if (b.empty()) break;
            const size_t at = r.Below(b.size());
            // Clipped to the bytes left: in a file of 100 bytes, a cut of 16 at 95 removes 5.
            const size_t n = std::min(r.Between(1, 16), b.size() - at);
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            break;
        }
        case 4:  // cut short
            b.resize(r.Below(b.size()));
            break;
        case 5: {  // a span repeated elsewhere
            if (b.empty()) break;
            // The span is copied out first, because inserting into the vector can move the bytes
            // it would be read from.
            const size_t from = r.Below(b.size());
            const Bytes span(b.begin() + static_cast<long>(from),
                             b.begin() + static_cast<long>(std::min(b.size(), from + r.Between(1, 64))));
            b.insert(b.begin() + static_cast<long>(r.Below(b.size() + 1)), span.begin(), span.end());
            break;
        }
        default: {  // a span zeroed
            if (b.empty()) break;
            const size_t at = r.Below(b.size());
            const size_t n = std::min(r.Between(1, 32), b.size() - at);
            std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n), uint8_t{0});
            break;
        }
    }
}

// Reaches the checks behind the CRC: chunks edited in place get a new CRC, and whole chunks are
// moved with theirs. The chunk offsets describe the file as it came in and go stale at the first
// insertion or removal, so each case makes its copies and picks its position by them beforehand.
void MutatePngStructure(Bytes& b, Random& r) {
    const std::vector<PngChunk> chunks = PngChunks(b);
    const PngChunk* header = FindChunk(chunks, "IHDR");
    const PngChunk* data = FindChunk(chunks, "IDAT");
    // The cases below address IHDR by fixed positions, two four-byte sizes and five single bytes,
    // which holds only for a length of 13. Otherwise the file stays unchanged.
    if (!header || !data || header->length != 13) return;
    const size_t h = header->dataOffset();
    switch (r.Below(6)) {
        case 0: {  // width, height or both
            static const uint32_t sizes[] = {0, 1, 2, 127, 129, 199, 201, 319, 321, 65535, 65536,
                                             1000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            const size_t which = r.Below(3);
            for (size_t field = h; field < h + 8; field += 4) {
                // A draw of 0 keeps to the width at h, 1 to the height at h + 4, and 2 lets both
                // through, each with its own new size.
                if (which < 2 && field != h + 4 * which) continue;
                uint32_t size = sizes[r.Below(std::size(sizes))];
                // One time in four the size is only slightly off the real one, a mismatch that a
                // plain range check would not catch.
                if (r.Below(4) == 0) size = GetBe32(b, field) + static_cast<uint32_t>(r.Between(1, 3));
                PutBe32(b, field, size);
            }
            FixChunkCrc(b, *header);
            break;
        }
        case 1: {  // bit depth, colour type, compression, filter or interlace method
            static const uint8_t values[] = {0, 1, 2, 3, 4, 6, 8, 16, 255};
            const size_t field = h + 8 + r.Below(5);
            b[field] = r.Below(3) == 0 ? r.Byte() : values[r.Below(std::size(values))];
            FixChunkCrc(b, *header);
            break;
        }
        case 2:  // image data changed
            for (size_t n = r.Between(1, 4); n > 0; --n) {
                const size_t at = data->dataOffset() + r.Below(data->length);
                b[at] = r.OtherByte(b[at]);
            }
            // Only the chunk's CRC is made right; the checksum inside the zlib stream is left, so
            // damaged data can still be caught there.
            FixChunkCrc(b, *data);
            break;
        case 3: {  // a chunk removed
            const PngChunk& c = chunks[r.Below(chunks.size())];
            b.erase(b.begin() + static_cast<long>(c.offset), b.begin() + static_cast<long>(c.end()));
            break;
        }
        case 4: {  // a chunk repeated
            const PngChunk& c = chunks[r.Below(chunks.size())];
            const Bytes copy(b.begin() + static_cast<long>(c.offset), b.begin() + static_cast<long>(c.end()));
            // The copy goes in at the start of some chunk, possibly the first, so it can come
            // before IHDR but not after the last chunk.
            const size_t at = chunks[r.Below(chunks.size())].offset;
            b.insert(b.begin() + static_cast<long>(at), copy.begin(), copy.end());
            break;
        }
        default: {  // a chunk added: text, an unknown ancillary or critical one, or the data split in two
            Bytes added;
            // Skips the first chunk, so nothing is added ahead of it. IHDR and IDAT were both
            // found, so there are at least two chunks to choose from.
            size_t at = chunks[1 + r.Below(chunks.size() - 1)].offset;
            switch (r.Below(4)) {
                case 0: added = MakeChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}); break;
                // In PNG a lower-case first letter marks a chunk that decoders may ignore, an
                // upper-case one a chunk they must understand. This pair tests both.
                case 1: added = MakeChunk("quIl", {1, 2, 3}); break;
                case 2: added = MakeChunk("QUIL", {1, 2, 3}); break;
                default: {
                    // Either part may be empty. Decoders join consecutive IDAT chunks, so 100
                    // bytes split into 30 and 70 still hold the same picture.
                    const size_t split = r.Below(data->length + 1);
                    const auto first = b.begin() + static_cast<long>(data->dataOffset());
                    const Bytes front(first, first + static_cast<long>(split));
                    const Bytes back(first + static_cast<long>(split), first + static_cast<long>(data->length));
                    added = MakeChunk("IDAT", front);
                    const Bytes rest = MakeChunk("IDAT", back);
                    added.insert(added.end(), rest.begin(), rest.end());
                    b.erase(b.begin() + static_cast<long>(data->offset), b.begin() + static_cast<long>(data->end()));
                    // Erasing from this offset onward leaves the offset itself valid, so the two
                    // parts take the old chunk's place.
                    at = data->offset;
                    break;
                }
            }
            b.insert(b.begin() + static_cast<long>(at), added.begin(), added.end());
            break;
        }
    }
}

// Edits the palette as text, so many results stay close to a valid file and some remain valid.
// PaletteOf works out independently what an accepted one must hold.
void MutatePalette(Bytes& b, Random& r) {
    std::vector<size_t> digits, lineStarts = {0};
    for (size_t i = 0; i < b.size(); ++i) {
        if (std::isdigit(b[i])) digits.push_back(i);
        // A newline that ends the file starts no further line, as in PaletteOf. The list always
        // holds 0, so a draw from it has something to pick.
        if (b[i] == '\n' && i + 1 < b.size()) lineStarts.push_back(i + 1);
    }
    auto lineEnd = [&](size_t start) {
        size_t end = start;
        while (end < b.size() && b[end] != '\n') ++end;
        // Takes in the newline, or stops at the end of the file when the last line has none.
        return std::min(end + 1, b.size());
    };
    switch (r.Below(5)) {
        case 0:  // a digit changed
            if (!digits.empty()) {
                const size_t at = digits[r.Below(digits.size())];
                // Adding 1 to 9 modulo 10 cannot give the same digit back: 7 with 5 added becomes
                // 2.
                b[at] = static_cast<uint8_t>('0' + (b[at] - '0' + r.Between(1, 9)) % 10);
            }
            break;
        case 1: {  // a number replaced by another form of a 6-bit value, or by any value
            if (digits.empty()) break;
            // The drawn digit may lie inside a number, so both ends are widened to the whole run
            // of digits. A sign in front is not part of it and stays.
            size_t start = digits[r.Below(digits.size())], end = start;
            while (start > 0 && std::isdigit(b[start - 1])) --start;
            while (end < b.size() && std::isdigit(b[end])) ++end;
            const long value = r.Below(2) ? DacTo8Bit(static_cast<uint8_t>(r.Below(64)))
                                          : static_cast<long>(r.Below(300)) - 20;
            const std::string text = std::to_string(value);
            b.erase(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
            b.insert(b.begin() + static_cast<long>(start), text.begin(), text.end());
            break;
        }
        case 2: {  // a line removed or repeated
            const size_t start = lineStarts[r.Below(lineStarts.size())];
            const size_t end = lineEnd(start);
            // Copied before the edit, since the repeat is inserted into the same vector. Losing or
            // doubling an entry line breaks the count of 256 that PaletteOf demands.
            const Bytes line(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
            if (r.Below(2)) b.erase(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
            else b.insert(b.begin() + static_cast<long>(lineStarts[r.Below(lineStarts.size())]), line.begin(),
                          line.end());
            break;
        }
        case 3: {  // a line added
            // Some lines are skipped by PaletteOf, others are a 257th entry or too short. The odd
            // forms follow ReadInteger: "-0 +4 8" reads as 0, 4, 8, and text after the third
            // number is ignored.
            static const char* lines[] = {"\n", "# a comment\n", "Name: other\n", "Columns: 8\n", "0 0 0\n",
                                          "255 255 255\n", "  4\t8 12 extra\n", "1 2\n", "-0 +4 8\n"};
            const std::string line = lines[r.Below(std::size(lines))];
            b.insert(b.begin() + static_cast<long>(lineStarts[r.Below(lineStarts.size())]), line.begin(),
                     line.end());
            break;
        }
        default: {  // a character typed somewhere
            static const char typed[] = "0123456789 \t\r\n#-+xN:";
            const size_t at = r.Below(b.size() + 1);
            // The subtraction leaves out the string's closing zero byte.
            const uint8_t c = static_cast<uint8_t>(typed[r.Below(sizeof typed - 1)]);
            // At the end of the file there is no character to overwrite, so the new one is always
            // inserted.
            if (r.Below(2) && at < b.size()) b[at] = c;
            else b.insert(b.begin() + static_cast<long>(at), c);
            break;
        }
    }
}
