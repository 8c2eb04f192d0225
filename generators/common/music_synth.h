// Small sound-synthesis helpers for the music generator: a seeded noise
// source, filters, band-limited single cycles and the 8-bit conversion.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using Wave = std::vector<double>;   // samples in -1 .. 1

constexpr double TwoPi = 6.283185307179586;

// White noise from a 32-bit linear congruential generator
// (state = state * 1664525 + 1013904223), so every run gives the same sound.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state_(seed) {}
    double Next();    // uniform in -1 .. 1
private:
    uint32_t state_;
};

// Chamberlin state-variable filter; low, band and high outputs of one step.
class StateVariableFilter {
public:
    void Tune(double cutoffHz, double damping, double sampleRate);
    void Step(double input);
    double low = 0, band = 0, high = 0;
private:
    double f_ = 0.1, q_ = 1.0;
};

// One-pole high-pass: y = a * (y + x - x_previous).
class HighPass {
public:
    HighPass(double cutoffHz, double sampleRate);
    double Step(double input);
private:
    double a_, x_ = 0, y_ = 0;
};

// One cycle of `length` samples: sum over harmonics k = 1.. of
// amplitudes[k-1] * sin(2*pi*k*i/length + phases[k-1]); harmonics at or
// above length/2 are left out.
Wave SingleCycle(int length, const std::vector<double>& amplitudes, const std::vector<double>& phases = {});

// Scales so that the largest magnitude is `peak`.
void Normalize(Wave& wave, double peak);

// Multiplies the last `count` samples by a linear ramp down to 0.
void FadeTail(Wave& wave, size_t count);

// Unsigned 8-bit samples: 128 + round(127 * v), v clamped to -1 .. 1.
std::vector<uint8_t> ToUnsigned8(const Wave& wave);
