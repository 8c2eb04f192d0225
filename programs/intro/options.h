// quillmoor-intro's command line: the options, --help and --version. No SDL here,
// so the unit tests check it directly.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "programs/common/command_line.h"

struct IntroOptions {
    bool fullScreen = false;     // start in full screen
    uint32_t windowWidth = 0;    // the window's first size; 0: the default, fitted to the desktop
    uint32_t windowHeight = 0;
    bool mute = false;           // open no sound output
    uint32_t volume = 100;       // the sound output's level, percent
    std::optional<uint64_t> startRefresh;  // --start: the first refresh shown
    std::string startScene;      // --start-scene: a scene's name or number; empty: none
    bool gentle = false;         // present the refreshes gently (platform/common/gentle_picture.h)
    bool warning = true;         // the photosensitivity notice on standard error at start
};

// The one line printed on standard error as the show starts (unless --no-warning).
extern const char* const IntroWarningLine;

// Reads the arguments into `options`. BadUsage sets `error` to one line saying
// what is wrong; Help and Version win over playing.
CommandLineRequest ReadIntroOptions(int argc, const char* const* argv, IntroOptions* options, std::string* error);

// "usage: quillmoor-intro [--fullscreen] ...": printed after a bad usage's error.
extern const char* const IntroUsageLine;
// The text of --help: every option, the keys and the exit statuses (no line end
// after the last line, as IntroVersionLine).
extern const char* const IntroHelpText;
// The line of --version.
extern const char* const IntroVersionLine;
