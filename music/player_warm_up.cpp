// Opening a module once so that libopenmpt's one-time tables exist before the show loads.
#include "music/player_warm_up.h"

#include <libopenmpt/libopenmpt.hpp>

#include <exception>
#include <ostream>
#include <streambuf>

namespace {

struct DiscardBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

}  // namespace

void WarmUpModulePlayer(const uint8_t* bytes, size_t size) {
    DiscardBuffer discard;
    std::ostream log(&discard);
    try {
        openmpt::module module(bytes, size, log);
    } catch (const std::exception&) {
        // Nothing readied: the show's own load builds the tables instead.
    }
}
