// quillmoor-capture: the show to a video file with its music, rendered on the
// headless platform's virtual clock. `quillmoor-capture --help` tells the options.
#include "programs/capture/capture_options.h"
#include "programs/capture/capture_run.h"

int main(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    const CommandLineRequest request = ParseCaptureOptions(argc, argv, &options, &error);
    if (request != CommandLineRequest::Run)
        return AnswerCommandLine(request, {"quillmoor-capture", CaptureUsageLine, CaptureHelpText(), CaptureVersionLine},
                                 error);
    InstallCaptureInterruptHandlers();
    return RunCapture(options);
}
