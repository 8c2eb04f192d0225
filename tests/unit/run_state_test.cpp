// A run in a process that has run the show before starts like a fresh process:
// start-up puts every global the show keeps back to its value at program start.
// Which globals there are is read from the show's own object files, so a new one
// the test does not know fails here until it is spoiled below or named as no run
// state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "effects/font_text.h"
#include "effects/zoom.h"
#include "state/globals.h"
#include "state/layout.h"
#include "tests/show/show_run.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/palette.h"
#include "video/sine_tables.h"

namespace {

// A run that the zoom scene's Escape test ends (the opening scenes read the most
// leftovers: the palette, the zoom table, the buffers), every refresh hashed.
ShowRecord OpeningRun() {
    ShowSetup setup;
    setup.keys = {{"ZoomScene", 30, EscapePressCode}};
    setup.fingerprints = true;
    ShowRecord record = RunRecordedShow(setup);
    EXPECT_EQ(record.result.exitStatus, 0);
    EXPECT_EQ(record.scenes.back().name, "ZoomScene");
    return record;
}

// Every global of the show's run state, filled with values no run leaves.
void SpoilRunState() {
    static PlayerInfoRecord staleInfo{};
    ModuleHandle = nullptr;
    PlayerOps = nullptr;
    PlayerInfo = &staleInfo;
    ErrorCode = 13;
    LoopI = LoopJ = LoopK = LoopL = LoopM = 0xBEEF;
    SetTextLine("SPOILED");
    std::memset(Screen, 0x55, sizeof Screen);
    std::memset(DacTable, 0x2A, sizeof DacTable);
    MaxScanLineValue = 7;
    DacSetWriteIndex(17);
    DacSetReadIndex(33);
    std::memset(SourceBuffer, 0x99, 65536);
    std::memset(BackBuffer, 0x77, 65536);
    std::memset(PicturePalette, 5, sizeof PicturePalette);
    std::memset(WorkPalette, 63, sizeof WorkPalette);
    for (int i = 0; i < 256; ++i) SinTable[i] = CosTable[i] = 77;
    std::memset(FontStrip, 0xEE, sizeof FontStrip);
    for (uint16_t& entry : ZoomTable) entry = 0x1234;
}

// The globals SpoilRunState fills, by their names in the object files.
const std::set<std::string> Spoiled = {
    "ModuleHandle", "PlayerOps", "PlayerInfo", "ErrorCode", "LoopI", "LoopJ", "LoopK", "LoopL", "LoopM",
    "TextLine", "Screen", "DacTable", "MaxScanLineValue", "(anonymous namespace)::WriteCursor",
    "(anonymous namespace)::ReadCursor", "SourceBuffer", "BackBuffer", "PicturePalette", "WorkPalette",
    "SinTable", "CosTable", "FontStrip", "ZoomTable"};

// Globals that are no run state, or that the test cannot reach by name, each with why.
const std::set<std::string> NotSpoiled = {
    // The tools' and tests' observers: set by them, never by the show; and the
    // back ends' hooks that keep and restore the state at a timeline step's start.
    "SceneObserver", "QueryObserver", "TimelineStepObserver", "TimelineResume",
    // Constant tables (relocated, so writable data to the linker).
    "TempModuleFileName", "ExitSlogans", "(anonymous namespace)::CreditPages", "(anonymous namespace)::PageNames",
    "(anonymous namespace)::Steps",
    // The storage SourceBuffer and BackBuffer point into (spoiled through them).
    "(anonymous namespace)::SourceStorage", "(anonymous namespace)::BackStorage",
    // Start-up's own flags and the module copy's record: file-local, each set by the
    // start-up step that uses it before it is read (the whole runs below show it).
    "(anonymous namespace)::GraphicsOn", "(anonymous namespace)::PlayerStarted", "(anonymous namespace)::QuitRunning",
    "(anonymous namespace)::SloganSeed", "(anonymous namespace)::CopyDevice", "(anonymous namespace)::CopyInode",
    "(anonymous namespace)::CopyPath", "(anonymous namespace)::DirectoryPending", "(anonymous namespace)::Fault",
    "(anonymous namespace)::FaultDetail", "(anonymous namespace)::LoadName", "(anonymous namespace)::NamePending",
    "(anonymous namespace)::Private", "(anonymous namespace)::CopyDescriptor",
    "(anonymous namespace)::DirectoryDescriptor"};

// The data symbols (initialised or not, global or file-local) the object files of the
// show's layers define.
std::set<std::string> ShowGlobals() {
    std::set<std::string> names;
    for (const char* layer : {"state", "video", "assets", "effects", "show"}) {
        const std::filesystem::path objects = std::string(QUILLMOOR_BINARY_DIR "/CMakeFiles/quillmoor_") + layer + ".dir";
        if (!std::filesystem::is_directory(objects)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(objects)) {
            if (entry.path().extension() != ".o") continue;
            const std::string command = "nm -C --defined-only '" + entry.path().string() + "'";
            FILE* nm = popen(command.c_str(), "r");
            if (!nm) continue;
            char line[1024];
            while (std::fgets(line, sizeof line, nm)) {
                std::string text(line);
                if (!text.empty() && text.back() == '\n') text.pop_back();
                const size_t type = text.find(' ');
                if (type == std::string::npos || type + 3 > text.size()) continue;
                const char kind = text[type + 1];
                const std::string name = text.substr(type + 3);
                if (std::string("bBdD").find(kind) == std::string::npos) continue;
                if (name.rfind("guard variable", 0) == 0 || name.find("__") != std::string::npos) continue;
                names.insert(name);
            }
            pclose(nm);
        }
    }
    return names;
}

TEST(RunState, EveryGlobalOfTheShowIsSpoiledOrNamedAsNoRunState) {
    const std::set<std::string> globals = ShowGlobals();
    ASSERT_GT(globals.size(), Spoiled.size()) << "no object files read";
    for (const std::string& name : globals)
        EXPECT_TRUE(Spoiled.count(name) || NotSpoiled.count(name)) << name << ": a global the run-state test does not know";
    for (const std::string& name : Spoiled) EXPECT_TRUE(globals.count(name)) << name << ": no longer a global";
}

TEST(RunState, EveryRunStartsFromTheStateOfAFreshProcess) {
    const ShowRecord before = OpeningRun();
    SpoilRunState();
    const ShowRecord after = OpeningRun();
    ASSERT_EQ(after.refreshes.size(), before.refreshes.size());
    for (size_t n = 0; n < before.refreshes.size(); ++n) {
        ASSERT_EQ(after.refreshes[n].screen, before.refreshes[n].screen) << "refresh " << n;
        ASSERT_EQ(after.refreshes[n].dac, before.refreshes[n].dac) << "refresh " << n;
        ASSERT_EQ(after.refreshes[n].maxScanLine, before.refreshes[n].maxScanLine) << "refresh " << n;
    }
}

}  // namespace
