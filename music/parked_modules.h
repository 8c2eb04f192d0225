// Heard modules made ready in the background for a seek: each is opened and
// rendered from its first frame in exactly the render calls a run on the virtual
// clock made up to a timeline step's start, and parked there, two at each step.
// A seek takes one of the step it resumes at, and a replacement is made in the
// background at once. When none is ready there, it takes the one parked at the
// nearest step before, rendered that far in the first of the same calls, and
// renders it on itself; when there is none either, it waits, or renders an early
// step's module itself.
#pragma once
#include <libopenmpt/libopenmpt.hpp>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "music/module_open.h"

struct ParkedModule {
    std::unique_ptr<openmpt::module> module;
    size_t rendersDone = 0;  // how many of the calls asked for it has had
};

class ParkedModules {
public:
    ParkedModules() = default;
    ~ParkedModules() { Drop(); }
    ParkedModules(const ParkedModules&) = delete;
    ParkedModules& operator=(const ParkedModules&) = delete;

    bool Holds(const std::vector<char>& bytes, ModuleUse use) const {
        return !workers_.empty() && use == use_ && bytes == bytes_;
    }
    // Forgets every parked module and makes them, from now on, from `bytes` for `use`.
    void Reset(std::vector<char> bytes, ModuleUse use, uint32_t rate, uint32_t chunkFrames);
    // Parks modules at `slot` rendered in the calls of `renders` (slots in the
    // order of one run: each one's calls begin with those of the slots before).
    void Park(size_t slot, std::vector<uint32_t> renders);
    // A module for `slot`: nothing when none was asked for there or it cannot be
    // made, nor when none is ready at or before it and the slot's calls render fewer
    // than `ownBelowFrames` frames (the caller renders them sooner than a worker).
    ParkedModule Take(size_t slot, uint64_t ownBelowFrames = 0);
    void Drop();

private:
    static constexpr size_t Workers = 2;
    static constexpr size_t Depth = 2;  // modules parked at each slot
    struct Slot {
        std::vector<uint32_t> renders;
        std::vector<std::unique_ptr<openmpt::module>> ready;
        size_t making = 0;
        bool asked = false, failed = false;
    };
    void Work();
    // Under the lock: a slot that wants one more module, or none.
    bool NextWanted(size_t* slot) const;

    std::vector<char> bytes_;
    ModuleUse use_ = ModuleUse::Heard;
    uint32_t rate_ = 0, chunkFrames_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
