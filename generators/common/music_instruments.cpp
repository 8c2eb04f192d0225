// Synthesis of the song's instruments: drums from swept sines and filtered
// noise, tonal samples from band-limited cycles whose loops join seamlessly.
#include "generators/common/music_instruments.h"

#include <cmath>
#include <stdexcept>

#include "generators/common/music_synth.h"

namespace {

// ---- shared pieces ---------------------------------------------------------

S3mSample MakeSample(const char* fileName, const char* title, const Wave& wave, uint32_t c2Speed) {
    S3mSample sample;
    sample.fileName = fileName;
    sample.title = title;
    sample.data = ToUnsigned8(wave);
    sample.c2Speed = c2Speed;
    return sample;
}

// The whole sample repeats from `loopBegin` to its end.
S3mSample MakeLooped(const char* fileName, const char* title, const Wave& wave, uint32_t c2Speed, size_t loopBegin) {
    S3mSample sample = MakeSample(fileName, title, wave, c2Speed);
    sample.looped = true;
    sample.loopBegin = static_cast<uint32_t>(loopBegin);
    sample.loopEnd = static_cast<uint32_t>(wave.size());
    return sample;
}

size_t SamplesFor(double seconds, double rate) { return static_cast<size_t>(std::lround(seconds * rate)); }

// The 808-style metal: six square waves at fixed, unrelated pitches.
double Metal(double t) {
    static const double Pitch[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double sum = 0;
    for (double f : Pitch) sum += std::sin(TwoPi * 1.7 * f * t) >= 0 ? 1.0 : -1.0;
    return sum / 6.0;
}

// A kick drum: a sine swept from 168 Hz down to 48 Hz with a short click.
Wave KickWave(double rate, size_t length, uint32_t seed) {
    NoiseSource noise(seed);
    Wave wave(length);
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += TwoPi * (48.0 + 120.0 * std::exp(-t / 0.035)) / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.10);
        const double click = 0.35 * noise.Next() * std::exp(-t / 0.002);
        wave[i] = std::tanh(1.8 * (body + click));
    }
    return wave;
}

// ---- drums -----------------------------------------------------------------

S3mSample SynthesizeKick() {
    const double rate = 12000;
    Wave wave = KickWave(rate, SamplesFor(0.24, rate), 11);
    FadeTail(wave, 240);
    Normalize(wave, 0.99);
    return MakeSample("KICK.RAW", "kick drum", wave, 12000);
}

S3mSample SynthesizeSnare() {
    const double rate = 16000;
    NoiseSource noise(23);
    HighPass highPass(1500, rate);
    Wave wave(SamplesFor(0.2, rate));
    double phase = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += TwoPi * (180.0 + 60.0 * std::exp(-t / 0.01)) / rate;
        const double tone = 0.55 * std::sin(phase) * std::exp(-t / 0.045);
        const double rattle = 0.9 * highPass.Step(noise.Next()) * std::exp(-t / 0.055);
        wave[i] = std::tanh(1.3 * (tone + rattle));
    }
    FadeTail(wave, 320);
    Normalize(wave, 0.99);
    return MakeSample("SNARE.RAW", "snare drum", wave, 16000);
}

Wave HatWave(double rate, double seconds, double decay, uint32_t seed) {
    NoiseSource noise(seed);
    StateVariableFilter filter;
    filter.Tune(7000, 0.7, rate);
    Wave wave(SamplesFor(seconds, rate));
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        filter.Step(0.6 * Metal(t) + 0.5 * noise.Next());
        wave[i] = filter.high * std::exp(-t / decay);
    }
    FadeTail(wave, wave.size() / 8);
    Normalize(wave, 0.99);
    return wave;
}

S3mSample SynthesizeClosedHat() {
    return MakeSample("CHAT.RAW", "closed hi-hat", HatWave(22050, 0.05, 0.011, 31), 22050);
}

S3mSample SynthesizeOpenHat() {
    return MakeSample("OHAT.RAW", "open hi-hat", HatWave(22050, 0.13, 0.05, 37), 22050);
}

