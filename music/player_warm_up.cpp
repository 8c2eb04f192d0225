// Opening the module once so that libopenmpt's one-time tables exist before the show loads.
#include "music/player_warm_up.h"

#include <exception>
#include <vector>

#include "music/module_open.h"

void WarmUpModulePlayer(const uint8_t* bytes, size_t size) {
    try {
        // Opened as the show's player opens it, so the same tables are built.
        OpenModule(std::vector<char>(bytes, bytes + size), ModuleUse::Heard, DiscardedLog());
    } catch (const std::exception&) {
        // Nothing readied: the show's own load builds the tables instead.
    }
}
