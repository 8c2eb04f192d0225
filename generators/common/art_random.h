// The generators' own random numbers: a fixed-seed xorshift32, so every run of
// a generator gives the same pictures.
#pragma once
#include <cstdint>

class ArtRandom {
public:
    explicit ArtRandom(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    // xorshift32: x ^= x << 13; x ^= x >> 17; x ^= x << 5.
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1): the top 24 bits of Next() / 2^24.
    double Uniform() { return (Next() >> 8) / 16777216.0; }
    // Uniform in [lo, hi).
    double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint32_t state_;
};
