// The inner seam of the SDL back end: what its sources hand each other. Each
// source implements one service of the platform seam (platform/*.h):
//
//   window.cpp        window and presentation (display_platform.h): the window, the
//                     refresh slots between the two threads, the window thread's wake
//   sound_output.cpp  sound (sound_output.h) over SDL audio
//   sound_server.cpp  which server answers for SDL's PulseAudio driver (sound_server.h;
//                     no SDL there, the unit tests check it)
//   clock.cpp         clock and waits (clock.h, time_of_day.h, PlatformWaitUntil)
//   keyboard.cpp      keyboard (keyboard.h): key events of the show, shortcut keys
//   process.cpp       process and console (process.h, console.h): the show's thread,
//                     quit requests, the exit status, standard output and error
//   viewer.cpp        the viewer's controls over the running show
//   desktop.cpp       the desktop program's run (desktop.h, what its entry in
//                     programs/intro/ calls) and the window thread's loop
//
// Three threads. The window thread is the process's main thread: it owns SDL video
// and makes every window call. The show's thread runs ShowMain and does the back
// end's work inside its sleeps (sampling the display, taking a quit request).
// SDL's audio thread only runs the sound output's callback.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

// --- window.cpp ----------------------------------------------------------------------

// The run (desktop.cpp), before OpenShowWindow: start in full screen, and the window's first size
// (0 x 0: the default, fitted to the desktop).
void ChooseWindow(bool fullScreen, int width, int height);
// The run (desktop.cpp), before the show's thread starts: present the refreshes gently (--gentle,
// platform/common/gentle_picture.h).
void ChooseGentlePresentation(bool gentle);
// Window thread, once at start, while no other thread of the program runs: SDL
// video on a real display. SDL's start may fork (D-Bus starting a session bus, when
// none is given), and the child runs on with only this thread, so no other thread
// may hold a lock then (an allocator's). False (SDL error set, with SDL's own
// reasons) when there is none; SDL's invisible video drivers count only when asked
// for by name (SDL_VIDEODRIVER).
bool StartShowVideo();
// Window thread, once after StartShowVideo: the hidden window with its renderer.
// False (SDL error set) when no window can be opened.
bool OpenShowWindow();
void CloseShowWindow();

// Window thread, once per look: follows the show's mode (window shown or hidden),
// takes the newest sampled refresh and presents it when it changed the picture or
// the window needs drawing again.
void UpdateShowWindow();
// Window thread: the window was exposed or resized and must be drawn whole.
void MarkWindowDamaged();
// Window thread: full screen on the desktop's own mode, or back to the window; the
// mouse pointer is hidden in full screen.
void ToggleFullScreen();

// Show's thread, once per refresh at the first look at the clock after its pulse
// starts (platform/common/show_waits.h's latch), `pulsesPassed` pulses after the
// sample before: samples Screen, the DAC and the scan-line value; a sample that
// differs from the last one becomes the newest refresh and wakes the window thread.
void SampleDisplay(uint64_t pulsesPassed);
// Show's thread: the display model still shows the refresh last handed over, so a
// sample now would hand over nothing (presented gently: and the presentation has
// come to show it exactly).
bool DisplayHandedOver();

// --- window_wake.cpp ---------------------------------------------------------------

// Window thread, once the window is made and before the show's thread starts: how
// the window thread will sleep and be woken (see WaitForWindowEvent).
void PrepareWindowWake(SDL_Window* window);
// Window thread: the next event from the desktop, or false after `timeoutMs` or a
// wake from WakeWindowThread with no event. On X11 it sleeps in poll on the X
// connection and an eventfd; on other drivers in SDL_WaitEventTimeout.
bool WaitForWindowEvent(SDL_Event* event, int timeoutMs);
// Any thread except a signal handler: wakes the window thread (one wake at a time
// on its way): a write to the eventfd, or on other drivers an SDL event of the show's own.
void WakeWindowThread();
// Window thread: true for that SDL event, which it then takes (the next wake may come).
bool TakeWakeEvent(const SDL_Event& event);

// --- sound_output.cpp ------------------------------------------------------------------

// The run (desktop.cpp), before any other thread: whether to open a sound output at all (--mute
// opens none) and its level in percent, applied to what the player renders.
void ChooseSoundOutput(bool wanted, uint32_t levelPercent);
// The run (desktop.cpp), right after SDL video has started: asks the sound server on a thread of its
// own whether it answers and which it is, unless no sound output is wanted or
// SDL_AUDIODRIVER names a driver that does not reach it.
void AskSoundServerAside();
// The run (desktop.cpp), before the show's thread starts (SDL probes its sound drivers noisily):
// waits for the server's answer (a second at most) and starts SDL audio unless no
// sound output is wanted or the server took the connection and never answered;
// the show then plays silently, and SoundOutputOpen says why.
void PrepareSoundOutput();

