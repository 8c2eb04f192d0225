// Window and presentation: the window, the picture in it, and the hand-over of
// sampled refreshes from the show's thread. With a GPU: the 320x400 picture texture
// is first enlarged by whole pixels (nearest) into a second texture, then smoothly
// fitted into the largest 4:3 rectangle of the window, so scan lines stay even at
// any size, presented at the monitor's vsync. Where OpenGL is only a software
// rasteriser (no GPU: virtual machines, virtual X displays), the processor
// stretches the picture straight into the window's own image instead, at a
// fraction of the cost. Graphics mode shows the window, text mode hides it: the
// console is the terminal.
#include <SDL.h>
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/common/changed_picture.h"
#include "platform/common/gentle_picture.h"
#include "platform/common/picture_area.h"
#include "platform/common/picture_hand_over.h"
#include "platform/common/refresh_hand_over.h"
#include "platform/common/show_replay.h"
#include "platform/display_platform.h"
#include "platform/sdl/backend.h"
#include "video/display.h"

namespace {

// --- where the picture goes ----------------------------------------------------------

// The 320x400 scan-line picture: 400 scan lines of 320 pixels.
constexpr int PictureWidth = RefreshWidth;
constexpr int PictureHeight = RefreshLines;

// --- the window (window thread only) -----------------------------------------------

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;  // null when the processor draws into the window's image
SDL_Texture* Picture = nullptr;    // 320x400, one texel per pixel of a scan line
SDL_Texture* Enlarged = nullptr;   // Picture at whole multiples, or null without render targets
int EnlargedX = 0, EnlargedY = 0;  // the multiples Enlarged was made for
int MaxTextureWidth = 0, MaxTextureHeight = 0;
bool FullScreen = false;
ChangedPicture Shown;  // the latest refresh's picture, and what changed since the last present

bool StartFullScreen = false;  // --fullscreen: full screen when first shown
int ChosenWidth = 0, ChosenHeight = 0;  // --window, or 0 x 0

bool Visible = false;         // the window is shown
bool PictureChanged = false;  // a new refresh to present
bool WindowDamaged = true;    // shown, exposed or resized: the whole window needs drawing

// The window's first size: the one chosen, else 1280x960, or the largest 4:3 size
// in steps of 64x48 that fits the desktop, or on a desktop smaller than 320x240 the
// largest 4:3 size that fits it (the picture then shown at less than its own size).
void InitialWindowSize(int& width, int& height) {
    if (ChosenWidth > 0 && ChosenHeight > 0) {
        width = ChosenWidth;
        height = ChosenHeight;
        return;
    }
    width = 1280;
    height = 960;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    while ((width > usable.w || height > usable.h) && width > 320) {
        width -= 64;
        height -= 48;
    }
    if (width <= usable.w && height <= usable.h) return;
    width = std::min(usable.w, usable.h * 4 / 3);
    height = std::max(1, width * 3 / 4);
    width = std::max(1, width);
}

// The whole multiple kept within the texture limit.
int WholeMultipleWithin(int target, int size, int limit) {
    int m = WholeMultiple(target, size);
    if (limit > 0 && m * size > limit) m = limit / size > 0 ? limit / size : 1;
    return m;
}

// Makes Enlarged the right size for `area`; false when it cannot be had.
bool PrepareEnlarged(const PictureArea& area) {
    const int mx = WholeMultipleWithin(area.w, PictureWidth, MaxTextureWidth);
    const int my = WholeMultipleWithin(area.h, PictureHeight, MaxTextureHeight);
    if (Enlarged && mx == EnlargedX && my == EnlargedY) return true;
    if (Enlarged) SDL_DestroyTexture(Enlarged);
    Enlarged = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, PictureWidth * mx,
                                 PictureHeight * my);
    if (!Enlarged) return false;
    SDL_SetTextureScaleMode(Enlarged, SDL_ScaleModeLinear);
    EnlargedX = mx;
    EnlargedY = my;
    return true;
}

// True when the renderer's OpenGL driver is a software rasteriser.
bool RendersOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // opengl, opengles2
    using GetStringFn = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int GlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(GlRenderer));
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software Rasterizer");
}

// Whether an OpenGL renderer could run on a GPU: not without a kernel graphics
// driver (no render node in /dev/dri) or when Mesa is told to rasterise on the
// processor. Then the renderer is not even tried: making one loads the OpenGL
// driver and starts its threads, some 40 ms before the first picture, only to find
// the software rasteriser and throw it away.
bool MayHaveGpu() {
    const char* software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software && *software && std::strcmp(software, "0") != 0) return false;
    DIR* devices = opendir("/dev/dri");
    if (!devices) return false;
    bool renderNode = false;
    while (const dirent* entry = readdir(devices))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) renderNode = true;
    closedir(devices);
    return renderNode;
}

