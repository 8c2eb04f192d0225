// The text console is the terminal: code page 437 lines written as UTF-8.
#include "platform/console.h"

#include <cstdio>

void PlatformConsoleLine(const uint8_t* cp437, size_t length) {
    const std::string line = Cp437ToUtf8(cp437, length);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
