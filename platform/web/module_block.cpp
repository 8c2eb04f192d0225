// The music module as the show hands it to the player, for the page to make ready in
// the audio worklet while the title card is up (the show's own load then takes it
// at once).
#include <emscripten.h>

#include <cstdint>

#include "assets/assets.h"

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebModuleBytes() { return ModuleBlock; }

extern "C" EMSCRIPTEN_KEEPALIVE int WebModuleSize() { return static_cast<int>(sizeof ModuleBlock); }