void DestroyWindowAndRenderer() {
    if (Enlarged) SDL_DestroyTexture(Enlarged);
    if (Picture) SDL_DestroyTexture(Picture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Enlarged = Picture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
}

bool CreateHiddenWindow() {
    int width = 0, height = 0;
    InitialWindowSize(width, height);
    Window = SDL_CreateWindow("Quillmoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    return Window != nullptr;
}

// The accelerated renderer with vsync and the picture texture, black until the
// first refresh. False when there is none, or only a software one.
bool CreateGpuRenderer() {
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!Renderer || RendersOnProcessor(Renderer)) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(Renderer, &info) == 0) {
        MaxTextureWidth = info.max_texture_width;
        MaxTextureHeight = info.max_texture_height;
    }
    Picture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PictureWidth,
                                PictureHeight);
    if (!Picture) return false;
    SDL_SetTextureScaleMode(Picture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(Picture, SDL_BLENDMODE_NONE);
    SDL_UpdateTexture(Picture, nullptr, Shown.rgb, PictureWidth * 4);
    return true;
}

void PresentWithGpu() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(Renderer, &width, &height);
    const PictureArea area = FitPicture(width, height);
    const SDL_Rect rect{area.x, area.y, area.w, area.h};
    SDL_Texture* shown = Picture;
    if (SDL_RenderTargetSupported(Renderer) && PrepareEnlarged(area)) {
        SDL_SetRenderTarget(Renderer, Enlarged);
        SDL_RenderCopy(Renderer, Picture, nullptr, nullptr);
        SDL_SetRenderTarget(Renderer, nullptr);
        shown = Enlarged;
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, shown, nullptr, &rect);
    SDL_RenderPresent(Renderer);
}

// The window's own image (an X shared-memory image, not a stand-in texture). Only
// the rows of changed scan lines are drawn and sent, unless the whole window needs it.
void PresentWithProcessor(bool wholeWindow) {
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface) return;
    const uint32_t format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
        // Any other pixel layout: let SDL convert while it stretches.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(Shown.rgb, PictureWidth, PictureHeight, 32,
                                                                   PictureWidth * 4, SDL_PIXELFORMAT_RGB888);
        if (!picture) return;
        const PictureArea area = FitPicture(surface->w, surface->h);
        SDL_Rect rect{area.x, area.y, area.w, area.h};
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_BlitScaled(picture, nullptr, surface, &rect);
        SDL_FreeSurface(picture);
        SDL_UpdateWindowSurface(Window);
        return;
    }
    if (SDL_LockSurface(surface) != 0) return;
    const FrameRect drawn = DrawPicture(Shown, wholeWindow, static_cast<uint32_t*>(surface->pixels),
                                        surface->pitch / 4, surface->w, surface->h);
    SDL_UnlockSurface(surface);
    if (drawn.w == 0 || drawn.h == 0) return;
    // One rectangle around everything drawn: the X server copies it from the shared
    // image in one piece, and a narrow one (a credit page's wave panel) costs it little.
    const SDL_Rect rect{drawn.x, drawn.y, drawn.w, drawn.h};
    SDL_UpdateWindowSurfaceRects(Window, &rect, 1);
}

// Shows the window (raised; in full screen the first time when asked for) or
// hides it, leaving full screen first.
void SetShowWindowVisible(bool visible) {
    if (visible) {
        SDL_ShowWindow(Window);
        SDL_RaiseWindow(Window);
        if (StartFullScreen && !FullScreen) ToggleFullScreen();
        StartFullScreen = false;
    } else {
        if (FullScreen) ToggleFullScreen();
        SDL_HideWindow(Window);
    }
}

// Turns a sampled refresh into the picture (the 6-bit to 8-bit and scan-line rules
// are RefreshToRgb's). False when it shows the same picture as the one already
// shown, which then needs no new present.
bool UploadRefresh(const Refresh& refresh) {
    if (!TakeRefresh(Shown, refresh)) return false;
    if (Renderer) SDL_UpdateTexture(Picture, nullptr, Shown.rgb, PictureWidth * 4);
    return true;
}

// The same for a picture the gentle presentation has made.
bool UploadPicture(const uint32_t* rgb) {
    if (!TakePicture(Shown, rgb)) return false;
    if (Renderer) SDL_UpdateTexture(Picture, nullptr, Shown.rgb, PictureWidth * 4);
    return true;
}

// Draws the picture into the window and presents it at the monitor's vsync.
// `wholeWindow` after the window was shown, exposed or resized; otherwise the
// processor's own drawing may send only the changed rows.
void PresentPicture(bool wholeWindow) {
    if (Renderer)
        PresentWithGpu();
    else
        PresentWithProcessor(wholeWindow);
    ForgetChanges(Shown);
}

// SDL's video drivers that show nothing: offscreen, dummy, and dummy with evdev input.
bool IsInvisibleDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

// The display variables that would have led to a visible driver, for the reason.
std::string DisplayVariables() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return std::string("DISPLAY is '") + (x11 ? x11 : "") + "', WAYLAND_DISPLAY '" + (wayland ? wayland : "") + "'";
}

