// quillmoor-headless's command line: the options, --help and --version, over the
// shared long-option parser. No output is touched here, so the unit tests check it
// directly.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "programs/common/command_line.h"
#include "platform/headless/headless.h"
#include "platform/headless/viewer_script.h"

struct HeadlessOptions {
    std::string pngDir;           // where the chosen refreshes go as PNG; empty: no pictures
    uint32_t every = 0;           // every Nth refresh is chosen; 0: none by period
    std::set<uint64_t> refreshes;  // refreshes chosen one by one
    std::string wavPath;          // the music as WAV; empty: not written
    std::string hashPath;         // the hash of every refresh; empty: not written
    std::vector<ScriptedKey> keys;
    uint32_t seed = 0;            // the time of day the slogan is drawn from
    bool scenes = false;          // print each scene's first refresh on standard error
    std::vector<ScriptedControl> controls;  // the viewer's controls, in their order
    std::string shownPath;        // each refresh the viewer saw, with its hash; empty: not written
    bool gentle = false;          // pictures and hashes of the gentle presentation
    std::string scene;            // choose the refreshes of this scene (name or number); empty: none
    uint32_t count = 0;           // with `scene`: this many refreshes from its start; 0: the whole scene
};

// Reads the arguments into `options`. BadUsage sets `error` to one line saying
// what is wrong; Help and Version win over running, a bad argument over both.
CommandLineRequest ReadHeadlessOptions(int argc, const char* const* argv, HeadlessOptions* options,
                                       std::string* error);

// "usage: quillmoor-headless [--png-dir DIR] ...": printed after a bad usage's error.
extern const char* const HeadlessUsageLine;
// The text of --help: every option, what it writes, the exit statuses.
extern const char* const HeadlessHelpText;
// The line of --version.
extern const char* const HeadlessVersionLine;
