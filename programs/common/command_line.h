// The command line of the show's programs: GNU-style long options ("--name",
// "--name VALUE" or "--name=VALUE"), each taken by a function of the program's
// own; the operands of the programs that take them; the readers for the values;
// and the answers to --help, --version and a bad command line.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLineOption {
    const char* name;       // without the dashes: "window"
    const char* valueName;  // what the value is ("WIDTHxHEIGHT"), or null for a switch
    // Takes the option; `value` is null for a switch. False when the value is bad.
    std::function<bool(const char* value)> take;
    // What a good value is, for the line about a bad one ("native, or 1 to 1000
    // frames a second"); null: the value name says it.
    const char* goodValues = nullptr;
};

// Takes every argument after argv[0] in order. Returns "" when all were taken,
// otherwise one line saying what is wrong with the first one that was not (the
// options taken before it stay taken).
//
// With `operands` null the program takes options only, and any other argument is
// unexpected. Otherwise every operand goes into `operands` in order: an argument
// that does not start with "-", a lone "-", and every argument after "--". A
// single-dash argument such as "-o" is an unknown option, not a file name.
std::string ParseCommandLine(int argc, const char* const* argv, const std::vector<CommandLineOption>& options,
                             std::vector<std::string>* operands = nullptr);

// Values are read strictly: anything after the digits ("640x", "50%"), a sign, a
// space or a number out of range makes the value bad.
// A decimal number from low to high, digits only.
bool ReadNumber(std::string_view text, uint32_t low, uint32_t high, uint32_t* value);
// "WIDTHxHEIGHT", each a decimal number from low to high.
bool ReadSize(std::string_view text, uint32_t low, uint32_t high, uint32_t* width, uint32_t* height);

// An argument as a message may quote it: printable ASCII and UTF-8 characters as
// they are, every other byte (a control character such as an escape sequence's or
// a carriage return, a byte that is not UTF-8) as \xHH, so that a message never
// moves the terminal's cursor or sets its title; more than 60 bytes are cut there,
// "..." and the full length in bytes following.
std::string ShownArgument(std::string_view text);
// The same escaping with nothing cut: for a message that names a path in full.
std::string EscapedText(std::string_view text);

// What a program's command line asks for.
enum class CommandLineRequest { Run, Help, Version, BadUsage };

// ParseCommandLine over `options` and the --help and --version every program
// takes: BadUsage (with `error` saying why) when an argument is bad, otherwise
// Help or Version when asked (Help first), otherwise Run.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::vector<CommandLineOption> options,
                                   std::vector<std::string>* operands, std::string* error);

// The texts a program answers its command line with; none ends with a line end.
struct CommandLineTexts {
    const char* program;  // "quillmoor-headless", the start of every line it says on standard error
    std::string usage;    // printed after a bad usage's line
    std::string help;     // --help
    std::string version;  // --version
};

// Answers a request other than Run and returns the exit status: the help or the
// version on standard output, 0 (or 1, said on standard error, when standard
// output cannot take it); or for BadUsage "PROGRAM: ERROR" and the usage on
// standard error, 2.
int AnswerCommandLine(CommandLineRequest request, const CommandLineTexts& texts, const std::string& error);
// The answer to a bad usage found after the command line was read (a value that
// only the work itself shows to be out of range): as AnswerCommandLine's, 2.
int PrintBadUsage(const char* program, const std::string& error, const std::string& usage);
