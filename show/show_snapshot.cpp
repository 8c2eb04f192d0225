// Keeping and restoring the show's state at a timeline step's start. The globals
// are those ResetProgramState (show/startup.cpp) puts back at program start.
#include "show/show_snapshot.h"

#include <cstring>

#include "effects/font_text.h"
#include "effects/zoom.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// SourceBuffer and BackBuffer are pointers, so sizeof cannot give their length as it does for the
// arrays copied below.
constexpr size_t WorkBufferSize = 65536;
// Bytes per channel, the same 11 that ShowMain multiplies by the channel count when it obtains the
// records: 4 channels take 44 bytes.
constexpr size_t ChannelRecordSize = 11;

}  // namespace

// Copies contents and never the handles or record pointers, which belong to the running process.
// The copies take their size from the globals, so each array in ShowSnapshot must be at least as
// large as its global.
void TakeShowSnapshot(ShowSnapshot* s) {
    std::memcpy(s->screen, Screen, sizeof Screen);
    std::memcpy(s->dacTable, DacTable, sizeof DacTable);
    s->maxScanLine = MaxScanLineValue;
    s->dacCursors = DacCursorsNow();
    s->workBuffers = SourceBuffer != nullptr && BackBuffer != nullptr;
    if (s->workBuffers) {
        s->sourceBuffer.assign(SourceBuffer, SourceBuffer + WorkBufferSize);
        s->backBuffer.assign(BackBuffer, BackBuffer + WorkBufferSize);
    } else {
        // Emptied so that a snapshot object used again carries no buffers from an earlier take.
        s->sourceBuffer.clear();
        s->backBuffer.clear();
    }
    std::memcpy(s->picturePalette, PicturePalette, sizeof PicturePalette);
    std::memcpy(s->workPalette, WorkPalette, sizeof WorkPalette);
    std::memcpy(s->sinTable, SinTable, sizeof SinTable);
    std::memcpy(s->cosTable, CosTable, sizeof CosTable);
    std::memcpy(s->fontStrip, FontStrip, sizeof FontStrip);
    std::memcpy(s->zoomTable, ZoomTable, sizeof ZoomTable);
    s->errorCode = ErrorCode;
    s->loopI = LoopI;
    s->loopJ = LoopJ;
    s->loopK = LoopK;
    s->loopL = LoopL;
    s->loopM = LoopM;
    s->textLine = TextLine;
    s->startup = StartupProgressNow();
    // When this is false the count, position, row and pattern are left unset, and
    // RestoreShowSnapshot must not read them.
    s->positionRecord = PlayerInfo != nullptr;
    s->channelRecords.clear();
    if (PlayerInfo) {
        s->channelCount = PlayerInfo->channelCount;
        s->position = PlayerInfo->position;
        s->row = PlayerInfo->row;
        s->pattern = PlayerInfo->pattern;
        if (PlayerInfo->channelRecords)
            s->channelRecords.assign(PlayerInfo->channelRecords,
                                     PlayerInfo->channelRecords + PlayerInfo->channelCount * ChannelRecordSize);
    }
}

void RestoreShowSnapshot(const ShowSnapshot& s) {
    std::memcpy(Screen, s.screen, sizeof Screen);
    std::memcpy(DacTable, s.dacTable, sizeof DacTable);
    MaxScanLineValue = s.maxScanLine;
    DacRestoreCursors(s.dacCursors);
    if (s.workBuffers) {
        // Must come before the copies: ResetProgramState leaves both pointers null, and obtaining
        // the buffers clears their storage, which would wipe bytes already put back.
        ObtainWorkBuffers();
        std::memcpy(SourceBuffer, s.sourceBuffer.data(), WorkBufferSize);
        std::memcpy(BackBuffer, s.backBuffer.data(), WorkBufferSize);
    }
    std::memcpy(PicturePalette, s.picturePalette, sizeof PicturePalette);
    std::memcpy(WorkPalette, s.workPalette, sizeof WorkPalette);
    std::memcpy(SinTable, s.sinTable, sizeof SinTable);
    std::memcpy(CosTable, s.cosTable, sizeof CosTable);
    std::memcpy(FontStrip, s.fontStrip, sizeof FontStrip);
    std::memcpy(ZoomTable, s.zoomTable, sizeof ZoomTable);
    ErrorCode = s.errorCode;
    LoopI = s.loopI;
    LoopJ = s.loopJ;
    LoopK = s.loopK;
    LoopL = s.loopL;
    LoopM = s.loopM;
    TextLine = s.textLine;
    // Brings back the slogan seed too, so the resumed run closes with the slogan of the run that
    // was kept, not one drawn from its own start time.
    RestoreStartupProgress(s.startup);
    if (s.positionRecord && PlayerInfo) {
        PlayerInfo->position = s.position;
        PlayerInfo->row = s.row;
        PlayerInfo->pattern = s.pattern;
        // The current records were sized for this run's channel count; copying a snapshot with
        // more channels would write past their end, so a differing count leaves them untouched.
        if (PlayerInfo->channelRecords && PlayerInfo->channelCount == s.channelCount)
            std::memcpy(PlayerInfo->channelRecords, s.channelRecords.data(), s.channelRecords.size());
    }
}
