// Start-up, the Escape abort, the normal shut-down and the quit from outside:
// every way the show ends, each releasing the music before the picture.
#include "show/startup.h"

#include <cstring>

#include "assets/assets.h"
#include "assets/module_file.h"
#include "effects/font_text.h"
#include "effects/zoom.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/time_of_day.h"
#include "state/globals.h"
#include "state/layout.h"
#include "show/slogans.h"
#include "show/timeline.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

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

// Every global the show keeps, back to its value at program start, so that a run
// in a process that has run the show before (the headless platform runs it again
// and again) starts exactly like a fresh process. Run state lives here, in
// state/globals.cpp, video/display.cpp, video/frame.cpp, video/palette.cpp,
// video/sine_tables.cpp, effects/font_text.cpp and effects/zoom.cpp (and the
// module file's record in assets/module_file.cpp, which WriteModuleFile renews).
// show/show_snapshot.cpp keeps and restores the same globals at a scene's start.
void ResetProgramState() {
    GraphicsOn = PlayerStarted = QuitRunning = false;
    SloganSeed = 0;
    ModuleHandle = nullptr;
    PlayerOps = nullptr;
    PlayerInfo = nullptr;
    ErrorCode = 0;
    LoopI = LoopJ = LoopK = LoopL = LoopM = 0;
    TextLine = TextVariable{};

    std::memset(Screen, 0, sizeof Screen);
    std::memset(DacTable, 0, sizeof DacTable);
    MaxScanLineValue = 1;
    DacSetWriteIndex(0);
    DacSetReadIndex(0);
    SourceBuffer = BackBuffer = nullptr;  // ObtainWorkBuffers clears their storage
    std::memcpy(PicturePalette, PicturePaletteInitial, sizeof PicturePalette);
    std::memset(WorkPalette, 0, sizeof WorkPalette);
    std::memset(SinTable, 0, sizeof SinTable);
    std::memset(CosTable, 0, sizeof CosTable);

    std::memset(FontStrip, 0, sizeof FontStrip);
    std::memset(ZoomTable, 0, sizeof ZoomTable);  // entry 0 is never written by the show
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

    if (TimelineResume)                                  // 12
        RunTimelineFrom(TimelineResume());
    else
        RunTimeline();

    ReleaseMusic();
    SetTextMode();
    GraphicsOn = false;
    WriteSlogan(SloganIndexForSeed(SloganSeed));
    PlatformExit(0);
}

void CheckEscape() {
    if (PlatformLatestScanCode() != EscapePressCode) return;
    QuitRunning = true;
    ReleaseMusic();
    SetTextMode();
    GraphicsOn = false;
    PlatformExit(0);
}

StartupProgress StartupProgressNow() { return {GraphicsOn, PlayerStarted, QuitRunning, SloganSeed}; }

void RestoreStartupProgress(const StartupProgress& progress) {
    GraphicsOn = progress.graphicsOn;
    PlayerStarted = progress.playerStarted;
    QuitRunning = progress.quitRunning;
    SloganSeed = progress.sloganSeed;
}

// The scrub does nothing once the file is gone or when the show never created it.
void ShowExitCleanup() { ScrubTempFile(); }

void QuitShow(int status) {
    if (QuitRunning) PlatformExit(status);  // already ending: just finish
    QuitRunning = true;
    ReleasePlayerHoldings();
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
