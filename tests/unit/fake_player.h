// A scripted player in place of the real one, for tests of the effects that query
// the music: installed for the life of the object, the previous one put back after.
#pragma once
#include "show/globals.h"

class FakePlayer {
public:
    explicit FakePlayer(uint16_t (*read)(PlayerInfoRecord*))
        : ops_{read, IgnoreVolume}, savedOps_(PlayerOps), savedInfo_(PlayerInfo) {
        PlayerOps = &ops_;
        PlayerInfo = &info_;
    }
    ~FakePlayer() {
        PlayerOps = savedOps_;
        PlayerInfo = savedInfo_;
    }
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    PlayerInfoRecord& info() { return info_; }

private:
    static uint16_t IgnoreVolume(uint8_t) { return 0; }

    PlayerOperations ops_;
    PlayerInfoRecord info_{};
    PlayerOperations* savedOps_;
    PlayerInfoRecord* savedInfo_;
};
