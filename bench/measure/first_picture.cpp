// Times a program's start on an X display: starts it, then looks at the middle of
// the screen every half millisecond until something there is not black, and prints
// the milliseconds from the start (fork and exec) to that first non-black picture.
// The program is then sent SIGTERM, at once or RUN_MS later (with --run). With
// --clock it also prints the CLOCK_MONOTONIC instants of the start and of the
// picture, in ns, for lining them up with what the program itself logs on that
// clock. With --changes FILE it goes on looking while the program runs, at the
// middle 640x400 of the screen as fast as it can (shared memory), and writes the
// CLOCK_MONOTONIC instant in ns of each look that saw it change, one a line: when
// the pictures really changed, to set beside when the music was heard. Used by
// bench/measure/measure_cpu.sh.
//
//   first-picture [--clock] [--run RUN_MS] [--changes FILE] TIMEOUT_MS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

// The middle of the screen through shared memory: one look copies it, compared with the last.
class MiddleWatch {
public:
    explicit MiddleWatch(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        const int w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
        width_ = w < 640 ? w : 640;
        height_ = h < 400 ? h : 400;
        x_ = (w - width_) / 2;
        y_ = (h - height_) / 2;
        if (!XShmQueryExtension(display)) return;
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                 ZPixmap, nullptr, &shm_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        if (!image_) return;
        bytes_ = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height_);
        shm_.shmid = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
        if (shm_.shmid < 0) return;
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        shm_.readOnly = False;
        attached_ = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &shm_);
        XSync(display, False);
        last_.assign(bytes_, 0);
    }
    ~MiddleWatch() {
        if (attached_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            shmdt(shm_.shmaddr);
        }
        if (image_) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    MiddleWatch(const MiddleWatch&) = delete;
    MiddleWatch& operator=(const MiddleWatch&) = delete;
    bool Ready() const { return attached_; }
    // True when the middle differs from the last look.
    bool Changed() {
        if (!XShmGetImage(display_, DefaultRootWindow(display_), image_, x_, y_, AllPlanes)) return false;
        if (std::memcmp(image_->data, last_.data(), bytes_) == 0) return false;
        std::memcpy(last_.data(), image_->data, bytes_);
        return true;
    }

private:
    Display* display_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool attached_ = false;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    size_t bytes_ = 0;
    std::vector<char> last_;
};

uint64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
    bool printClock = false;
    double runMs = 0;
    const char* changesFile = nullptr;
    int next = 1;
    for (; next < argc; ++next) {
        if (std::strcmp(argv[next], "--clock") == 0) printClock = true;
        else if (std::strcmp(argv[next], "--run") == 0 && next + 1 < argc) runMs = std::atof(argv[++next]);
        else if (std::strcmp(argv[next], "--changes") == 0 && next + 1 < argc) changesFile = argv[++next];
        else break;
    }
    if (argc - next < 2) {
        std::fprintf(stderr, "usage: first-picture [--clock] [--run RUN_MS] [--changes FILE] TIMEOUT_MS PROGRAM [ARGS...]\n");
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
    // Left running for RUN_MS after the picture, or until it ends by itself.
    std::vector<uint64_t> changes;
    if (changesFile && seenAt >= 0) {
        MiddleWatch watch(display);
        if (!watch.Ready()) std::fprintf(stderr, "first-picture: no shared memory with the X server\n");
        for (const double until = NowMs() + runMs; !ended && watch.Ready() && NowMs() < until;) {
            if (watch.Changed()) changes.push_back(NowNs());
            ended = waitpid(child, nullptr, WNOHANG) == child;
        }
    }
    XCloseDisplay(display);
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
    if (changesFile) {
        FILE* out = std::fopen(changesFile, "w");
        if (!out) {
            std::fprintf(stderr, "first-picture: cannot write %s\n", changesFile);
            return 1;
        }
        for (const uint64_t ns : changes) std::fprintf(out, "%llu\n", static_cast<unsigned long long>(ns));
        std::fclose(out);
    }
    if (printClock)
        std::printf("%.1f %.0f %.0f\n", seenAt, start * 1e6, (start + seenAt) * 1e6);
    else
        std::printf("%.1f\n", seenAt);
    return 0;
}
