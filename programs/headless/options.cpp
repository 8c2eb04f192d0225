// The options of quillmoor-headless over the shared long-option parser: paths
// must not be empty, numbers are read whole and in range.
#include "programs/headless/options.h"

#include <string_view>
#include <utility>

#include "programs/common/run_options.h"

namespace {

// Takes a path that names something: an empty one is a bad value.
bool TakePath(const char* value, std::string* path) {
    // An empty path in HeadlessOptions means the output was not asked for, so an empty argument
    // let through here would silently drop the output instead of being reported.
    if (!*value) return false;
    *path = value;
    return true;
}

// "SHOWN:NAME", NAME a control or seek=REFRESH.
bool ReadScriptedControl(std::string_view text, ScriptedControl* control) {
    // Only the first colon separates: "120:seek=4500" gives 120 as the viewer's refresh and
    // "seek=4500" as the name.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    uint32_t at = 0;
    if (!ReadNumber(text.substr(0, colon), 0, LargestRefreshNumber, &at)) return false;
    const std::string_view name = text.substr(colon + 1);
    // These words are the ones the --control entry of HeadlessHelpText lists, so a new control
    // needs a line in both. SeekTo is absent because it carries a number and is read apart, below.
    static const std::pair<std::string_view, ViewerControl> names[] = {
        {"pause", ViewerControl::PauseResume},   {"step", ViewerControl::StepForward},
        {"back-step", ViewerControl::StepBack},  {"forward", ViewerControl::Forward},
        {"back", ViewerControl::Back},           {"next-scene", ViewerControl::NextScene},
        {"scene-start", ViewerControl::SceneStart}, {"home", ViewerControl::Home},
        {"escape", ViewerControl::Escape},
    };
    // Filled in locally and copied to `control` only on success, so a refused text leaves the
    // caller's value as it was.
    ScriptedControl read;
    read.atShown = at;
    // substr clamps its length to the text, so a name shorter than five characters just compares
    // unequal. The target is whatever follows the equals sign: "seek=4500" reads "4500", within
    // the same limit as every other refresh number here.
    if (name.substr(0, 5) == "seek=") {
        uint32_t target = 0;
        if (!ReadNumber(name.substr(5), 0, LargestRefreshNumber, &target)) return false;
        read.control = ViewerControl::SeekTo;
        read.target = target;
        *control = read;
        return true;
    }
    // Whole words are compared, not prefixes, so "back" and "back-step" cannot be taken for each
    // other whatever their order in the table.
    for (const auto& [word, value] : names)
        if (name == word) {
            read.control = value;
            *control = read;
            return true;
        }
    // Reached by an unknown word and also by nothing after the colon, as in "120:", since no name
    // in the table is empty.
    return false;
}

}  // namespace

// UsageFault in main.cpp prints this after its error and adds the final newline itself, so the
// text ends without one. The same four lines open HeadlessHelpText as a separate literal: a
// changed option has to be edited in both.
const char* const HeadlessUsageLine =
    "usage: quillmoor-headless [--png-dir DIR] [--every N] [--refresh N]...\n"
    "                          [--wav FILE] [--hashes FILE] [--seed N] [--scenes]\n"
    "                          [--gentle] [--key REFRESH:SCANCODE]... [--control SHOWN:NAME]...\n"
    "                          [--shown FILE] [--scene NAME|NUMBER [--count N]]";

