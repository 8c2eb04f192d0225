// The command line of the show's programs: GNU-style long options ("--name",
// "--name VALUE" or "--name=VALUE"), each taken by a function of the program's
// own, and the readers for the values they take.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CommandLineOption {
    const char* name;       // without the dashes: "window"
    const char* valueName;  // what the value is ("WIDTHxHEIGHT"), or null for a switch
    // Takes the option; `value` is null for a switch. False when the value is bad.
    std::function<bool(const char* value)> take;
};

// Takes every argument after argv[0] in order. Returns "" when all were taken,
// otherwise one line saying what is wrong with the first one that was not (the
// options taken before it stay taken).
std::string ParseCommandLine(int argc, const char* const* argv, const std::vector<CommandLineOption>& options);

// A decimal number from low to high, digits only.
bool ReadNumber(const char* text, uint32_t low, uint32_t high, uint32_t* value);
// "WIDTHxHEIGHT", each a decimal number from low to high.
bool ReadSize(const char* text, uint32_t low, uint32_t high, uint32_t* width, uint32_t* height);
