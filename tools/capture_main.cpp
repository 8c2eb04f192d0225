// quillmoor-capture: the show to a video file with its music, rendered on the
// headless platform's virtual clock. `quillmoor-capture --help` tells the options.
#include "platform/common/command_line.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"

int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    switch (ParseCaptureOptions(argc, argv, &options, &error)) {
    case ParseOutcome::Help:
        return PrintCommandLineAnswer("quillmoor-capture", CaptureHelpText());
    case ParseOutcome::Version:
        return PrintCommandLineAnswer("quillmoor-capture", CaptureVersionLine);
    case ParseOutcome::Bad:
        return PrintBadUsage("quillmoor-capture", error, CaptureUsageLine);
    case ParseOutcome::Capture:
        break;
    }
    InstallCaptureInterruptHandlers();
    return RunCapture(options);
}
