// quillmoor-capture: the show to a video file with its music, rendered on the
// headless platform's virtual clock. `quillmoor-capture --help` tells the options.
#include <cstdio>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"

int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    switch (ParseCaptureOptions(argc, argv, &options, &error)) {
    case ParseOutcome::Help:
        std::fputs(CaptureHelpText().c_str(), stdout);
        return 0;
    case ParseOutcome::Version:
        std::printf("quillmoor-capture %s\n", QUILLMOOR_VERSION);
        return 0;
    case ParseOutcome::Bad:
        std::fprintf(stderr, "quillmoor-capture: %s\n%s", error.c_str(), CaptureUsageLine);
        return 2;
    case ParseOutcome::Capture:
        break;
    }
    InstallCaptureInterruptHandlers();
    return RunCapture(options);
}
