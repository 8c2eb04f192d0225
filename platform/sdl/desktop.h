// The SDL back end as the desktop program runs it: what the program's entry chose
// from its command line, and the run itself (the window, the sound output, the
// show's thread and the window thread's loop). No SDL here: the entry
// (programs/intro/main.cpp) sees only these settings.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct DesktopSettings {
    bool fullScreen = false;               // start in full screen
    int windowWidth = 0;                   // the window's first size; 0 x 0: the default,
    int windowHeight = 0;                  // fitted to the desktop
    bool sound = true;                     // open a sound output at all
    uint32_t volumePercent = 100;          // its level, applied to what the player renders
    bool gentle = false;                   // present the refreshes gently (platform/common/gentle_picture.h)
    std::optional<uint64_t> startRefresh;  // the first refresh shown (past the end: the last one)
    std::string startScene;                // the scene shown first, by name or number; empty: none
};

// Before anything is opened and before any other thread: the clock, the quit
// signals, and where the show starts (a later start makes the scene table first, by
// a hidden run of the whole show). False when no scene has `startScene`'s name or
// number; nothing has been opened then.
bool PrepareDesktopShow(const DesktopSettings& settings);

// Opens the window and the sound output, runs the show on its own thread and keeps
// the window answering and presenting until the show ends: the program's exit
// status. No window or no show's thread: one line on standard error and 1.
int RunDesktopShow(const DesktopSettings& settings);
