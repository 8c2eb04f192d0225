// The player's memory service: blocks for the show's position record.
#include <cstdlib>
#include <unordered_map>

#include "platform/player.h"

namespace {
// Conventional memory left for the show's blocks; a size that does not fit fails.
uint32_t FreeMemory = 300000;
std::unordered_map<void*, uint32_t> Blocks;
}  // namespace

void PlayerSetFreeMemory(uint32_t bytes) { FreeMemory = bytes; }

uint16_t PlayerGetMem(uint32_t size, void** block) {
    *block = nullptr;
    if (size > FreeMemory) return 2;  // "Out of conventional memory"
    if (size >= 65530) return 4;      // "Invalid conventional memory block"
    void* p = std::calloc(1, size == 0 ? 1 : size);
    if (!p) return 2;
    FreeMemory -= size;
    Blocks[p] = size;
    *block = p;
    return 0;
}

uint16_t PlayerFreeMem(void* block) {
    const auto it = Blocks.find(block);
    if (block == nullptr || it == Blocks.end()) return 4;
    FreeMemory += it->second;
    Blocks.erase(it);
    std::free(block);
    return 0;
}
