// Opening the show's module in libopenmpt, set up as the player plays it: looping
// for ever, no dither, the tick length kept. Music that is only counted, never
// heard (the silent device), is opened without its samples: the rows and orders
// fall on the same frames, since a tick's length in frames does not depend on what
// is mixed, and mixing nothing costs a fraction of mixing four channels.
#pragma once
#include <libopenmpt/libopenmpt.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

constexpr uint32_t MixingRate = 44100;

enum class ModuleUse { Heard, CountedOnly };

// Throws what libopenmpt throws for a file it cannot read.
std::unique_ptr<openmpt::module> OpenModule(const std::vector<char>& bytes, ModuleUse use, std::ostream& log);

// Renders one render call of `frames` frames of the module, thrown away, in
// chunks of `chunkFrames` and a rest: libopenmpt's mixing depends on where the
// chunks end, so a module that is to reach the same state as the player's must be
// cut the same way. `scratch` holds at least one chunk (2 * chunkFrames samples).
void RenderDiscarded(openmpt::module& module, uint32_t rate, uint32_t chunkFrames, uint32_t frames, int16_t* scratch);

// A log that goes nowhere: the player reports a module it cannot open in its own
// words, and libopenmpt's notes about a module it can are of no use to the viewer.
std::ostream& DiscardedLog();
