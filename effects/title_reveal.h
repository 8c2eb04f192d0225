// The title reveal: the palette turns white, the title line completes the third
// word's row, and the picture fades back in while the mascot waves.
#pragma once

// Runs the whole scene straight on Screen: all 256 DAC entries white, the line
// "ALWAYS_CURIOUS_AS_US" over row 130, then one frame per pass: white levels
// 32 down to 1 (one per frame, never 0) and the mascot wave with a row step that
// settles from 45 to 6. Ends in the first frame from the 33rd on whose query
// shows position 8 or later; no Escape test. Leaves LoopI = the wave phase
// (0..255) for the credit pages, LoopM = 40.
// Called by the timeline between the title words and the credit pages.
void TitleRevealScene();