// Each visible driver by name, in SDL's order; the first that starts is kept. An X
// server that drops a connection while it is being set up makes SDL's own pass fall
// through to an invisible driver though the display is there, and a second try
// finds it. False with each driver's reason, and the display variables, when none
// starts.
bool StartVisibleDriverByName(std::string& reasons) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || IsInvisibleDriver(name)) continue;
        const std::string driver = name;  // SDL's own text, not to be held across its calls
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const std::string why = started ? "" : SDL_GetError();  // SDL's reason names the driver
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) return true;
        if (!reasons.empty()) reasons += ", ";
        reasons += why;
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += DisplayVariables();
    return false;
}

// SDL video on a real display. SDL falls back to its invisible drivers when it finds
// no display; those count only when asked for by name (SDL_VIDEODRIVER).
bool StartVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    if (!IsInvisibleDriver(SDL_GetCurrentVideoDriver()) || SDL_GetHint(SDL_HINT_VIDEODRIVER)) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::string reasons;
    if (StartVisibleDriverByName(reasons)) return true;
    SDL_SetError("no display found (%s)", reasons.c_str());
    return false;
}

// --- the refresh slots between the threads ---------------------------------------------

RefreshHandOver HandOver;  // the sampled refreshes, from the show's thread to this one

// --- the gentle presentation (show's thread, except the hand-over) ---------------------

std::unique_ptr<GentlePicture> Gentle;  // set before the show's thread starts, with --gentle
std::unique_ptr<Refresh> GentleSample;  // the display as last sampled
std::unique_ptr<PictureHandOver> GentlePictures;  // presented pictures, to the window thread

// Every refresh that started since the last sample (a few at most: after a seek the
// count starts again) is tempered in turn toward the display as sampled now (it
// showed that all along, or the one before while the show drew nothing new), as the
// headless program tempers each refresh; once the presentation shows it exactly,
// the rest would change nothing. A changed presentation is handed over.
void SampleGently(uint64_t refreshesPassed) {
    if (!TemperDisplay(*Gentle, *GentleSample, refreshesPassed)) return;
    GentlePictures->HandOver(Gentle->rgb);
    WakeWindowThread();
}

// --- what the show's thread asks of the window thread --------------------------------

std::atomic<bool> VisibleWanted{false};

void RequestWindowVisible(bool visible) {
    VisibleWanted = visible;
    WakeWindowThread();
}

}  // namespace

// --- the display's platform operations (show's thread) ------------------------------------

// A replay after a seek keeps the window as it is; the scene table's run has no window yet.
void PlatformGraphicsMode() {
    if (!ViewerTableRunActive()) RequestWindowVisible(true);
}

void PlatformTextMode() {
    if (!ReplayActive()) RequestWindowVisible(false);
}

void SampleDisplay(uint64_t pulsesPassed) {
    if (Gentle) {
        SampleGently(pulsesPassed);
        return;
    }
    // Only a picture other than the last one handed over is the window's business.
    if (HandOver.HandOverDisplay()) WakeWindowThread();
}

bool DisplayHandedOver() {
    if (Gentle) return GentleShowsDisplay(*Gentle, *GentleSample);
    return HandOver.DisplayHandedOver();
}

// --- the window thread ---------------------------------------------------------------

void ChooseGentlePresentation(bool gentle) {
    if (!gentle) return;
    Gentle = std::make_unique<GentlePicture>();
    ResetGentlePicture(*Gentle);
    GentleSample = std::make_unique<Refresh>();
    GentlePictures = std::make_unique<PictureHandOver>();
}

void ChooseWindow(bool fullScreen, int width, int height) {
    StartFullScreen = fullScreen;
    ChosenWidth = width;
    ChosenHeight = height;
}

bool StartShowVideo() { return StartVideo(); }

bool OpenShowWindow() {
    ResetPicture(Shown);
    bool gpu = false;
    if (MayHaveGpu()) {
        if (!CreateHiddenWindow()) return false;
        gpu = CreateGpuRenderer();
        // Only a software rasteriser after all: a fresh window, not one an OpenGL
        // renderer was made for.
        if (!gpu) DestroyWindowAndRenderer();
    }
    if (!gpu) {
        // No GPU: the window's image is the window's own (an X shared-memory image),
        // not an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!CreateHiddenWindow()) return false;
    }
    PrepareWindowWake(Window);
    return true;
}

void CloseShowWindow() { DestroyWindowAndRenderer(); }

void UpdateShowWindow() {
    if (VisibleWanted.load() != Visible) {
        Visible = !Visible;
        SetShowWindowVisible(Visible);
        WindowDamaged = true;
    }
    if (GentlePictures) {
        if (const uint32_t* rgb = GentlePictures->TakeNewest())
            if (UploadPicture(rgb)) PictureChanged = true;
    } else if (const Refresh* refresh = HandOver.TakeNewest()) {
        if (UploadRefresh(*refresh)) PictureChanged = true;
    }
    if (Visible && (PictureChanged || WindowDamaged)) {
        PresentPicture(WindowDamaged);
        PictureChanged = WindowDamaged = false;
    }
}

void MarkWindowDamaged() { WindowDamaged = true; }

void ToggleFullScreen() {
    FullScreen = !FullScreen;
    SDL_SetWindowFullscreen(Window, FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(FullScreen ? SDL_DISABLE : SDL_ENABLE);
}
