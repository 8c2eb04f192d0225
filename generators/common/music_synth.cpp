// Sound-synthesis helpers for the music generator.
#include "generators/common/music_synth.h"

#include <algorithm>
#include <cmath>

// Provides the signal pieces the instruments are built from: noise, two filters, summed harmonics,
// level and fade shaping, and the final conversion to bytes. The noise source and filters carry
// state between calls, so their output depends on call order.
double NoiseSource::Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;   // 24 bits to -1 .. 1
}

void StateVariableFilter::Tune(double cutoffHz, double damping, double sampleRate) {
    // The cap at a sixth of the sample rate keeps f_ at or below 2 * sin(pi / 6) = 1, where the
    // feedback stays manageable.
    f_ = 2.0 * std::sin(TwoPi * 0.5 * std::min(cutoffHz, sampleRate / 6.0) / sampleRate);
    q_ = damping;
}

void StateVariableFilter::Step(double input) {
    // Each line uses the value just updated above it, so the order is part of the filter.
    low += f_ * band;
    high = input - low - q_ * band;
    band += f_ * high;
}

HighPass::HighPass(double cutoffHz, double sampleRate) : a_(1.0 / (1.0 + TwoPi * cutoffHz / sampleRate)) {}

double HighPass::Step(double input) {
    y_ = a_ * (y_ + input - x_);
    x_ = input;
    return y_;
}

Wave SingleCycle(int length, const std::vector<double>& amplitudes, const std::vector<double>& phases) {
    Wave cycle(static_cast<size_t>(length), 0.0);
    // Harmonics stay below half the sample rate: a length of 64 admits k up to 31.
    for (size_t k = 1; k <= amplitudes.size() && 2 * static_cast<int>(k) < length; ++k) {
        const double phase = k <= phases.size() ? phases[k - 1] : 0.0;
        for (int i = 0; i < length; ++i)
            cycle[static_cast<size_t>(i)] +=
                amplitudes[k - 1] * std::sin(TwoPi * static_cast<double>(k) * i / length + phase);
    }
    return cycle;
}

void Normalize(Wave& wave, double peak) {
    double largest = 0;
    for (double v : wave) largest = std::max(largest, std::fabs(v));
    // A silent wave is left alone, avoiding a division by zero.
    if (largest > 0)
        for (double& v : wave) v *= peak / largest;
}

void FadeTail(Wave& wave, size_t count) {
    count = std::min(count, wave.size());
    // Counts back from the end, so the last sample becomes exactly 0.
    for (size_t i = 0; i < count; ++i) wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(count);
}

std::vector<uint8_t> ToUnsigned8(const Wave& wave) {
    std::vector<uint8_t> bytes;
    bytes.reserve(wave.size());
    for (double v : wave) {
        const double clamped = std::clamp(v, -1.0, 1.0);
        // Maps -1, 0 and 1 to 1, 128 and 255.
        bytes.push_back(static_cast<uint8_t>(128 + static_cast<int>(std::lround(127.0 * clamped))));
    }
    return bytes;
}
