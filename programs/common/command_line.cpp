// Long options matched by name, operands collected for the programs that take
// them, values read strictly, and the answers every program gives.
#include "programs/common/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const CommandLineOption* FindOption(const std::vector<CommandLineOption>& options, const std::string& name) {
    for (const CommandLineOption& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

// "--" and "-x" are not operands; "-" (by custom standard input or output) is.
bool LooksLikeAnOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

bool ReadNumber(std::string_view text, uint32_t low, uint32_t high, uint32_t* value) {
    if (text.empty()) return false;
    uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > high) return false;
    }
    if (n < low) return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

bool ReadSize(std::string_view text, uint32_t low, uint32_t high, uint32_t* width, uint32_t* height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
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
        if (argument.rfind("--", 0) != 0 || argument.size() == 2)
            return (operands ? "unknown option '" : "unexpected argument '") + argument + "'";
        const size_t equals = argument.find('=');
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
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        else if (i + 1 < argc) value = argv[++i];
        else return "'" + dashed + "' needs a value (" + option->valueName + ")";
        if (!option->take(value.c_str()))
            return "bad value '" + value + "' for '" + dashed + "' (" +
                   (option->goodValues ? option->goodValues : option->valueName) + ")";
    }
    return "";
}

CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::vector<CommandLineOption> options,
                                   std::vector<std::string>* operands, std::string* error) {
    bool help = false, version = false;
    options.push_back({"help", nullptr, [&](const char*) { return help = true; }});
    options.push_back({"version", nullptr, [&](const char*) { return version = true; }});
    *error = ParseCommandLine(argc, argv, options, operands);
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
    if (std::fputs(text.c_str(), stdout) < 0 || std::fputc('\n', stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", texts.program, std::strerror(errno));
        return 1;
    }
    return 0;
}