// Main, last, once no thread of ours but the window's runs: SDL shut down, except
// its audio when PrepareSoundOutput started it. The show has closed its device by
// then; what SDL audio still runs is its driver's device watch (ALSA's scans the
// devices every 5 s on a thread SDL puts at the lowest priority), which has nothing
// to finish, and quitting it waits for a scan under way: on a busy machine that
// thread gets almost no processor, and the ended show's process stayed for seconds.
// The process's exit ends the watch.
void QuitSdl();

// Window thread: SDL says an audio device is gone (SDL_AUDIODEVICEREMOVED). For the
// show's output (its sound server killed or restarted) one line says the show
// plays on silently; the music's timing holds.
void HandleSoundDeviceRemoved(const SDL_AudioDeviceEvent& event);

// --- clock.cpp --------------------------------------------------------------------

// Sets the clock's zero to now, and hands the show's waits the display's sample for
// their once-per-refresh latch (SetRefreshSampling). Called once by the desktop run
// before the show's thread starts.
void StartPlatformClock();
// The run (desktop.cpp), just before the show's thread starts: moves the clock forward by less than
// a refresh, so that the next retrace pulse starts `leadNs` from now. The retrace
// runs freely, as a VGA card's does, so its phase at start-up is arbitrary.
void AlignRefreshPhase(uint64_t leadNs);
// Signal handlers: CLOCK_MONOTONIC, untouched by replays.
uint64_t MonotonicClockNs();
// Sound_output.cpp, show's thread, as the clock goes live after a replay: the
// music the replay rendered goes on on the device from the frame reached, or on
// the clock when there is no device.
void SoundOutputGoLive();
// Show's thread: sleeps until the clock reads `ns`, or a quit request or a signal
// arrives.
void SleepUntilClockNs(uint64_t ns);
// Any thread, and signal handlers: ends the show's thread's sleep at once.
void WakeShowThread();

// --- keyboard.cpp ------------------------------------------------------------------

// Window thread: a key event of the window. F11 and Alt+Enter toggle full screen
// (their releases are the window's too); every other key with a PC scan code
// becomes the show's latest raw key event (key repeats arrive as presses).
void HandleKeyEvent(const SDL_KeyboardEvent& key);

// --- viewer.cpp --------------------------------------------------------------------
// The viewer's controls (platform/common/viewer_controls.h) over the running show.

// The run (desktop.cpp), before the window opens and before any other thread (each makes the scene
// table first, by a hidden run of the whole show): --start's refresh (past the end:
// the last one), --start-scene's name or number (false when no scene has it).
void ChooseStartRefresh(uint64_t refresh);
bool ChooseStartScene(const std::string& name);
// Window thread: a key event of the window that is a viewer's control (Space, the
// arrows, Page Up and Down, Home; "." and "," and Escape while paused) is taken
// here, its release too, and never reaches the show. True when taken.
bool HandleViewerKey(const SDL_KeyboardEvent& key);
// Show's thread, in its waits: a control has come: leaves the running show (throws).
void TakeViewerControls();
// Show's thread, as its clock goes live after a replay, the target sampled: leaves
// the show again when the control asked to stay paused there (throws).
void ViewerWentLive();
// Show's thread: the display was sampled at pulse `pulse`, so the refresh on screen
// is the one that pulse samples (state/refresh_clock.h; pulse 0: refresh 0 next).
void NoteSampledPulse(uint64_t pulse);
// The show's thread's body: the show, run again as the controls ask.
void RunViewedShow();
// PlatformExit during the scene table's hidden run: back to its maker (throws).
bool ViewerTableRunActive();
[[noreturn]] void EndTableRun();

// --- process.cpp -------------------------------------------------------------------

// The show's thread's entry: runs ShowMain until PlatformExit.
void RunShowThread();

// A quit asked from outside the show: status 0 for a closed window, 128 + signal
// number for SIGHUP, SIGINT, SIGQUIT and SIGTERM. The first request wins.
void RequestQuit(int status);
// Installs the handlers of SIGHUP, SIGINT, SIGQUIT and SIGTERM (the first signal
// only records the request; another one a second or more after it ends the
// process at once, removing the module copy, with the first request's status),
// and ignores SIGPIPE (a closed standard output is reported, not fatal).
void InstallQuitSignals();
// Show's thread, at every wake of its sleeps: a pending quit request ends the show
// here, with the releases of the Escape abort (QuitShow). Taken once.
void TakeQuitRequest();

// Window thread: true once the show has ended, with its exit status.
bool ProcessExitRequested(int& status);

// Silences standard error for the lifetime of the object: SDL's video and sound
// back ends probe noisily there (Wayland without a session, ALSA without a card),
// while the show tells the user once, in its own words, what could not be opened.
// Used only in the desktop run while no other thread of ours runs, so nothing another thread
// writes there (a sanitizer's report) is lost.
class QuietStandardError {
  public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;  // the real standard error, or -1 when it could not be kept
};
