// The scene timeline: one straight sequence of scenes, each ending on its cue.
#pragma once
#include <cstdint>

// Readies the font strip, the two work buffers and the start-up tables.
void PrepareTimeline();

void BackdropScene();
void EmblemSpinScene();
void WhiteOutScene();
void TitlePictureScene();
void ZoomScene();
void TitleWordsScene();
// (TitleRevealScene lives with its effect, effects/title_reveal.h.)
void CreditPagesScene();
void SunObjectScene(uint16_t endPosition);
void InterludeScene();
void FadeOutScene();
void ClosingPagesScene();
void FinaleScene();
void ClosingFadeScene();

// The whole timeline in order, from the preparation to the end of the closing fade.
void RunTimeline();