// Plain text that nothing ties to the code, so it must be kept in step by hand: 1000000000 is
// LargestRefreshNumber, the control names are the table in ReadScriptedControl, the defaults are
// those of HeadlessOptions, and the exit statuses are those main returns or passes to exit.
const char* const HeadlessHelpText =
    "usage: quillmoor-headless [--png-dir DIR] [--every N] [--refresh N]...\n"
    "                          [--wav FILE] [--hashes FILE] [--seed N] [--scenes]\n"
    "                          [--gentle] [--key REFRESH:SCANCODE]... [--control SHOWN:NAME]...\n"
    "                          [--shown FILE] [--scene NAME|NUMBER [--count N]]\n"
    "       quillmoor-headless --help | --version\n"
    "Runs the whole show without a display or a sound device, on a virtual clock\n"
    "that moves only while the show waits (a few seconds, the same on every run),\n"
    "and writes what it showed and played.\n"
    "\n"
    "Photosensitivity warning: the show has a whole-picture step from black to\n"
    "white, and its spinning emblem, sun objects and finale make large areas flash\n"
    "more than three times a second; --gentle tempers what is presented.\n"
    "\n"
    "Options:\n"
    "  --png-dir DIR           write the chosen refreshes into DIR (created when\n"
    "                          missing) as refresh-NNNNNN.png, 320x400 as the display\n"
    "                          shows them, numbered from 0; without --every or\n"
    "                          --refresh none is chosen\n"
    "  --every N               choose every Nth refresh (0, N, 2N, ...), N from 1;\n"
    "                          70 is about one a second\n"
    "  --refresh N             choose refresh N (0 to 1000000000); repeatable\n"
    "  --wav FILE              write the music as the show plays it to FILE (WAV,\n"
    "                          44,100 Hz, 16-bit stereo); it takes its name only once\n"
    "                          complete, and its directory is created when missing\n"
    "  --hashes FILE           write the hash of every refresh to FILE, one line\n"
    "                          \"REFRESH HASH\" each, as the web page's test mode gives\n"
    "                          them\n"
    "  --key REFRESH:SCANCODE  when refresh REFRESH (as for --refresh) is sampled,\n"
    "                          the keyboard's latest scan code becomes SCANCODE (0\n"
    "                          to 255): 1 presses Escape, 129 releases it; repeatable\n"
    "  --seed N                the time of day the closing slogan is drawn from,\n"
    "                          0 to 4294967295 (default 0)\n"
    "  --scenes                print the refresh, the time and the music position\n"
    "                          and row (the show's last query) each scene and each\n"
    "                          credit page starts on\n"
    "  --scene NAME|NUMBER     choose the refreshes of one scene or credit page,\n"
    "                          by its name or its number from 1, as --scenes lists\n"
    "                          them: from its first refresh to the next one's start\n"
    "  --count N               with --scene: only its first N refreshes (1 to\n"
    "                          1000000000)\n"
    "  --gentle                the gentle presentation: the pictures and hashes are\n"
    "                          of what is presented with each pixel's brightness\n"
    "                          changing slowly enough that nothing flashes more than\n"
    "                          three times a second (the show itself, its timing and\n"
    "                          its music are unchanged); the hashes are then of the\n"
    "                          320x400 picture's red, green and blue bytes\n"
    "  --control SHOWN:NAME    a viewer's control once the viewer's refresh SHOWN\n"
    "                          (from 0) is on screen: pause (pause and resume),\n"
    "                          step and back-step (one refresh, while paused),\n"
    "                          forward and back (5 seconds), next-scene,\n"
    "                          scene-start, home, escape, seek=REFRESH; repeatable,\n"
    "                          in their order. A seek replays the show up to its\n"
    "                          target; pictures, hashes and music are then those\n"
    "                          of the show as the viewer drove it\n"
    "  --shown FILE            write each refresh the viewer saw to FILE, one line\n"
    "                          \"SHOWN REFRESH HASH\" each\n"
    "  --help                  print this help and exit\n"
    "  --version               print the version and exit\n"
    "\n"
    "Every output is made ready before the show starts: a path that cannot be made\n"
    "is said in one line and nothing is rendered. The slogan goes to standard output;\n"
    "the scene log, any warning and a last line with the exit status, the refreshes\n"
    "and the length of the show go to standard error.\n"
    "\n"
    "Exit status:\n"
    "  0    the show ended (normally or on a scripted Escape) and every file was\n"
    "       written\n"
    "  1    the music player's error end, or a picture, the music, the hashes or\n"
    "       the slogan could not be written (a closed pipe, a full device)\n"
    "  2    bad usage: an unknown option, a missing or bad value, an output that\n"
    "       cannot be made, or two outputs in one file";

// QUILLMOOR_VERSION has to be a macro that expands to a string literal, because the two parts are
// joined at compile time.
const char* const HeadlessVersionLine = "quillmoor-headless " QUILLMOOR_VERSION;

// Describes each option as a table entry whose handler checks one value and stores it in
// `options`, then leaves the walk over the arguments to ReadCommandLine. Each handler sees only
// its own value, so a rule between options is not checked here: main refuses --count without
// --scene after this returns. Handlers that ran before a bad argument may already have changed
// `options`, so it is meant for use only when the result is Run.
CommandLineRequest ReadHeadlessOptions(int argc, const char* const* argv, HeadlessOptions* options,
                                       std::string* error) {
    // The handlers hold references to this call's parameters, so the table must not outlive the
    // call. A handler returns false to refuse its value; the two flags return the true they just
    // assigned and so never refuse. --every and --count start from 1 because 0 in their fields
    // means not given. The range texts are written out by hand and must follow the limits passed
    // to ReadNumber.
    const std::vector<CommandLineOption> table = {
        {"png-dir", "DIR", [&](const char* v) { return TakePath(v, &options->pngDir); }},
        {"every", "N", [&](const char* v) { return ReadNumber(v, 1, LargestRefreshNumber, &options->every); },
         "1 to 1000000000"},
        {"refresh", "N",
         [&](const char* v) {
             // ReadNumber fills a uint32_t while the set holds uint64_t, hence the local; it also
             // keeps a refused number out of the set.
             uint32_t refresh = 0;
             if (!ReadNumber(v, 0, LargestRefreshNumber, &refresh)) return false;
             // A set, so naming refresh 70 twice still chooses it once and is no error. The
             // refreshes of --scene are added to the same set later, and main takes those of
             // --every on top.
             options->refreshes.insert(refresh);
             return true;
         },
         "0 to 1000000000"},
        {"wav", "FILE", [&](const char* v) { return TakePath(v, &options->wavPath); }},
        {"hashes", "FILE", [&](const char* v) { return TakePath(v, &options->hashPath); }},
        KeyScriptOption(&options->keys),
        TimeOfDayOption(&options->seed),
        {"scenes", nullptr, [&](const char*) { return options->scenes = true; }},
        {"control", "SHOWN:NAME",
         [&](const char* v) {
             ScriptedControl control;
             if (!ReadScriptedControl(v, &control)) return false;
             // Appended rather than sorted, because the controls are played in the order given,
             // even when two name the same SHOWN.
             options->controls.push_back(control);
             return true;
         },
         "SHOWN:NAME, NAME a control (see --help)"},
        {"shown", "FILE", [&](const char* v) { return TakePath(v, &options->shownPath); }},
        {"gentle", nullptr, [&](const char*) { return options->gentle = true; }},
        {"scene", "NAME|NUMBER", [&](const char* v) { return TakePath(v, &options->scene); }},
        {"count", "N", [&](const char* v) { return ReadNumber(v, 1, LargestRefreshNumber, &options->count); },
         "1 to 1000000000"},
    };
    // `options` and `error` are filled by the time this returns; the caller decides from the
    // result whether to run, to answer --help or --version, or to report the error.
    return ReadCommandLine(argc, argv, table, nullptr, error);
}
