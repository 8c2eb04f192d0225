// The changes the asset converter's fuzz run makes to a copy of an asset, drawn
// from a generator of its own so that a seed gives the same inputs everywhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// splitmix64: a generator of our own, so a seed gives the same inputs everywhere.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
    size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }
    uint8_t Byte() { return static_cast<uint8_t>(Next()); }
    uint8_t OtherByte(uint8_t not_) { return static_cast<uint8_t>(not_ ^ (1 + Below(255))); }
};

// Changes of the bytes themselves, for any file: bytes changed, inserted,
// appended or deleted, the file cut short, a span repeated or zeroed.
void MutateBytes(std::vector<uint8_t>& b, Random& r);
// Changes a valid PNG writer could have made, with every CRC right: header
// fields, image data, chunks removed, repeated or added, the data split in two.
void MutatePngStructure(std::vector<uint8_t>& b, Random& r);
// Changes of a palette's text that often leave a palette: digits, numbers, lines.
void MutatePalette(std::vector<uint8_t>& b, Random& r);