S3mSample SynthesizeClap() {
    const double rate = 16000;
    NoiseSource noise(41);
    StateVariableFilter filter;
    filter.Tune(1100, 0.6, rate);
    Wave wave(SamplesFor(0.15, rate));
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double envelope = 0;
        for (double burst : {0.0, 0.008, 0.016})
            if (t >= burst) envelope = std::max(envelope, std::exp(-(t - burst) / 0.003));
        if (t >= 0.024) envelope = std::max(envelope, 0.8 * std::exp(-(t - 0.024) / 0.045));
        filter.Step(noise.Next());
        wave[i] = filter.band * envelope;
    }
    FadeTail(wave, 240);
    Normalize(wave, 0.99);
    return MakeSample("CLAP.RAW", "hand clap", wave, 16000);
}

S3mSample SynthesizeTom() {
    const double rate = 11025;
    NoiseSource noise(43);
    Wave wave(SamplesFor(0.26, rate));
    double phase = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += TwoPi * 100.0 * (1.0 + 0.5 * std::exp(-t / 0.04)) / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.1);
        wave[i] = std::tanh(1.5 * (body + 0.3 * noise.Next() * std::exp(-t / 0.004)));
    }
    FadeTail(wave, 300);
    Normalize(wave, 0.99);
    return MakeSample("TOM.RAW", "tom", wave, 11025);
}

// ---- tonal samples -----------------------------------------------------------

// C2 speed at which `period` samples make one cycle of `pitchHz`.
uint32_t SpeedFor(double pitchHz, double period) { return static_cast<uint32_t>(std::lround(pitchHz * period)); }

constexpr double C2Hz = 65.40639, C3Hz = 130.81278, C4Hz = 261.62557, C5Hz = 523.25113;

// A saw bass through a resonant low-pass that closes from 2400 Hz to 600 Hz;
// the loop is one cycle once the filter has settled.
S3mSample SynthesizeBass() {
    const int period = 128, cycles = 13;
    const double rate = static_cast<double>(SpeedFor(C2Hz, period));
    std::vector<double> saw;
    for (int k = 1; k < period / 2; ++k) saw.push_back(1.0 / k);
    const Wave cycle = SingleCycle(period, saw);
    StateVariableFilter filter;
    Wave wave;
    for (int i = 0; i < period * cycles; ++i) {
        const double t = i / rate;
        filter.Tune(600.0 + 1800.0 * std::exp(-t / 0.04), 0.5, rate);
        filter.Step(0.5 * cycle[static_cast<size_t>(i % period)]);
        wave.push_back(filter.low);
    }
    Normalize(wave, 0.99);
    return MakeLooped("BASS.RAW", "resonant saw bass", wave, SpeedFor(C2Hz, period),
                      static_cast<size_t>(period * (cycles - 1)));
}

S3mSample SynthesizeSubBass() {
    Wave wave = SingleCycle(128, {1.0, 0.25, 0.08});
    Normalize(wave, 0.99);
    return MakeLooped("SUB.RAW", "sub bass", wave, SpeedFor(C2Hz, 128), 0);
}

// Voices of a chord as whole numbers of cycles in one loop, so the loop joins
// without a seam: soft saws with their upper harmonics rolled off.
Wave ChordLoop(int length, const std::vector<int>& voiceCycles, const std::vector<double>& voiceLevels,
               double rate, uint32_t seed) {
    NoiseSource phases(seed);
    Wave wave(static_cast<size_t>(length), 0.0);
    for (size_t v = 0; v < voiceCycles.size(); ++v) {
        const double pitch = voiceCycles[v] * rate / length;
        for (int k = 1; k * voiceCycles[v] * 2 < length && k * pitch < 4000; ++k) {
            const double amplitude = voiceLevels[v] / k * std::exp(-k * pitch / 1800.0);
            const double phase = TwoPi * phases.Next();
            for (int i = 0; i < length; ++i)
                wave[static_cast<size_t>(i)] +=
                    amplitude * std::sin(TwoPi * k * voiceCycles[v] * static_cast<double>(i) / length + phase);
        }
    }
    Normalize(wave, 0.99);
    return wave;
}

// Just intonation: minor 10:12:15:20, major 4:5:6:8, root C3 in both. Each
// loop is the chord's shortest whole period (640 samples hold 10 cycles of the
// minor chord's root, 256 samples 4 of the major's), which leaves room in the
// module for the choir's long sample.
S3mSample SynthesizeMinorChord() {
    const uint32_t speed = SpeedFor(C3Hz, 64);
    return MakeLooped("MINOR.RAW", "minor chord (root C3)",
                      ChordLoop(640, {10, 12, 15, 20}, {1.0, 0.8, 0.8, 0.5}, speed, 53), speed, 0);
}

