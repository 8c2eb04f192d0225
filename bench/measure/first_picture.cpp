// Times a program's start on an X display: starts it, then looks at the middle of
// the screen every half millisecond until something there is not black, and prints
// the milliseconds from the start (fork and exec) to that first non-black picture.
// The program is then sent SIGTERM, at once or RUN_MS later (with --run). With
// --clock it also prints the CLOCK_MONOTONIC instants of the start and of the
// picture, in ns, for lining them up with what the program itself logs on that
// clock. Used by bench/measure/measure_cpu.sh.
//
//   first-picture [--clock] [--run RUN_MS] TIMEOUT_MS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    bool printClock = false;
    double runMs = 0;
    int next = 1;
    for (; next < argc; ++next) {
        if (std::strcmp(argv[next], "--clock") == 0) printClock = true;
        else if (std::strcmp(argv[next], "--run") == 0 && next + 1 < argc) runMs = std::atof(argv[++next]);
        else break;
    }
    if (argc - next < 2) {
        std::fprintf(stderr, "usage: first-picture [--clock] [--run RUN_MS] TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double timeout = std::atof(argv[next]);
    char** program = argv + next + 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first-picture: no X display\n");
        return 1;
    }
    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    double seenAt = -1;
    bool ended = false;
    while (NowMs() - start < timeout) {
        if (MiddleShowsSomething(display)) {
            seenAt = NowMs() - start;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            ended = true;
            break;
        }
        usleep(500);
    }
    XCloseDisplay(display);
    // Left running for RUN_MS after the picture, or until it ends by itself.
    for (const double until = NowMs() + runMs; !ended && seenAt >= 0 && NowMs() < until; usleep(10000))
        ended = waitpid(child, nullptr, WNOHANG) == child;
    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (seenAt < 0) {
        std::fprintf(stderr, "first-picture: nothing shown within %.0f ms\n", timeout);
        return 1;
    }
    if (printClock)
        std::printf("%.1f %.0f %.0f\n", seenAt, start * 1e6, (start + seenAt) * 1e6);
    else
        std::printf("%.1f\n", seenAt);
    return 0;
}
