// The page's side of the music player (library_music.js over quillmoor-music.js):
// the audio worklet when the page could start sound, else libopenmpt on the show's
// own thread.
#pragma once

extern "C" {
// 1 when the page's audio worklet runs (the page starts it on the viewer's click).
int WebMusicOutputOpen();
void WebMusicOutputClose();
// Hands the module to libopenmpt (the worklet's, or with `onDemand` the page's own)
// and waits for its verdict: the channel count, or -1 when it rejects the module.
int WebMusicLoad(const char* bytes, int size, int onDemand);
// A seek: hands the module to the worklet as well, without waiting, to render
// `frames` frames out of hearing and play on from there at the show's next refresh.
void WebMusicCueWorklet(const char* bytes, int size, double frames);
// Renders on demand until `frames` frames since the load are done; each chunk's
// stamp arrives through WebMusicStampArrived. 0, or -1 when libopenmpt failed.
int WebMusicRenderTo(double frames);
// The audio context's frame the listener hears now (never going back).
double WebMusicHeardFrame();
void WebMusicSetVolume(int volume);
// Ends the module: silence from the next rendered chunk.
void WebMusicStop();

// Called by the page with each stamp: the frame the chunk ends before, and the
// position, row and pattern after it.
void WebMusicStampArrived(double endFrame, int position, int row, int pattern);
// Called by the page when the worklet's libopenmpt failed while the show had sound:
// the music goes on silently, rendered on demand, heard from `musicFrame` (frames
// since the load) on. 1 when the page is to load the module on its own thread and
// render it from the start; 0 when it renders on demand already (a seek's replay)
// or no module is playing.
int WebMusicWorkletFailed(double musicFrame);
}
