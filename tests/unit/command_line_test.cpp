// The programs' command line: long options, operands, values read strictly, one
// line for what is wrong; and the standard descriptors a program finds open at entry.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "programs/common/command_line.h"
#include "programs/common/standard_descriptors.h"
#include "programs/common/run_options.h"
#include "programs/intro/options.h"
#include "programs/headless/options.h"

namespace {

// A command line: `program`, then `args`; `shown` is the arguments for messages.
struct Arguments {
    // The pointers are borrowed: the strings in `args` are not copied and must outlive the object.
    // Unlike main's argv, no null pointer follows the last entry, so a reader has to stop at
    // argc().
    Arguments(const char* program, const std::vector<const char*>& args) : argv{program} {
        argv.insert(argv.end(), args.begin(), args.end());
        // The program name stays out of `shown`, and a space follows each argument: {"--level",
        // "3"} becomes "--level 3 ".
        for (const char* a : args) shown += std::string(a) + " ";
    }
    int argc() const { return static_cast<int>(argv.size()); }
    std::vector<const char*> argv;
    std::string shown;
};

// ReadSize and ReadNumber take the allowed range from the caller. A text passes only if the whole
// of it is the number or size; a sign, a space or a trailing character refuses it even where the
// value would be in range.
TEST(CommandLine, ValuesAreReadStrictly) {
    struct Case {
        const char* text;
        bool good;
        uint32_t width, height;
    };
    // The range below is 32 to 16384 for each side, so 32x32 and 16384x16384 sit on the limits and
    // 31 and 16385 just outside. The separator is one lower-case x, and the first number of the
    // last row is too large even for 64 bits.
    const Case sizes[] = {
        {"640x480", true, 640, 480}, {"32x32", true, 32, 32},   {"16384x16384", true, 16384, 16384},
        {"31x480", false, 0, 0},     {"640x16385", false, 0, 0}, {"640", false, 0, 0},
        {"640x", false, 0, 0},       {"x480", false, 0, 0},      {"640X480", false, 0, 0},
        {"640x480x2", false, 0, 0},  {"-640x480", false, 0, 0},  {" 640x480", false, 0, 0},
        {"99999999999999999999x1", false, 0, 0},
    };
    for (const Case& c : sizes) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(ReadSize(c.text, 32, 16384, &w, &h), c.good) << c.text;
        // Only a good size has its outputs compared; what a refused one leaves in `w` and `h` is
        // not pinned down here.
        if (c.good) {
            EXPECT_EQ(w, c.width) << c.text;
            EXPECT_EQ(h, c.height) << c.text;
        }
    }
    // 7 is neither of the values read below, so a call that returned true without storing its
    // result would show.
    uint32_t n = 7;
    EXPECT_TRUE(ReadNumber("0", 0, 100, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(ReadNumber("100", 0, 100, &n));
    EXPECT_EQ(n, 100u);
    // "-0" is refused although zero is in range, because signs are not taken. 4294967296 is 2^32:
    // kept in 32 bits it would wrap to 0 and pass as a number from 0 to 100, so overflow has to be
    // noticed before the range check.
    for (const char* bad : {"101", "", "+5", "-0", "5%", "1e2", "4294967296"}) EXPECT_FALSE(ReadNumber(bad, 0, 100, &n)) << bad;
}

// A message quotes an argument so that it cannot reach the terminal as anything but
// text: control bytes (an escape sequence setting the title, a carriage return, a
// line feed) and bytes that are not UTF-8 as \xHH, long ones cut.
TEST(CommandLine, ArgumentsInMessagesAreEscapedAndCutShort) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The row with a zero byte gives its length, since a string built from a plain literal would
    // end at that byte. The C1 row splits its literal because \x takes every hex digit that
    // follows and would otherwise swallow the "31". In the last row 100000 bytes are shown as the
    // first 60 and the full count.
    const std::vector<Case> cases = {
        {"640x480", "640x480"},
        {"\x1b]0;x\x07", "\\x1B]0;x\\x07"},
        {"a\rb\nc\td", "a\\x0Db\\x0Ac\\x09d"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7F"},
        {"gr\xc3\xb6\xc3\x9f\xe2\x89\xa1", "gr\xc3\xb6\xc3\x9f\xe2\x89\xa1"},       // UTF-8 letters stay
        {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},                          // a C1 control (CSI) in UTF-8
        {"\xff\xc3", "\\xFF\\xC3"},                                   // not UTF-8, a sequence cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                                   // an overlong form
        {std::string(100000, 'v'), std::string(60, 'v') + "... (100000 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownArgument(c.text), c.shown) << c.shown;
    // EscapedText escapes but does not cut: the control byte comes after 100 others, well past the
    // 60 that ShownArgument keeps, and must still appear as \x1B.
    EXPECT_EQ(EscapedText(std::string(100, 'p') + "\x1b"), std::string(100, 'p') + "\\x1B");

    // In the parser's lines: the unknown option, the bad value, the unexpected argument.
    const std::vector<CommandLineOption> options = {{"level", "0..9", [](const char*) { return false; }}};
    // The option's callback refuses whatever it is given, so the first row reaches the bad-value
    // message. Together the rows cover the three places where a user's text enters an error line.
    const struct {
        std::vector<const char*> args;
        std::string error;
    } lines[] = {
        {{"--level", "\x1b]0;x\x07"}, "bad value '\\x1B]0;x\\x07' for '--level' (0..9)"},
        {{"--lev\rel"}, "unknown option '--lev\\x0Del'"},
        {{"x\ny"}, "unexpected argument 'x\\x0Ay'"},
    };
    for (const auto& line : lines) {
        const Arguments a("program", line.args);
        // An empty returned string means success, so comparing the one string checks both the
        // outcome and the wording.
        EXPECT_EQ(ParseCommandLine(a.argc(), a.argv.data(), options), line.error);
    }
}

// Checks the parser alone, with no list to receive operands: an argument is either used by an
// option or named in the error. The options differ in whether they take a value and how they
// describe it.
TEST(CommandLine, EachArgumentIsTakenOrNamedInTheError) {
    bool quiet = false;
    std::string level;
    // An option has a name without its dashes, the value's name (null for a flag), a callback that
    // returns whether the value is accepted, and optionally a longer description. The description
    // replaces the value's name in a bad-value message but not in a missing-value one: 'warp'
    // gives "(slow or fast)", a bare --speed gives "(SPEED)".
    const std::vector<CommandLineOption> options = {
        {"quiet", nullptr, [&](const char*) { quiet = true; return true; }},
        {"level", "0..9", [&](const char* v) { level = v; return v[0] >= '0' && v[0] <= '9' && v[1] == 0; }},
        {"speed", "SPEED", [&](const char* v) { return std::string(v) == "slow"; }, "slow or fast"},
    };
    // `quiet` and `level` are expected after errors too, which shows whether the callback ran
    // before the line was refused.
    struct Case {
        std::vector<const char*> args;
        std::string error;
        bool quiet;
        std::string level;
    };
    // The callback runs for each occurrence, so "--level 3 --level 5" ends at 5. With "12" the
    // level callback stores the text before refusing it, so `level` holds "12" beside the error.
    // For --quiet=yes the flag's callback must not run at all, and `quiet` stays false.
    const Case cases[] = {
        {{}, "", false, ""},
        {{"--quiet", "--level", "3"}, "", true, "3"},
        {{"--level=4"}, "", false, "4"},
        {{"--level", "3", "--level", "5"}, "", false, "5"},
        {{"--loud"}, "unknown option '--loud'", false, ""},
        {{"-q"}, "unexpected argument '-q'", false, ""},
        {{"file"}, "unexpected argument 'file'", false, ""},
        {{"--"}, "unexpected argument '--'", false, ""},
        {{"--quiet=yes"}, "'--quiet' takes no value", false, ""},
        {{"--level"}, "'--level' needs a value (0..9)", false, ""},
        {{"--level", "12"}, "bad value '12' for '--level' (0..9)", false, "12"},
        {{"--level="}, "bad value '' for '--level' (0..9)", false, ""},
        {{"--speed", "warp"}, "bad value 'warp' for '--speed' (slow or fast)", false, ""},
        {{"--speed"}, "'--speed' needs a value (SPEED)", false, ""},
    };
    for (const Case& c : cases) {
        // The callbacks hold references to these two variables, so one case's result would leak
        // into the next unless both are cleared before each parse.
        quiet = false;
        level.clear();
        const Arguments a("program", c.args);
        EXPECT_EQ(ParseCommandLine(a.argc(), a.argv.data(), options), c.error) << c.error;
        EXPECT_EQ(quiet, c.quiet) << c.error;
        EXPECT_EQ(level, c.level) << c.error;
    }
}

// A program that takes operands: they are collected in order between the options,
// "-" is one and so is everything after "--"; a single-dash word is still refused.
TEST(CommandLine, OperandsAreCollectedForProgramsThatTakeThem) {
    bool quiet = false;
    std::string level;
    // The flag's callback assigns and returns the same true, so it both records the option and
    // accepts it. The level check reads v[1] only once v[0] is a digit, so an empty value is never
    // read past its end.
    const std::vector<CommandLineOption> options = {
        {"quiet", nullptr, [&](const char*) { return quiet = true; }},
        {"level", "0..9", [&](const char* v) { level = v; return v[0] >= '0' && v[0] <= '9' && v[1] == 0; }},
    };
    // The defaults describe a line that sets no option, so a row spells out only what differs.
    struct Case {
        std::vector<const char*> args;
        std::string error;
        std::vector<std::string> operands;
        bool quiet = false;
        std::string level = "";
    };
    // In the third row "3" belongs to --level, which leaves a, b and c as operands. The first "--"
    // ends the options and is dropped; a second one is an operand. After --level, though, "--" is
    // taken as its value and refused. An error stops the parse but keeps earlier operands: "a
    // --loud b" leaves only a.
    const Case cases[] = {
        {{}, "", {}},
        {{"a.mkv"}, "", {"a.mkv"}},
        {{"a", "--level", "3", "b", "--quiet", "c"}, "", {"a", "b", "c"}, true, "3"},
        {{"--level=4", "-"}, "", {"-"}, false, "4"},
        {{"--", "--quiet", "-q", "--"}, "", {"--quiet", "-q", "--"}},
        {{"--quiet", "--", "a", "--level"}, "", {"a", "--level"}, true},
        {{"--level", "--"}, "bad value '--' for '--level' (0..9)", {}, false, "--"},
        {{"a", "-q"}, "unknown option '-q'", {"a"}},
        {{"a", "--loud", "b"}, "unknown option '--loud'", {"a"}},
        {{"--quiet=1", "a"}, "'--quiet' takes no value", {}},
    };
    for (const Case& c : cases) {
        quiet = false;
        level.clear();
        const Arguments a("program", c.args);
        const std::string& joined = a.shown;
        // A new list for each case, so operands from an earlier line cannot be counted again.
        std::vector<std::string> operands;
        // Passing the list is what makes operands acceptable; it also changes the message for "-q"
        // from "unexpected argument" to "unknown option".
        EXPECT_EQ(ParseCommandLine(a.argc(), a.argv.data(), options, &operands), c.error) << joined;
        EXPECT_EQ(operands, c.operands) << joined;
        EXPECT_EQ(quiet, c.quiet) << joined;
        EXPECT_EQ(level, c.level) << joined;
    }
}

// The scripted key of the headless programs: both numbers whole and in range, the
// refresh read only up to the colon.
TEST(CommandLine, ScriptedKeysAreReadStrictly) {
    struct Case {
        const char* text;
        bool good;
        int64_t refresh;
        uint8_t code;
    };
    // The good rows reach both ends of the ranges, 0 and 1000000000 for the refresh and 255 for
    // the code; the bad ones go one past them, drop either side of the colon, or add a second
    // colon, a space, a sign or an exponent.
    const Case cases[] = {
        {"500:1", true, 500, 1},         {"0:255", true, 0, 255},     {"1000000000:129", true, 1000000000, 129},
        {"1000000001:1", false, 0, 0},  {"500:256", false, 0, 0},    {"500", false, 0, 0},
        {"500:", false, 0, 0},          {":1", false, 0, 0},         {"-1:1", false, 0, 0},
        {"500:1:2", false, 0, 0},       {"500 :1", false, 0, 0},     {"5e2:1", false, 0, 0},
    };
    for (const Case& c : cases) {
        // 7, 8 and 9 are markers. A refused text must leave all three as they were, so a half-read
        // "500:256" may not store its 500. A good one replaces them, setting atTimeNs to -1
        // because the key is given by refresh.
        ScriptedKey key{7, 8, 9};
        EXPECT_EQ(ReadScriptedKey(c.text, &key), c.good) << c.text;
        EXPECT_EQ(key.atRefresh, c.good ? c.refresh : 7) << c.text;
        EXPECT_EQ(key.atTimeNs, c.good ? -1 : 8) << c.text;
        EXPECT_EQ(key.scanCode, c.good ? c.code : 9) << c.text;
    }
}

// quillmoor-intro's own options: what each good command line sets, and the line
// each bad one is refused with.
TEST(IntroOptions, GoodAndBadCommandLines) {
    // Rows are filled by position, so the order of these fields matters to each row below. The
    // defaults are the values expected with no arguments at all; a width and height of 0 mean that
    // no --window was given.
    struct Case {
        std::vector<const char*> args;
        CommandLineRequest command;
        std::string error;
        bool fullScreen = false;
        uint32_t width = 0, height = 0;
        bool mute = false;
        uint32_t volume = 100;
        std::optional<uint64_t> start = {};
        std::string startScene = {};
        bool gentle = false, warning = true;
    };
    // A start time is kept as a refresh count, about 70 to the second: "5" gives 349 and "1:06.2",
    // which is 66.2 seconds, gives 4638. --start and --start-scene replace each other, the later
    // one winning. --help wins over --version but not over an error, so "--help --bogus" is bad
    // usage. Options read before --help still take effect, as --mute shows.
    const Case cases[] = {
        {{}, CommandLineRequest::Run, ""},
        {{"--start", "1:06.2"}, CommandLineRequest::Run, "", false, 0, 0, false, 100, 4638},
        {{"--start-scene", "Page 3", "--start=5"}, CommandLineRequest::Run, "", false, 0, 0, false, 100, 349},
        {{"--start", "5", "--start-scene=12"}, CommandLineRequest::Run, "", false, 0, 0, false, 100, {}, "12"},
        {{"--start", "1:6"}, CommandLineRequest::BadUsage, "bad value '1:6' for '--start' (seconds or m:ss)"},
        {{"--start", "-5"}, CommandLineRequest::BadUsage, "bad value '-5' for '--start' (seconds or m:ss)"},
        {{"--start-scene="}, CommandLineRequest::BadUsage, "bad value '' for '--start-scene' (NAME|NUMBER)"},
        {{"--fullscreen"}, CommandLineRequest::Run, "", true},
        {{"--window", "640x480"}, CommandLineRequest::Run, "", false, 640, 480},
        {{"--window=1600x900", "--mute"}, CommandLineRequest::Run, "", false, 1600, 900, true},
        {{"--volume", "0"}, CommandLineRequest::Run, "", false, 0, 0, false, 0},
        {{"--volume=55", "--fullscreen", "--mute"}, CommandLineRequest::Run, "", true, 0, 0, true, 55},
        {{"--gentle"}, CommandLineRequest::Run, "", false, 0, 0, false, 100, {}, "", true},
        {{"--no-warning", "--gentle"}, CommandLineRequest::Run, "", false, 0, 0, false, 100, {}, "", true, false},
        {{"--no-warning"}, CommandLineRequest::Run, "", false, 0, 0, false, 100, {}, "", false, false},
        {{"--gentle=yes"}, CommandLineRequest::BadUsage, "'--gentle' takes no value"},
        {{"--help"}, CommandLineRequest::Help, ""},
        {{"--mute", "--help", "--version"}, CommandLineRequest::Help, "", false, 0, 0, true},
        {{"--version"}, CommandLineRequest::Version, ""},
        {{"--help", "--bogus"}, CommandLineRequest::BadUsage, "unknown option '--bogus'"},
        {{"-h"}, CommandLineRequest::BadUsage, "unexpected argument '-h'"},
        {{"--window", "640"}, CommandLineRequest::BadUsage, "bad value '640' for '--window' (WIDTHxHEIGHT, each 32 to 16384)"},
        {{"--window", "0x0"}, CommandLineRequest::BadUsage, "bad value '0x0' for '--window' (WIDTHxHEIGHT, each 32 to 16384)"},
        {{"--window", "16385x480"}, CommandLineRequest::BadUsage, "bad value '16385x480' for '--window' (WIDTHxHEIGHT, each 32 to 16384)"},
        {{"--window"}, CommandLineRequest::BadUsage, "'--window' needs a value (WIDTHxHEIGHT)"},
        {{"--volume", "101"}, CommandLineRequest::BadUsage, "bad value '101' for '--volume' (0..100)"},
        {{"--volume", "-1"}, CommandLineRequest::BadUsage, "bad value '-1' for '--volume' (0..100)"},
        {{"--volume", "50%"}, CommandLineRequest::BadUsage, "bad value '50%' for '--volume' (0..100)"},
        {{"--mute=1"}, CommandLineRequest::BadUsage, "'--mute' takes no value"},
        {{"--full"}, CommandLineRequest::BadUsage, "unknown option '--full'"},
    };
    for (const Case& c : cases) {
        const Arguments a("quillmoor-intro", c.args);
        const std::string& joined = a.shown;
        // Fresh options for each case, so the fields a line does not mention are compared with the
        // program's own defaults.
        IntroOptions options;
        std::string error;
        EXPECT_EQ(ReadIntroOptions(a.argc(), a.argv.data(), &options, &error), c.command) << joined;
        EXPECT_EQ(error, c.error) << joined;
        // After bad usage only the result and the message count; options read before the bad
        // argument may already be stored, so the fields are not compared.
        if (c.command == CommandLineRequest::BadUsage) continue;
        EXPECT_EQ(options.fullScreen, c.fullScreen) << joined;
        EXPECT_EQ(options.windowWidth, c.width) << joined;
        EXPECT_EQ(options.windowHeight, c.height) << joined;
        EXPECT_EQ(options.mute, c.mute) << joined;
        EXPECT_EQ(options.volume, c.volume) << joined;
        // Both sides are optional, so a missing start is distinct from refresh 0 and matches only
        // another missing one.
        EXPECT_EQ(options.startRefresh, c.start) << joined;
        EXPECT_EQ(options.startScene, c.startScene) << joined;
        EXPECT_EQ(options.gentle, c.gentle) << joined;
        EXPECT_EQ(options.warning, c.warning) << joined;
    }
    // The help names every option and every exit status.
    for (const char* word : {"--fullscreen", "--window WIDTHxHEIGHT", "--mute", "--volume 0..100", "--start TIME",
                             "--start-scene NAME|NUMBER", "--gentle", "--no-warning", "Photosensitivity warning",
                             "Space", "Page Down", "Home", "--help",
                             "--version", "Escape", "F11", "Ctrl+C", "  0 ", "  1 ", "  2 ", "129", "130", "131", "143"})
        EXPECT_NE(std::string(IntroHelpText).find(word), std::string::npos) << word;
}

// quillmoor-headless's options: what each good command line sets, and the line
// each bad one is refused with (a number that is not whole or not in range, an
// empty path, an argument that is no option).
TEST(HeadlessOptions, GoodAndBadCommandLines) {
    // `expected` starts as a default HeadlessOptions, so a row without one demands that nothing
    // was changed.
    struct Case {
        std::vector<const char*> args;
        CommandLineRequest command;
        std::string error;
        HeadlessOptions expected = {};
    };
    HeadlessOptions readme;
    readme.pngDir = "out";
    readme.every = 70;
    readme.wavPath = "out/music.wav";
    readme.scenes = true;
    // The matching line gives 2000, 140, 1000000000 and 140 again: the order typed must not matter
    // and the repeated 140 counts once.
    HeadlessOptions chosen;
    chosen.refreshes = {140, 2000, 1000000000};
    chosen.hashPath = "h.txt";
    // Keys stay in command-line order, 500 before 0, and are not sorted by refresh. The seed is
    // the largest 32-bit value; the table also has one more than that, which must be refused and
    // not wrap to 0.
    HeadlessOptions keyed;
    keyed.keys = {ScriptedKey{500, -1, 1}, ScriptedKey{0, -1, 129}};
    keyed.seed = 4294967295u;
    HeadlessOptions scenes;
    scenes.scenes = true;
    HeadlessOptions gentle;
    gentle.gentle = true;
    gentle.hashPath = "g.txt";
    // Controls keep the order typed as well: the one at 0 comes last and both at 12 remain,
    // back-step before seek. Only the seek carries a target; the others hold 0.
    HeadlessOptions viewed;
    viewed.controls = {{10, ViewerControl::PauseResume, 0}, {12, ViewerControl::StepBack, 0},
                       {12, ViewerControl::SeekTo, 9400}, {0, ViewerControl::NextScene, 0}};
    viewed.shownPath = "s.txt";
    // Control names are case-sensitive, and seek needs a number of at least 0 after its equals
    // sign. An empty path is refused in either form, as a separate empty argument or after "=". As
    // with the intro, --help wins over --version, here even when it comes later.
    const Case cases[] = {
        {{}, CommandLineRequest::Run, ""},
        {{"--png-dir", "out", "--every", "70", "--wav", "out/music.wav", "--scenes"}, CommandLineRequest::Run, "", readme},
        {{"--refresh", "2000", "--hashes=h.txt", "--refresh=140", "--refresh", "1000000000", "--refresh", "140"},
         CommandLineRequest::Run, "", chosen},
        {{"--key", "500:1", "--seed", "4294967295", "--key=0:129"}, CommandLineRequest::Run, "", keyed},
        {{"--gentle", "--hashes", "g.txt"}, CommandLineRequest::Run, "", gentle},
        {{"--gentle=1"}, CommandLineRequest::BadUsage, "'--gentle' takes no value"},
        {{"--control", "10:pause", "--control=12:back-step", "--shown", "s.txt", "--control", "12:seek=9400",
          "--control", "0:next-scene"},
         CommandLineRequest::Run, "", viewed},
        {{"--control", "10:Pause"}, CommandLineRequest::BadUsage,
         "bad value '10:Pause' for '--control' (SHOWN:NAME, NAME a control (see --help))"},
        {{"--control", "pause"}, CommandLineRequest::BadUsage,
         "bad value 'pause' for '--control' (SHOWN:NAME, NAME a control (see --help))"},
        {{"--control", "1:seek=-1"}, CommandLineRequest::BadUsage,
         "bad value '1:seek=-1' for '--control' (SHOWN:NAME, NAME a control (see --help))"},
        {{"--control", "1:seek"}, CommandLineRequest::BadUsage,
         "bad value '1:seek' for '--control' (SHOWN:NAME, NAME a control (see --help))"},
        {{"--help"}, CommandLineRequest::Help, ""},
        {{"--scenes", "--version", "--help"}, CommandLineRequest::Help, "", scenes},
        {{"--version"}, CommandLineRequest::Version, ""},
        {{"--every", "abc"}, CommandLineRequest::BadUsage, "bad value 'abc' for '--every' (1 to 1000000000)"},
        {{"--every", "0"}, CommandLineRequest::BadUsage, "bad value '0' for '--every' (1 to 1000000000)"},
        {{"--every", "70x"}, CommandLineRequest::BadUsage, "bad value '70x' for '--every' (1 to 1000000000)"},
        {{"--refresh", "-1"}, CommandLineRequest::BadUsage, "bad value '-1' for '--refresh' (0 to 1000000000)"},
        {{"--refresh", "1000000001"}, CommandLineRequest::BadUsage,
         "bad value '1000000001' for '--refresh' (0 to 1000000000)"},
        {{"--seed", "4294967296"}, CommandLineRequest::BadUsage, "bad value '4294967296' for '--seed' (0 to 4294967295)"},
        {{"--seed", " 1"}, CommandLineRequest::BadUsage, "bad value ' 1' for '--seed' (0 to 4294967295)"},
        {{"--key", "500"}, CommandLineRequest::BadUsage,
         "bad value '500' for '--key' (REFRESH:SCANCODE, scan code 0 to 255)"},
        {{"--key", "500:256"}, CommandLineRequest::BadUsage,
         "bad value '500:256' for '--key' (REFRESH:SCANCODE, scan code 0 to 255)"},
        {{"--png-dir", ""}, CommandLineRequest::BadUsage, "bad value '' for '--png-dir' (DIR)"},
        {{"--wav="}, CommandLineRequest::BadUsage, "bad value '' for '--wav' (FILE)"},
        {{"--hashes"}, CommandLineRequest::BadUsage, "'--hashes' needs a value (FILE)"},
        {{"--scenes=yes"}, CommandLineRequest::BadUsage, "'--scenes' takes no value"},
        {{"out"}, CommandLineRequest::BadUsage, "unexpected argument 'out'"},
        {{"--help", "--bogus"}, CommandLineRequest::BadUsage, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const Arguments a("quillmoor-headless", c.args);
        const std::string& joined = a.shown;
        HeadlessOptions options;
        std::string error;
        EXPECT_EQ(ReadHeadlessOptions(a.argc(), a.argv.data(), &options, &error), c.command) << joined;
        EXPECT_EQ(error, c.error) << joined;
        // Options stored before the bad argument are left unchecked, as in the intro's loop.
        if (c.command == CommandLineRequest::BadUsage) continue;
        const HeadlessOptions& e = c.expected;
        EXPECT_EQ(options.pngDir, e.pngDir) << joined;
        EXPECT_EQ(options.every, e.every) << joined;
        EXPECT_EQ(options.refreshes, e.refreshes) << joined;
        EXPECT_EQ(options.wavPath, e.wavPath) << joined;
        EXPECT_EQ(options.hashPath, e.hashPath) << joined;
        // The sizes must agree before the loop indexes both lists by the expected length. ASSERT
        // ends the whole test here, so the remaining cases are not run after a mismatch.
        ASSERT_EQ(options.keys.size(), e.keys.size()) << joined;
        for (size_t i = 0; i < e.keys.size(); ++i) {
            EXPECT_EQ(options.keys[i].atRefresh, e.keys[i].atRefresh) << joined;
            EXPECT_EQ(options.keys[i].atTimeNs, e.keys[i].atTimeNs) << joined;
            EXPECT_EQ(options.keys[i].scanCode, e.keys[i].scanCode) << joined;
        }
        EXPECT_EQ(options.seed, e.seed) << joined;
        EXPECT_EQ(options.scenes, e.scenes) << joined;
        EXPECT_EQ(options.shownPath, e.shownPath) << joined;
        EXPECT_EQ(options.gentle, e.gentle) << joined;
        // Guards the indexing below in the same way as the size check on the keys.
        ASSERT_EQ(options.controls.size(), e.controls.size()) << joined;
        for (size_t i = 0; i < e.controls.size(); ++i) {
            EXPECT_EQ(options.controls[i].atShown, e.controls[i].atShown) << joined;
            EXPECT_EQ(options.controls[i].control, e.controls[i].control) << joined;
            EXPECT_EQ(options.controls[i].target, e.controls[i].target) << joined;
        }
    }
    // The help names every option with its value, and every exit status.
    for (const char* word : {"--png-dir DIR", "--every N", "--refresh N", "--wav FILE", "--hashes FILE",
                             "--key REFRESH:SCANCODE", "--seed N", "--scenes", "--control SHOWN:NAME", "--shown FILE", "--gentle",
                             "Photosensitivity warning", "--help", "--version", "  0 ", "  1 ",
                             "  2 "})
        EXPECT_NE(std::string(HeadlessHelpText).find(word), std::string::npos) << word;
    // The macro is joined to the text before it at compile time, so QUILLMOOR_VERSION has to be a
    // string literal. Building a std::string makes this compare the text and not two pointers.
    EXPECT_EQ(std::string(HeadlessVersionLine), "quillmoor-headless " QUILLMOOR_VERSION);
}

// In a child started with descriptors 0..2 closed: after the call each is open on
// /dev/null, and the next file opened is not one of them.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    // The device number of /dev/null, taken before the fork, is what the child compares its own
    // descriptors with.
    struct stat null{};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    // The closing happens in a child because descriptors belong to a process: the test runner
    // keeps its own input and output. The child reports through its exit status alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Descriptors 0 and 2 are closed; 1 stays as inherited, so the loop below asks only that
        // it is open, not that it is /dev/null.
        close(0);
        close(2);
        // Each failure sets its own bit, so the status tells which check failed: 1, 2 or 4 for a
        // descriptor that is not open, 8 or 32 for 0 or 2 on another device, 64 for the access
        // mode and 128 for the next file. A status of 36 would mean 4 and 32, but one descriptor
        // sets only one of those. All the bits fit in the eight an exit status carries.
        int code = 0;
        OpenClosedStandardDescriptors();
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st{};
            if (fstat(fd, &st) != 0) code |= 1 << fd;
            else if (fd != 1 && st.st_rdev != null.st_rdev) code |= 8 << fd;
        }
        // O_RDONLY is 0, so any bit left by the mask means write access. A failing fcntl returns
        // -1, which sets the bits as well and is reported the same way.
        if (fcntl(0, F_GETFL) & O_ACCMODE) code |= 64;  // standard input is read-only
        // open returns the lowest free number, so a result of 0 to 2 would reveal a gap among the
        // standard descriptors. A failed open gives -1 and counts as an error too.
        const int next = open("/dev/null", O_RDONLY);
        if (next <= 2) code |= 128;
        // _exit skips the exit handlers and buffer flushing inherited from the test runner, so the
        // child cannot repeat the parent's output or go on to run further tests.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself; one killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
