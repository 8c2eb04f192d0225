// The scene timeline: one straight sequence of scenes, each ending on its cue.
#pragma once
#include <cstddef>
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

// The timeline's steps: the scenes above in their order (the sun object twice).
constexpr size_t TimelineStepCount = 15;
// The steps from `step` to the end, without the preparation: the show's state must
// be what the uninterrupted run leaves at that step's start (show/show_snapshot.h).
void RunTimelineFrom(size_t step);

// Called at the start of every step, before its scene (null: nothing is called),
// so that a back end can keep the state there.
using TimelineStepObserverFn = void (*)(size_t step);
extern TimelineStepObserverFn TimelineStepObserver;
// When set, start-up ends by calling it instead of running the whole timeline: it
// restores the state kept at a step's start and answers that step, run from there.
using TimelineResumeFn = size_t (*)();
extern TimelineResumeFn TimelineResume;
