// A scripted music position for tests of the effects that query the music: the
// real player is started and the module plays, the position record and its
// channel records come from PlayerGetMem as in start-up, but every query answers
// from the test's own function. So an Escape abort inside an effect releases
// and ends exactly what it would in the show. Installed for the life of the
// object; whatever the abort did not release is released after, and the
// previous player put back.
#pragma once
#include <stdexcept>

#include "platform/player.h"
#include "state/globals.h"

class FakePlayer {
public:
    explicit FakePlayer(uint16_t (*read)(PlayerInfoRecord*))
        : ops_{read, IgnoreVolume}, savedOps_(PlayerOps), savedInfo_(PlayerInfo), savedModule_(ModuleHandle) {
        PreparePlayer();
        StartPlayer();
        StartModuleFile(QUILLMOOR_SOURCE_DIR "/assets/quillmoor.s3m", 0, &ModuleHandle);
        void* block = nullptr;
        if (PlayerGetMem(20, &block) != 0) throw std::runtime_error("no position record");
        PlayerInfo = static_cast<PlayerInfoRecord*>(block);
        PlayerInfo->channelCount = ModuleChannelCount(ModuleHandle);
        if (PlayerGetMem(PlayerInfo->channelCount * 11u, &block) != 0) throw std::runtime_error("no channel records");
        PlayerInfo->channelRecords = static_cast<uint8_t*>(block);
        PlayerOps = &ops_;
    }
    ~FakePlayer() {
        if (PlayerInfo) {
            PlayerFreeMem(PlayerInfo->channelRecords);
            PlayerFreeMem(PlayerInfo);
        }
        if (ModuleHandle) EndModule(ModuleHandle);
        ShutPlayer();
        PlayerOps = savedOps_;
        PlayerInfo = savedInfo_;
        ModuleHandle = savedModule_;
    }
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

private:
    static uint16_t IgnoreVolume(uint8_t) { return 0; }

    PlayerOperations ops_;
    PlayerOperations* savedOps_;
    PlayerInfoRecord* savedInfo_;
    ModuleHandleType savedModule_;
};
