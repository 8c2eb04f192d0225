// Loading the module file: the bytes, and the format check the show's player makes.
#include "music/module_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/player.h"

namespace {

// The whole file into `bytes`; 0, or the error code of what went wrong.
uint16_t ReadWholeFile(const char* fileName, std::vector<char>* bytes) {
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 23 : 13;  // "File does not exist", "Unable to open file"
    char block[16384];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return 14;  // "Unable to read file"
        }
        if (n == 0) break;
        bytes->insert(bytes->end(), block, block + n);
    }
    close(fd);
    return 0;
}

}  // namespace

void LoadModuleFileOrFail(const char* fileName, std::vector<char>* bytes) {
    const uint16_t loadError = ReadWholeFile(fileName, bytes);
    if (loadError != 0) PlayerFail(PlayerErrorText[loadError]);
    if (bytes->size() < 96 || (*bytes)[29] != 16 || std::memcmp(bytes->data() + 44, "SCRM", 4) != 0)
        PlayerFail("Unknown module format");
}
