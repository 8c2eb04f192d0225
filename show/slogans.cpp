// The closing slogans, held as code page 437 bytes ("\x84" is a-umlaut, "\xF0" the
// triple bar).
#include "show/slogans.h"

#include <cstring>
#include <random>

#include "platform/console.h"

const ExitSlogan ExitSlogans[10] = {
    {"...so the cow is now planted...", nullptr},
    {"Quillmoor - ja data virtaa", nullptr},
    {"What's a deadline?!", nullptr},
    {"\"Oh no! Not another slogan!\"", nullptr},
    {"Quillmoor - \"kuka meihin oikein liitt\x84\x84 membereit\x84?!\"", nullptr},
    {"Fatal error occured while initializing DMA-mask interrupt handlers", "...not"},
    {"Quillmoor - \"ja kohta sinussakin asuu pieni lehm\x84...\"", nullptr},
    {"Quillmoor - \"Voi ei! Onko siin\x84 liivatetta?!\"", nullptr},
    {"qUill\xF0Oor - when Quillmoor got a name", nullptr},
    {"Quillmoor - \"Amontilladoa parhaille yst\x84villemme!\"", nullptr},
};

static void WriteLine(const char* text) {
    PlatformConsoleLine(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void WriteSlogan(uint16_t index) {
    WriteLine(ExitSlogans[index].first);
    if (ExitSlogans[index].second) WriteLine(ExitSlogans[index].second);
}

// The engine's output is the same in every C++ library, a distribution's is not:
// draws at or above the largest multiple of 10 below 2^32 are drawn again, so the
// remainder is even and a seed picks the same slogan on every platform.
uint16_t SloganIndexForSeed(uint32_t seed) {
    std::mt19937 random(seed);
    constexpr uint32_t Limit = 4294967290u;  // 10 * 429496729
    uint32_t draw = random();
    while (draw >= Limit) draw = random();
    return static_cast<uint16_t>(draw % 10);
}
