// What the page may read of the running show, for its status and its tests.
#include <emscripten.h>

#include "state/globals.h"

// The music position the show read last, as position * 256 + row; -1 before the
// show has its position record or after it has released it.
extern "C" EMSCRIPTEN_KEEPALIVE int WebShowMusicPosition() {
    return PlayerInfo ? PlayerInfo->position * 256 + PlayerInfo->row : -1;
}
