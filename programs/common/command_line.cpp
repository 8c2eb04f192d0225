// Long options matched by name, operands collected for the programs that take
// them, values read strictly, and the answers every program gives.
#include "programs/common/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The first match wins, and ReadCommandLine appends its own help and version last, so a program's
// option of the same name would hide them. The pointer goes into the caller's vector and holds
// only while that is unchanged.
const CommandLineOption* FindOption(const std::vector<CommandLineOption>& options, const std::string& name) {
    for (const CommandLineOption& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

// "--" and "-x" are not operands; "-" (by custom standard input or output) is.
bool LooksLikeAnOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// The length of the UTF-8 sequence of a printable character starting at `text[i]`
// (U+00A0 and up, not a surrogate, at most U+10FFFF), or 0.
size_t PrintableUtf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    // A continuation byte (0x80 to 0xBF) cannot start a character and gives 0, as ASCII does.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // The length is checked here because the loop below reads the continuation bytes without
    // looking at the end of the text.
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3 A9
    // this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t code = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    static constexpr uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are not UTF-8
    // U+0080 to U+009F are control characters, so they are refused although well encoded. C0 AF
    // would decode to 0x2F, below the 0x80 that two bytes need, and is refused too.
    if (code < Smallest[length] || code < 0xA0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// `text` escaped up to `longest` bytes (whole characters), and the rest cut.
std::string Escaped(std::string_view text, size_t longest) {
    std::string shown;
    size_t i = 0;
    // The limit counts bytes of input, not of output, and is tested only between characters: a
    // three-byte character starting at byte 59 is still shown whole.
    while (i < text.size() && i < longest) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++i;
        } else if (const size_t length = PrintableUtf8Length(text, i)) {
            shown.append(text.substr(i, length));
            i += length;
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += Hex[c >> 4];
            shown += Hex[c & 0xF];
            // Only one byte is passed over, so the next may start a good character: E2 28 becomes
            // \xE2 and then "(".
            ++i;
        }
    }
    if (i < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

}  // namespace

std::string ShownArgument(std::string_view text) { return Escaped(text, 60); }

std::string EscapedText(std::string_view text) { return Escaped(text, text.size()); }

bool ReadNumber(std::string_view text, uint32_t low, uint32_t high, uint32_t* value) {
    if (text.empty()) return false;
    uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // No overflow however long the text: n is at most `high`, below 2^32, before each step,
        // and ten times that fits easily in 64 bits. Leading zeros are accepted.
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > high) return false;
    }
    if (n < low) return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

bool ReadSize(std::string_view text, uint32_t low, uint32_t high, uint32_t* width, uint32_t* height) {
    // Splits at the first "x": "640x480x2" leaves "480x2" for the height, which ReadNumber
    // refuses.
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // Read into locals so that a bad height leaves both outputs untouched.
    uint32_t w = 0, h = 0;
    if (!ReadNumber(text.substr(0, x), low, high, &w) || !ReadNumber(text.substr(x + 1), low, high, &h)) return false;
    *width = w;
    *height = h;
    return true;
}

std::string ParseCommandLine(int argc, const char* const* argv, const std::vector<CommandLineOption>& options,
                             std::vector<std::string>* operands) {
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (operands) {
            if (onlyOperands || !LooksLikeAnOption(argument)) {
                operands->push_back(argument);
                continue;
            }
            if (argument == "--") {
                onlyOperands = true;
                continue;
            }
        }
        // With operands, what arrives here starts with a dash and is not "--"; without them, plain
        // words and "--" itself also end here.
        if (argument.rfind("--", 0) != 0 || argument.size() == 2)
            return (operands ? "unknown option '" : "unexpected argument '") + ShownArgument(argument) + "'";
        const size_t equals = argument.find('=');
        // For "--size=640x480" the "=" is at 6, so the name is the 4 characters from 2. Only the
        // first "=" splits, and the value may hold more.
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const CommandLineOption* option = FindOption(options, name);
        if (!option) return "unknown option '--" + ShownArgument(name) + "'";
        const std::string dashed = "--" + name;
        if (!option->valueName) {
            if (equals != std::string::npos) return "'" + dashed + "' takes no value";
            option->take(nullptr);
            continue;
        }
        std::string value;
        // "--name=" gives an empty value and does not reach for the next argument. Without "=",
        // the next argument is the value even if it starts with dashes.
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        else if (i + 1 < argc) value = argv[++i];
        else return "'" + dashed + "' needs a value (" + option->valueName + ")";
        // The pointer is good only during this call, so `take` must copy what it keeps.
        if (!option->take(value.c_str()))
            return "bad value '" + ShownArgument(value) + "' for '" + dashed + "' (" +
                   (option->goodValues ? option->goodValues : option->valueName) + ")";
    }
    return "";
}

CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::vector<CommandLineOption> options,
                                   std::vector<std::string>* operands, std::string* error) {
    bool help = false, version = false;
    // Added to this function's own copy of the options, as the functions refer to its locals. The
    // assignment's result, true, also tells the parser that the option was taken.
    options.push_back({"help", nullptr, [&](const char*) { return help = true; }});
    options.push_back({"version", nullptr, [&](const char*) { return version = true; }});
    *error = ParseCommandLine(argc, argv, options, operands);
    // Parsing goes on after --help, so "--help --bogus" is a bad usage and not a request for help.
    if (!error->empty()) return CommandLineRequest::BadUsage;
    if (help) return CommandLineRequest::Help;
    if (version) return CommandLineRequest::Version;
    return CommandLineRequest::Run;
}

int PrintBadUsage(const char* program, const std::string& error, const std::string& usage) {
    std::fprintf(stderr, "%s: %s\n%s\n", program, error.c_str(), usage.c_str());
    return 2;
}

int AnswerCommandLine(CommandLineRequest request, const CommandLineTexts& texts, const std::string& error) {
    if (request == CommandLineRequest::BadUsage) return PrintBadUsage(texts.program, error, texts.usage);
    const std::string& text = request == CommandLineRequest::Help ? texts.help : texts.version;
    // Output may sit in the buffer until the flush, so a full disk can show only there. The chain
    // stops at the first failure, leaving its errno for the message.
    if (std::fputs(text.c_str(), stdout) < 0 || std::fputc('\n', stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", texts.program, std::strerror(errno));
        return 1;
    }
    return 0;
}
