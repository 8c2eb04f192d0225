// The show's shared global state.
#include "state/globals.h"

#include <cstring>

#include "state/scene_marks.h"

// Holds the player handles, shared counters and text line that the scenes work on. ReadPlayerInfo
// refills the one record the cue tests compare, then passes the same answer to an observer, if
// set.
ModuleHandleType ModuleHandle = nullptr;
PlayerOperations* PlayerOps = nullptr;
PlayerInfoRecord* PlayerInfo = nullptr;
uint16_t ErrorCode = 0;
uint16_t LoopI = 0, LoopJ = 0, LoopK = 0, LoopL = 0, LoopM = 0;
TextVariable TextLine{};

void SetTextLine(const char* text) {
    const size_t length = std::strlen(text);
    TextLine.length = static_cast<uint8_t>(length > 100 ? 100 : length);
    std::memset(TextLine.cells, 0, sizeof TextLine.cells);
    // Cells are 1-based; the clearing above wipes what a longer previous text left.
    std::memcpy(TextLine.cells + 1, text, TextLine.length);
}

void ReleasePlayerHoldings() {
    if (PlayerInfo) {
        // Freed first, since the only pointer to them shown here sits in the record freed next.
        if (PlayerInfo->channelRecords) PlayerFreeMem(PlayerInfo->channelRecords);
        PlayerFreeMem(PlayerInfo);
        PlayerInfo = nullptr;
    }
    if (ModuleHandle) {
        EndModule(ModuleHandle);
        ModuleHandle = nullptr;
    }
}

void ReadPlayerInfo() {
    PlayerOps->ReadPlayerInfo(PlayerInfo);
    if (QueryObserver) QueryObserver(PlayerInfo->position, PlayerInfo->row);
}

SceneObserverFn SceneObserver = nullptr;
QueryObserverFn QueryObserver = nullptr;
