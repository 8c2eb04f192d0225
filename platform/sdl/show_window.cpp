// The window and its presentation. With a GPU: the 320x400 picture texture is first
// enlarged by whole pixels (nearest) into a second texture, then smoothly fitted
// into the largest 4:3 rectangle of the window, so scan lines stay even at any size,
// presented at the monitor's vsync. Where OpenGL is only a software rasteriser (no
// GPU: virtual machines, virtual X displays), the processor stretches the picture
// straight into the window's own image instead, at a fraction of the cost.
#include "platform/sdl/show_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/picture_geometry.h"

namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;  // null when the processor draws into the window's image
SDL_Texture* Picture = nullptr;    // 320x400, one texel per pixel of a scan line
SDL_Texture* Enlarged = nullptr;   // Picture at whole multiples, or null without render targets
int EnlargedX = 0, EnlargedY = 0;  // the multiples Enlarged was made for
int MaxTextureWidth = 0, MaxTextureHeight = 0;
bool FullScreen = false;
uint32_t PictureRgb[PictureWidth * PictureHeight];  // the latest refresh as 0x00RRGGBB
uint32_t NewRgb[PictureWidth * PictureHeight];      // a new refresh, before it replaces PictureRgb
bool LineChanged[PictureHeight] = {};               // scan lines that differ from the last present
Refresh Uploaded{};  // the refresh shown now: an equal one needs no present

// The window's first size: 1280x960, or the largest 4:3 size in steps of 64x48 that
// fits the desktop.
void InitialWindowSize(int& width, int& height) {
    width = 1280;
    height = 960;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    while ((width > usable.w || height > usable.h) && width > 320) {
        width -= 64;
        height -= 48;
    }
}

// Whole multiple m = ceil(target / size), at least 1, kept within the texture limit.
int WholeMultiple(int target, int size, int limit) {
    int m = (target + size - 1) / size;
    if (m < 1) m = 1;
    if (limit > 0 && m * size > limit) m = limit / size > 0 ? limit / size : 1;
    return m;
}

// Makes Enlarged the right size for `area`; false when it cannot be had.
bool PrepareEnlarged(const PictureArea& area) {
    const int mx = WholeMultiple(area.w, PictureWidth, MaxTextureWidth);
    const int my = WholeMultiple(area.h, PictureHeight, MaxTextureHeight);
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
    SDL_UpdateTexture(Picture, nullptr, PictureRgb, PictureWidth * 4);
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
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(PictureRgb, PictureWidth, PictureHeight, 32,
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
    const RowSpan rows = DrawPictureNearest(PictureRgb, wholeWindow ? nullptr : LineChanged,
                                            static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w,
                                            surface->h);
    SDL_UnlockSurface(surface);
    if (rows.first == rows.last) return;
    const SDL_Rect band{0, rows.first, surface->w, rows.last - rows.first};
    SDL_UpdateWindowSurfaceRects(Window, &band, 1);
}

}  // namespace

bool OpenShowWindow() {
    std::memset(PictureRgb, 0, sizeof PictureRgb);
    if (!CreateHiddenWindow()) return false;
    if (CreateGpuRenderer()) return true;
    // No GPU: a fresh window whose image is the window's own, not an OpenGL texture.
    DestroyWindowAndRenderer();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return CreateHiddenWindow();
}

void CloseShowWindow() { DestroyWindowAndRenderer(); }

void SetShowWindowVisible(bool visible) {
    if (visible) {
        SDL_ShowWindow(Window);
        SDL_RaiseWindow(Window);
    } else {
        if (FullScreen) ToggleFullScreen();
        SDL_HideWindow(Window);
    }
}

void ToggleFullScreen() {
    FullScreen = !FullScreen;
    SDL_SetWindowFullscreen(Window, FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(FullScreen ? SDL_DISABLE : SDL_ENABLE);
}

bool UploadRefresh(const Refresh& refresh) {
    if (std::memcmp(&refresh, &Uploaded, sizeof refresh) == 0) return false;
    std::memcpy(&Uploaded, &refresh, sizeof refresh);
    RefreshToRgb(refresh, NewRgb);
    bool changed = false;
    for (int line = 0; line < PictureHeight; ++line) {
        uint32_t* shown = PictureRgb + line * PictureWidth;
        const uint32_t* fresh = NewRgb + line * PictureWidth;
        // Changes accumulate until a present has shown them.
        if (std::memcmp(shown, fresh, PictureWidth * 4) == 0) continue;
        std::memcpy(shown, fresh, PictureWidth * 4);
        LineChanged[line] = true;
        changed = true;
    }
    if (changed && Renderer) SDL_UpdateTexture(Picture, nullptr, PictureRgb, PictureWidth * 4);
    return changed;
}

void PresentPicture(bool wholeWindow) {
    if (Renderer)
        PresentWithGpu();
    else
        PresentWithProcessor(wholeWindow);
    std::fill(LineChanged, LineChanged + PictureHeight, false);
}
