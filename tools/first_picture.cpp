// Times a program's start on an X display: starts it, then looks at the middle of
// the screen every half millisecond until something there is not black, and prints
// the milliseconds from the start (fork and exec) to that first non-black picture.
// The program is then sent SIGTERM. Used by tools/measure_cpu.sh.
//
//   first-picture TIMEOUT_MS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Any pixel of a small square in the middle of the screen that is not black.
bool MiddleShowsSomething(Display* display) {
    const Window root = DefaultRootWindow(display);
    const int w = DisplayWidth(display, DefaultScreen(display)), h = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, root, w / 2 - 8, h / 2 - 8, 16, 16, AllPlanes, ZPixmap);
    if (!image) return false;
    bool seen = false;
    for (int y = 0; y < 16 && !seen; ++y)
        for (int x = 0; x < 16 && !seen; ++x) seen = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first-picture TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double timeout = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first-picture: no X display\n");
        return 1;
    }
    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double seenAt = -1;
    while (NowMs() - start < timeout) {
        if (MiddleShowsSomething(display)) {
            seenAt = NowMs() - start;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) break;
        usleep(500);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (seenAt < 0) {
        std::fprintf(stderr, "first-picture: nothing shown within %.0f ms\n", timeout);
        return 1;
    }
    std::printf("%.1f\n", seenAt);
    return 0;
}