S3mSample SynthesizeMajorChord() {
    const uint32_t speed = SpeedFor(C3Hz, 64);
    return MakeLooped("MAJOR.RAW", "major chord (root C3)",
                      ChordLoop(256, {4, 5, 6, 8}, {1.0, 0.8, 0.8, 0.5}, speed, 59), speed, 0);
}

// A hollow saw (saw plus odd harmonics) whose brightness falls over the first
// ten cycles; the loop is the last cycle.
S3mSample SynthesizeLead() {
    const int period = 64, cycles = 10;
    Wave wave;
    for (int n = 0; n < cycles; ++n) {
        const double brightness = 1.0 + 2.0 * std::exp(-n / 3.0);
        std::vector<double> amplitudes;
        for (int k = 1; k < period / 2; ++k)
            amplitudes.push_back((0.6 / k + (k % 2 == 1 ? 0.5 / k : 0.0)) * std::exp(-k / (5.0 * brightness)));
        const Wave cycle = SingleCycle(period, amplitudes);
        wave.insert(wave.end(), cycle.begin(), cycle.end());
    }
    Normalize(wave, 0.99);
    return MakeLooped("LEAD.RAW", "lead", wave, SpeedFor(C4Hz, period), static_cast<size_t>(period * (cycles - 1)));
}

// A 25% pulse: harmonic k has amplitude sin(pi*k/4)/k.
S3mSample SynthesizeSquare() {
    const int period = 64;
    std::vector<double> amplitudes, phases;
    for (int k = 1; k < period / 2; ++k) {
        amplitudes.push_back(std::sin(0.25 * 0.5 * TwoPi * k) / k);
        phases.push_back(0.25 * TwoPi - 0.25 * 0.5 * TwoPi * k);
    }
    Wave wave = SingleCycle(period, amplitudes, phases);
    Normalize(wave, 0.99);
    return MakeLooped("SQUARE.RAW", "pulse for arpeggios", wave, SpeedFor(C4Hz, period), 0);
}

// Two-operator FM at ratio 2 with a falling index, plus a clanging partial at
// 2.756 times the pitch that dies first.
S3mSample SynthesizeBell() {
    const double rate = static_cast<double>(SpeedFor(C5Hz, 24));
    Wave wave(SamplesFor(0.3, rate));
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double carrier = TwoPi * C5Hz * t;
        const double index = 0.5 + 2.0 * std::exp(-t / 0.05);
        const double tone = std::sin(carrier + index * std::sin(2.0 * carrier)) * std::exp(-t / 0.09);
        const double clang = 0.3 * std::sin(2.756 * carrier) * std::exp(-t / 0.03);
        const double attack = std::min(1.0, t / 0.001);
        wave[i] = attack * (tone + clang);
    }
    FadeTail(wave, wave.size() / 4);
    Normalize(wave, 0.99);
    return MakeSample("BELL.RAW", "fm bell (root C5)", wave, SpeedFor(C5Hz, 24));
}

// A plucked string: harmonics of a string plucked near its end, the higher
// ones dying faster.
S3mSample SynthesizePluck() {
    const int period = 48;
    const double rate = static_cast<double>(SpeedFor(C4Hz, period));
    Wave wave(SamplesFor(0.22, rate));
    for (int k = 1; k < period / 2; ++k) {
        const double amplitude = std::fabs(std::sin(0.5 * TwoPi * 0.18 * k)) / std::pow(k, 1.2);
        const double decay = 0.09 / (1.0 + 0.35 * (k - 1));
        for (size_t i = 0; i < wave.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            wave[i] += amplitude * std::exp(-t / decay) * std::sin(TwoPi * k * static_cast<double>(i) / period);
        }
    }
    FadeTail(wave, wave.size() / 4);
    Normalize(wave, 0.99);
    return MakeSample("PLUCK.RAW", "plucked string", wave, SpeedFor(C4Hz, period));
}

