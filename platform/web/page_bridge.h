// The page's side of the web back end (library_web.js over quillmoor-page.js):
// what the back end asks of the page, and what the page calls back.
#pragma once
#include <cstdint>

extern "C" {
// Sleeps at least `ms` milliseconds (0: just lets the page run its events); the
// page draws, takes keys and music stamps meanwhile.
void WebSleepMs(double ms);
// Never returns: the show has ended and its thread stops here for good.
void WebHalt();
// Never returns: a paused seek has shown its target, and the show's thread stays
// here until the page starts the program afresh for the next control.
void WebHoldPaused();
// The page's clock, milliseconds (performance.now()).
double WebNowMs();
// Graphics mode shows the picture, text mode takes it down for the console line.
void WebGraphicsMode(int on);
// One line of the console, UTF-8.
void WebConsoleLine(const char* utf8);
// One line about something outside the show (no sound), shown as a message.
void WebWarn(const char* message);
// The show has ended with `status`.
void WebShowEnded(int status);
// Milliseconds since 1970 / 10, the wall clock the slogan draw is seeded from.
double WebWallCentiseconds();
// A scene starts (for the page's state and its tests); refresh: the refreshes
// sampled so far in the test mode and in a seek's replay, -1 in real time (the page counts them itself);
// lost and retracesSeen: the refreshes the show has lost to being held back so far,
// and the retrace starts it has seen (show_waits.h's RefreshesLost, RetraceStartsSeen).
void WebSceneStarted(const char* name, double refresh, double lost, double retracesSeen);
// Real time: refresh `number` was sampled for presentation, `lateMs` after its pulse
// started; `changed` when it shows another picture than the refresh sampled before;
// `retracesSeen` the retrace starts the show had seen by then.
void WebRefreshSampled(double number, double lateMs, int changed, double retracesSeen);
// Real time: a picture other than the one the page took last waits to be presented.
void WebPictureChanged();
// Test mode: the seed the page gave is not a number the show takes; nothing runs.
void WebTestRefused(const char* reason);
// Test mode: the hash of refresh `number`.
void WebTestRefreshHash(double number, const char* hash);

// Called by the page:
// A key event of the page, by its DOM code ("Escape", "KeyA", ...).
void WebKeyEvent(const char* code, int pressed);
// The viewer's controls: platform/web/viewer.cpp.
int WebViewerControlOfKey(const char* code, int paused);
const double* WebApplyViewerControl(int control, double shown, int paused, double seekTarget, const double* starts,
                                    int count, double lastRefresh);
// The newest sampled refresh as 320x400 RGBA pixels, when one came since the last
// call; else null.
const uint8_t* WebTakeNewestPicture();
}
