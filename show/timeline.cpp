// The running order of the show.
#include "show/timeline.h"

#include "effects/title_reveal.h"

TimelineStepObserverFn TimelineStepObserver = nullptr;
TimelineResumeFn TimelineResume = nullptr;

namespace {

void SunObjectToInterlude() { SunObjectScene(20); }
void SunObjectToFadeOut() { SunObjectScene(24); }

// Between two of these the show keeps nothing but its global state.
void (*const Steps[TimelineStepCount])() = {
    BackdropScene,      EmblemSpinScene,      WhiteOutScene,  TitlePictureScene, ZoomScene,
    TitleWordsScene,    TitleRevealScene,     CreditPagesScene, SunObjectToInterlude, InterludeScene,
    SunObjectToFadeOut, FadeOutScene,         ClosingPagesScene, FinaleScene,     ClosingFadeScene,
};

}  // namespace

void RunTimelineFrom(size_t step) {
    for (size_t k = step; k < TimelineStepCount; ++k) {
        if (TimelineStepObserver) TimelineStepObserver(k);
        Steps[k]();
    }
}

void RunTimeline() {
    PrepareTimeline();
    RunTimelineFrom(0);
}
