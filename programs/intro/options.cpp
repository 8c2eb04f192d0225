// The options of quillmoor-intro over the shared long-option parser. With none
// given the show is the 1995 show.
#include "programs/intro/options.h"

#include "platform/common/viewer_controls.h"
#include "programs/common/command_line.h"

#ifndef QUILLMOOR_VERSION
// Used only when the build defines no version. Any replacement must also be a quoted string,
// because IntroVersionLine joins it to its prefix as an adjacent literal.
#define QUILLMOOR_VERSION "unknown"
#endif

namespace {

// The bounds for width and height alike. The refusal text in the option table and the help text
// spell out 32 and 16384 as plain words, so a change here must be made there too. Zero, which
// IntroOptions uses for "no size given", lies outside the range.
constexpr uint32_t SmallestWindow = 32, LargestWindow = 16384;

}  // namespace

// The synopsis is repeated at the top of IntroHelpText, so a new option goes into both and into
// the table in ReadIntroOptions. The text ends without a line end; main adds it when it prints the
// line after an unknown scene.
const char* const IntroUsageLine =
    "usage: quillmoor-intro [--fullscreen] [--window WIDTHxHEIGHT] [--mute] [--volume 0..100]\n"
    "                       [--start TIME | --start-scene NAME|NUMBER] [--gentle] [--no-warning]\n"
    "                       [--help] [--version]";

// The pieces join into one line, so each must keep its trailing space. main prints it only after
// PrepareDesktopShow has accepted the settings, so a mistyped scene name gives the usage error
// without this notice.
const char* const IntroWarningLine =
    "quillmoor-intro: photosensitivity warning: the show has a sudden black-to-white step, and its spinning "
    "emblem, sun objects and finale make large areas flash more than three times a second; --gentle tempers "
    "them, --no-warning omits this line";

// The limits and defaults quoted here (32 to 16384, volume 100) are plain text, tied by nothing to
// the constants, the option table or the initial values in IntroOptions; change them together.
const char* const IntroHelpText =
    "usage: quillmoor-intro [--fullscreen] [--window WIDTHxHEIGHT] [--mute] [--volume 0..100]\n"
    "                       [--start TIME | --start-scene NAME|NUMBER] [--gentle] [--no-warning]\n"
    "       quillmoor-intro --help | --version\n"
    "Plays Quillmoor, the intro of 1995, in a window with sound (about two and a\n"
    "quarter minutes), and prints one of its slogans at the end.\n"
    "\n"
    "Photosensitivity warning: the show has a sudden whole-picture step from black\n"
    "to white (at 27 s), and in the spinning emblem (3 to 16 s), the sun objects (67\n"
    "to 88 s) and the finale's colour cycling (102 to 131 s) large areas of the\n"
    "picture flash more than three times a second, more than the common guideline\n"
    "for flashing light allows. --gentle tempers what is shown.\n"
    "\n"
    "Options:\n"
    "  --fullscreen           start in full screen\n"
    "  --window WIDTHxHEIGHT  start with a window of this size (32 to 16384 each);\n"
    "                         the picture stays 4:3 inside it\n"
    "  --mute                 open no sound output: the show keeps the music's timing\n"
    "                         silently, as when there is none\n"
    "  --volume 0..100        the sound output's level (default 100), applied after\n"
    "                         the show's own fades\n"
    "  --start TIME           start at this moment of the show: seconds (66.2) or\n"
    "                         m:ss (1:06.2); past the end, its last refresh\n"
    "  --start-scene NAME|NUMBER\n"
    "                         start at a scene's first refresh: its name or its\n"
    "                         number from 1, as quillmoor-headless --scenes lists\n"
    "                         them (the last of --start and --start-scene wins)\n"
    "  --gentle               the gentle presentation: each part of the picture\n"
    "                         changes its brightness slowly enough that nothing\n"
    "                         flashes more than three times a second; the scenes,\n"
    "                         their timing and the music are unchanged\n"
    "  --no-warning           print no photosensitivity notice at the start\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "Keys:\n"
    "  Escape                 end the show (at the next moment the scene looks at\n"
    "                         the keyboard, as the original did)\n"
    "  F11, Alt+Enter         full screen on and off\n"
    "  Space                  pause and resume (picture and music); while paused\n"
    "                         \".\" and \",\" step one refresh forward and back, and\n"
    "                         Escape ends the program at once\n"
    "  Right, Left            five seconds forward, back\n"
    "  Page Down, Page Up     the next scene's start, the current scene's start\n"
    "                         (within a second of it, the previous scene's)\n"
    "  Home                   from the beginning\n"
    "  closing the window, Ctrl+C\n"
    "                         end the show at once; a second Ctrl+C (or SIGTERM)\n"
    "                         ends the program at once if the first has not ended\n"
    "                         it within a second\n"
    "\n"
    "Exit status:\n"
    "  0    the show ended normally, on Escape, or its window was closed\n"
    "  1    the music player's error end (its message on standard output), no\n"
    "       display, or another failure (one line on standard error)\n"
    "  2    bad usage: an unknown option or a bad value\n"
    "  129, 130, 131, 143\n"
    "       ended by SIGHUP, SIGINT (Ctrl+C), SIGQUIT or SIGTERM";