// A sung vowel that opens at every note: 40 cycles of C4 that glide from a dark
// "oh" to an open "aah" (about a sixth of a second at the notes the choir sings),
// then a loop of 24 cycles that holds the "aah" with a faint breath in its
// formants, so every new note is heard as a vowel change and a held chord does
// not buzz. The harmonics are weighted by four formants; the root is near the
// notes sung, so the formants stay where a voice has them, and the spectrum
// falls away steeply above the third formant.
S3mSample SynthesizeChoir() {
    struct Formant { double centre, width, gain, glide; };
    static const Formant Vowel[4] = {
        {760, 110, 1.0, -0.30}, {1180, 140, 0.55, -0.34}, {2600, 220, 0.20, -0.10}, {3300, 280, 0.08, 0.0}};
    const int period = 64, onsetCycles = 40, loopCycles = 24, harmonics = period / 2 - 1;
    NoiseSource phaseSource(61);
    std::vector<double> phases;
    for (int k = 1; k <= harmonics; ++k) phases.push_back(TwoPi * phaseSource.Next());
    const size_t onset = static_cast<size_t>(period * onsetCycles), loop = static_cast<size_t>(period * loopCycles);
    Wave wave(onset + loop);
    for (size_t i = 0; i < wave.size(); ++i) {
        // How dark the vowel is: 1 ("oh") at the note's start, easing to 0 ("aah")
        // by the loop, then a breath of 0..0.08 over each pass of the loop.
        double dark;
        if (i < onset) {
            const double t = static_cast<double>(i) / static_cast<double>(onset);
            dark = 0.5 + 0.5 * std::cos(3.141592653589793 * t);
        } else {
            const double along = static_cast<double>(i - onset) / static_cast<double>(loop);
            dark = 0.04 - 0.04 * std::cos(TwoPi * along);
        }
        double v = 0;
        for (int k = 1; k <= harmonics; ++k) {
            const double f = k * C4Hz;
            double gain = 0.012 * std::exp(-f / 1500.0);   // a little breath between the formants
            for (const Formant& formant : Vowel) {
                const double centre = formant.centre * (1.0 + formant.glide * dark);
                gain += formant.gain / (1.0 + std::pow((f - centre) / formant.width, 2.0));
            }
            gain *= std::exp(-std::pow(f / 3800.0, 4.0));
            v += gain / std::sqrt(static_cast<double>(k)) *
                 std::sin(TwoPi * k * static_cast<double>(i) / period + phases[static_cast<size_t>(k - 1)]);
        }
        wave[i] = v;
    }
    Normalize(wave, 0.99);
    return MakeLooped("CHOIR.RAW", "choir oh-aah (root C4)", wave, SpeedFor(C4Hz, period), onset);
}

S3mSample SynthesizeNoise() {
    NoiseSource noise(67);
    StateVariableFilter filter;
    filter.Tune(6000, 1.0, 16726);
    Wave wave(2048);
    for (double& v : wave) {
        filter.Step(noise.Next());
        v = filter.low;
    }
    Normalize(wave, 0.99);
    return MakeLooped("NOISE.RAW", "noise for sweeps", wave, 16726, 0);
}

}  // namespace

int InstrumentRootPitch(uint8_t instrument) {
    switch (instrument) {
        case Bass: case SubBass: return 36;           // C2
        case MinorChord: case MajorChord: return 48;  // C3
        case Bell: return 72;                          // C5
        default: return 60;                            // C4, and the drums at their own speed
    }
}

std::vector<S3mSample> SynthesizeInstruments() {
    return {SynthesizeKick(),       SynthesizeSnare(),      SynthesizeClosedHat(), SynthesizeOpenHat(),
            SynthesizeClap(),       SynthesizeTom(),        SynthesizeBass(),      SynthesizeSubBass(),
            SynthesizeMinorChord(), SynthesizeMajorChord(), SynthesizeLead(),      SynthesizeSquare(),
            SynthesizeBell(),       SynthesizePluck(),      SynthesizeChoir(),     SynthesizeNoise()};
}

S3mSample SynthesizeCrashKick(uint32_t length) {
    if (length < 2000) throw std::runtime_error("too little room left for the crash");
    const double rate = 16000;
    NoiseSource noise(71);
    StateVariableFilter filter;
    filter.Tune(4000, 0.8, rate);
    const Wave kick = KickWave(rate, SamplesFor(0.24, rate), 73);
    const double decay = length / rate / 3.5;
    Wave wave(length);
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        filter.Step(0.5 * Metal(1.37 * t) + 0.3 * Metal(2.11 * t) + 0.6 * noise.Next());
        const double crash = filter.high * std::exp(-t / decay) * std::min(1.0, t / 0.002);
        wave[i] = std::tanh(0.8 * crash + (i < kick.size() ? 0.8 * kick[i] : 0.0));
    }
    FadeTail(wave, wave.size() / 10);
    Normalize(wave, 0.99);
    return MakeSample("CRASH.RAW", "crash over a kick", wave, 16000);
}
