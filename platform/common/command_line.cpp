// Long options matched by name, values read strictly: a value with anything after
// its digits ("640x", "50%"), a sign, or too many digits is a bad value.
#include "platform/common/command_line.h"

#include <cstring>

namespace {

// Reads digits from `text` up to `end` (exclusive) into `value`, from low to high.
bool ReadDigits(const char* text, const char* end, uint32_t low, uint32_t high, uint32_t* value) {
    // Rejects an empty range, so "x480" and "640x" both fail in ReadSize.
    if (text == end) return false;
    uint64_t n = 0;
    for (const char* c = text; c != end; ++c) {
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(*c - '0');
        // Checked after each digit, so n stays at or below a 32-bit limit and the next
        // multiplication by ten cannot overflow.
        if (n > high) return false;
    }
    // Can only be judged after the last digit: with low 320, "640" passes through 6 and 64 first.
    if (n < low) return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

// The result points into `options`, so it holds only while that vector is unchanged; of two equal
// names the first wins.
const CommandLineOption* FindOption(const std::vector<CommandLineOption>& options, const std::string& name) {
    for (const CommandLineOption& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

bool ReadNumber(const char* text, uint32_t low, uint32_t high, uint32_t* value) {
    return ReadDigits(text, text + std::strlen(text), low, high, value);
}

bool ReadSize(const char* text, uint32_t low, uint32_t high, uint32_t* width, uint32_t* height) {
    // Splits at the first 'x'; a second one, as in "640x480x2", lands in the height and fails
    // there as a non-digit.
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    // Read into locals so that a bad height leaves the caller's width untouched too.
    uint32_t w = 0, h = 0;
    if (!ReadDigits(text, x, low, high, &w) || !ReadNumber(x + 1, low, high, &h)) return false;
    *width = w;
    *height = h;
    return true;
}

std::string ParseCommandLine(int argc, const char* const* argv, const std::vector<CommandLineOption>& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) return "unexpected argument '" + argument + "'";
        const size_t equals = argument.find('=');
        // For "--window=640x480" `equals` is 8, so the name is the 6 characters after the dashes.
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const CommandLineOption* option = FindOption(options, name);
        if (!option) return "unknown option '--" + name + "'";
        const std::string dashed = "--" + name;
        if (!option->valueName) {
            if (equals != std::string::npos) return "'" + dashed + "' takes no value";
            option->take(nullptr);
            continue;
        }
        std::string value;
        // "--name=" gives an empty value rather than taking the next argument; without '=', the
        // next argument is consumed even if it begins with dashes.
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        else if (i + 1 < argc) value = argv[++i];
        else return "'" + dashed + "' needs a value (" + option->valueName + ")";
        // The pointer is good only until this iteration ends, so `take` must copy text it keeps.
        if (!option->take(value.c_str()))
            return "bad value '" + value + "' for '" + dashed + "' (" + option->valueName + ")";
    }
    return "";
}