// The two literals become one at compile time: without a version from the build the line reads
// "quillmoor-intro unknown".
const char* const IntroVersionLine = "quillmoor-intro " QUILLMOOR_VERSION;

// Each table entry pairs an option with a handler that stores straight into `options` and returns
// whether the value was accepted; options not given keep their IntroOptions defaults. The flag
// handlers return the assignment itself, which works because the stored value is true. no-warning
// stores false, so it needs a separate `return true`, or a valid flag would count as refused. The
// handlers capture by reference, so the table must not outlive this call.
CommandLineRequest ReadIntroOptions(int argc, const char* const* argv, IntroOptions* options, std::string* error) {
    const std::vector<CommandLineOption> table = {
        {"fullscreen", nullptr, [&](const char*) { return options->fullScreen = true; }},
        {"window", "WIDTHxHEIGHT",
         [&](const char* v) {
             // Both numbers must pass the same bounds: 640x480 is accepted, while 16x480 is
             // refused because 16 is below the smallest side.
             return ReadSize(v, SmallestWindow, LargestWindow, &options->windowWidth, &options->windowHeight);
         },
         "WIDTHxHEIGHT, each 32 to 16384"},
        {"mute", nullptr, [&](const char*) { return options->mute = true; }},
        {"volume", "0..100", [&](const char* v) { return ReadNumber(v, 0, 100, &options->volume); }},
        {"start", "TIME",
         [&](const char* v) {
             // The time is read into a local because startRefresh is an optional: it must stay
             // empty, or keep its earlier value, when TIME is refused.
             uint64_t refresh = 0;
             if (!ReadShowTime(v, &refresh)) return false;
             // Refresh 0 stored here still counts as a given start, unlike the empty optional.
             options->startRefresh = refresh;
             // Drops an earlier --start-scene so that only one start remains: "--start-scene 3
             // --start 10" leaves just the refresh, and the reverse order leaves just scene 3.
             options->startScene.clear();
             return true;
         },
         "seconds or m:ss"},
        {"start-scene", "NAME|NUMBER",
         [&](const char* v) {
             // An empty startScene means no scene was asked for, so an empty argument is refused
             // here; otherwise it would pass silently as if the option were absent.
             if (!*v) return false;
             // Only the text is kept. Whether such a scene exists is found out later, when main
             // calls PrepareDesktopShow, which ends an unknown name with status 2.
             options->startScene = v;
             // Reset rather than set to 0, since 0 is itself a valid start refresh.
             options->startRefresh.reset();
             return true;
         }},
        {"gentle", nullptr, [&](const char*) { return options->gentle = true; }},
        {"no-warning", nullptr, [&](const char*) { options->warning = false; return true; }},
    };
    return ReadCommandLine(argc, argv, table, nullptr, error);
}
