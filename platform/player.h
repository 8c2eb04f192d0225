// The music player the show drives: the calls of the DOS sound kit the show was
// written against, in their calling order, each returning a 16-bit error code
// (0 is success, anything else indexes PlayerErrorText). Implemented over
// libopenmpt in music/player_openmpt.cpp (and in the page's worklet,
// music/worklet/); a seam header like the others here: the show sees only this one.
#pragma once
#include <cstdint>

// The position record the show obtains with PlayerGetMem(20) and the player fills.
struct PlayerInfoRecord {
    uint8_t* channelRecords; // channelCount * 11-byte channel status records
    uint16_t channelCount;   // set by the show before the first query
    uint16_t position;       // order position, 0-based
    uint16_t row;            // row 0..63 of the playing pattern
    uint16_t pattern;        // pattern number, never read by the show
};
static_assert(sizeof(PlayerInfoRecord) <= 20, "the position record is a 20-byte block");

// The chosen player's operation table.
struct PlayerOperations {
    // Fills position and row (from one moment: what the listener hears now).
    uint16_t (*ReadPlayerInfo)(PlayerInfoRecord* info);
    // Master volume 0..64; larger values act as 64.
    uint16_t (*SetMusicVolume)(uint8_t volume);
};

struct PlayedModule;                     // opaque
using ModuleHandleType = PlayedModule*;

// Mixing at 44,100 Hz, device found automatically.
uint16_t PreparePlayer();
// Opens the desktop's sound output, else the silent device (always succeeds).
uint16_t StartPlayer();
// Loads a Scream Tracker 3 module from a file and plays it from position 0 at
// master volume 64. Fails through PlayerFail on an unreadable or foreign file.
uint16_t StartModuleFile(const char* fileName, uint16_t extraChannels, ModuleHandleType* module);
uint16_t ModuleChannelCount(ModuleHandleType module);
// The operation table of the player that StartModuleFile chose.
PlayerOperations* ModulePlayerOps(ModuleHandleType module);
uint16_t PlayerGetMem(uint32_t size, void** block);
uint16_t PlayerFreeMem(void* block);
uint16_t EndModule(ModuleHandleType module);
uint16_t ShutPlayer();
// "MIDAS Error: " + message on standard output, ShutPlayer, exit status 1.
[[noreturn]] void PlayerFail(const char* message);

// The 32 messages of the error codes.
extern const char* const PlayerErrorText[32];

// Tests: the free memory PlayerGetMem may hand out (a size that does not fit
// fails with code 2). Default: plenty.
void PlayerSetFreeMemory(uint32_t bytes);
