// quillmoor-intro's entry: the command line, the photosensitivity notice, and the
// show in a window with sound (the SDL back end's run, platform/sdl/desktop.h).
#include <cstdio>
#include <string>

#include "platform/sdl/desktop.h"
#include "programs/common/standard_descriptors.h"
#include "programs/intro/options.h"

namespace {

DesktopSettings SettingsOf(const IntroOptions& options) {
    DesktopSettings settings;
    settings.fullScreen = options.fullScreen;
    settings.windowWidth = static_cast<int>(options.windowWidth);
    settings.windowHeight = static_cast<int>(options.windowHeight);
    settings.sound = !options.mute;
    settings.volumePercent = options.volume;
    settings.gentle = options.gentle;
    settings.startRefresh = options.startRefresh;
    settings.startScene = options.startScene;
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();  // before anything opens a file or a connection
    IntroOptions options;
    std::string error;
    const CommandLineRequest request = ReadIntroOptions(argc, argv, &options, &error);
    if (request != CommandLineRequest::Run)
        return AnswerCommandLine(request, {"quillmoor-intro", IntroUsageLine, IntroHelpText, IntroVersionLine}, error);
    const DesktopSettings settings = SettingsOf(options);
    if (!PrepareDesktopShow(settings)) {
        std::fprintf(stderr, "quillmoor-intro: no scene '%s' (a name or number as quillmoor-headless --scenes lists them)\n%s\n",
                     options.startScene.c_str(), IntroUsageLine);
        return 2;
    }
    // The usage is good: the show is going to start.
    if (options.warning) std::fprintf(stderr, "%s\n", IntroWarningLine);
    return RunDesktopShow(settings);
}
