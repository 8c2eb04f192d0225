// The running order of the show.
#include "show/timeline.h"

#include "effects/title_reveal.h"

// Runs the scenes in a fixed order, since many start from buffers or counters left earlier.
void RunTimeline() {
    PrepareTimeline();
    BackdropScene();
    EmblemSpinScene();
    WhiteOutScene();
    TitlePictureScene();
    ZoomScene();
    TitleWordsScene();
    TitleRevealScene();
    CreditPagesScene();
    // Leaves BackBuffer alone, so InterludeScene can show the composition again.
    SunObjectScene(20);
    InterludeScene();
    SunObjectScene(24);
    FadeOutScene();
    ClosingPagesScene();
    FinaleScene();
    ClosingFadeScene();
}
