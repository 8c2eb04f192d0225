// The player's error end, the same for every player.
#include <string>

#include "platform/player.h"
#include "platform/console.h"
#include "platform/process.h"

void PlayerFail(const char* message) {
    const std::string line = std::string("MIDAS Error: ") + message;
    PlatformConsoleLine(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    ShutPlayer();
    // A failure must not look like success to whoever started the show.
    PlatformExit(1);
}
