// Start-up, the Escape abort, the normal shut-down and the quit from outside:
// every way the show ends, each releasing the music before the picture.
#include "show/startup.h"

#include "assets/assets.h"
#include "assets/module_file.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/time_of_day.h"
#include "show/globals.h"
#include "show/slogans.h"
#include "show/timeline.h"
#include "video/display.h"
#include "video/palette.h"

namespace {

// How far start-up has come, so that a quit from outside releases exactly what
// exists at that moment.
bool GraphicsOn = false;
bool PlayerStarted = false;
bool QuitRunning = false;

uint32_t SloganSeed = 0;

// Stores a player memory result in ErrorCode; a failure takes the error end.
void CheckPlayerResult(uint16_t code) {
    ErrorCode = code;
    if (ErrorCode != 0) PlayerFail(PlayerErrorText[ErrorCode < 32 ? ErrorCode : 1]);
}

// The releases shared by the Escape abort and the normal end, in their order.
void ReleaseMusic() {
    CheckPlayerResult(PlayerFreeMem(PlayerInfo->channelRecords));
    CheckPlayerResult(PlayerFreeMem(PlayerInfo));
    PlayerInfo = nullptr;
    EndModule(ModuleHandle);
    ModuleHandle = nullptr;
    ShutPlayer();
    PlayerStarted = false;
}

// State a run starts from: the embedded picture palette, nothing obtained yet.
void ResetProgramState() {
    for (int i = 0; i < 768; ++i) PicturePalette[i] = PicturePaletteInitial[i];
    GraphicsOn = PlayerStarted = QuitRunning = false;
    ModuleHandle = nullptr;
    PlayerOps = nullptr;
    PlayerInfo = nullptr;
    ErrorCode = 0;
}

}  // namespace

void ShowMain() {
    ResetProgramState();
    SetGraphicsMode();                                   // 1
    GraphicsOn = true;
    SloganSeed = PlatformTimeOfDay();                    // 2
    WriteModuleFile();                                   // 3
    PreparePlayer();                                     // 4
    StartPlayer();
    PlayerStarted = true;
    if (TempModuleFault() != 0) {                        // 5: no copy to load
        PlatformWarn(TempModuleFaultDetail());
        PlayerFail(PlayerErrorText[TempModuleFault()]);
    }
    StartModuleFile(TempModuleLoadName(), 0, &ModuleHandle);
    ScrubTempFile();                                     // 6
    PlayerOps = ModulePlayerOps(ModuleHandle);           // 7
    void* block = nullptr;
    CheckPlayerResult(PlayerGetMem(20, &block));         // 8
    PlayerInfo = static_cast<PlayerInfoRecord*>(block);
    PlayerInfo->channelRecords = nullptr;
    const uint16_t channels = ModuleChannelCount(ModuleHandle);
    block = nullptr;
    CheckPlayerResult(PlayerGetMem(channels * 11u, &block));  // 9
    PlayerInfo->channelRecords = static_cast<uint8_t*>(block);
    PlayerInfo->channelCount = channels;                 // 10
    do ReadPlayerInfo();                                 // 11
    while (PlayerInfo->position != 0);

    RunTimeline();                                       // 12

    ReleaseMusic();
    SetTextMode();
    GraphicsOn = false;
    WriteSlogan(SloganIndexForSeed(SloganSeed));
    PlatformExit(0);
}

void CheckEscape() {
    if (PlatformLatestScanCode() != 1) return;
    QuitRunning = true;
    ReleaseMusic();
    SetTextMode();
    GraphicsOn = false;
    PlatformExit(0);
}

// The scrub does nothing once the file is gone or when the show never created it.
void ShowExitCleanup() { ScrubTempFile(); }

void QuitShow(int status) {
    if (QuitRunning) PlatformExit(status);  // already ending: just finish
    QuitRunning = true;
    if (PlayerInfo) {
        if (PlayerInfo->channelRecords) PlayerFreeMem(PlayerInfo->channelRecords);
        PlayerFreeMem(PlayerInfo);
        PlayerInfo = nullptr;
    }
    if (ModuleHandle) {
        EndModule(ModuleHandle);
        ModuleHandle = nullptr;
    }
    if (PlayerStarted) {
        ShutPlayer();
        PlayerStarted = false;
    }
    if (GraphicsOn) {
        SetTextMode();
        GraphicsOn = false;
    }
    PlatformExit(status);  // removes the module copy too, if start-up had not scrubbed it yet
}
