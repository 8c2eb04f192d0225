// Runs the whole show on the headless platform's virtual clock, far faster than
// real time, and writes what it showed and played: chosen refreshes as PNG
// pictures (320x400, as the display shows them), the music as a WAV file, and a
// log of the scenes with the refresh and the music position each one started on,
// and the hash of every refresh (the page's test mode gives the same hashes).
// `quillmoor-headless --help` tells the options.
//
// The directories it is told to write into are created, and every output is
// checked before the show starts: a path that cannot be made ends the program
// with one line and status 2. The WAV file appears only once it is complete.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/gentle_picture.h"
#include "platform/common/refresh_hash.h"
#include "programs/common/standard_descriptors.h"
#include "platform/headless/headless.h"
#include "programs/headless/options.h"
#include "programs/headless/outputs.h"
#include "tools/png_io.h"

namespace {

void PutLe(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::vector<char>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// The music as a 16-bit stereo WAV file at `rate` frames a second.
std::vector<char> WavBytes(const std::vector<int16_t>& samples, uint32_t rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    PutText(out, "RIFF");
    PutLe(out, 36 + dataBytes, 4);
    PutText(out, "WAVEfmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);           // PCM
    PutLe(out, 2, 2);           // stereo
    PutLe(out, rate, 4);
    PutLe(out, rate * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    PutText(out, "data");
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

// "refresh-NNNNNN.png" for a refresh the run dumps.
bool IsPictureOfRun(const std::string& name, const void* context) {
    const auto& options = *static_cast<const HeadlessOptions*>(context);
    unsigned long long number = 0;
    char tail = 0;
    if (name.size() != 18 || std::sscanf(name.c_str(), "refresh-%6llu.pn%c", &number, &tail) != 2 || tail != 'g')
        return false;
    char expected[32];
    std::snprintf(expected, sizeof expected, "refresh-%06llu.png", number);
    return name == expected && (options.refreshes.count(number) || (options.every > 0 && number % options.every == 0));
}

// An output that cannot be made: one line, status 2, before any work.
[[noreturn]] void OutputFault(const std::string& error) {
    std::fprintf(stderr, "quillmoor-headless: %s\n", EscapedText(error).c_str());
    std::exit(2);
}

// A bad usage found after parsing: one line and the usage, status 2, before any work.
[[noreturn]] void UsageFault(const std::string& error) {
    std::fprintf(stderr, "quillmoor-headless: %s\n%s\n", error.c_str(), HeadlessUsageLine);
    std::exit(2);
}

// --scene: the refreshes from the scene's first to the next mark's start (or its
// first --count), found in a run of the show of their own, join the chosen ones.
void ChooseSceneRefreshes(HeadlessOptions* options) {
    HeadlessReset();
    const SceneTable scenes = HeadlessSceneTable();
    const std::optional<uint64_t> start = FindSceneStart(scenes, options->scene);
    if (!start)
        UsageFault("--scene: the show has no scene " + ShownArgument(options->scene) +
                   " (names and numbers as --scenes lists them)");
    uint64_t end = scenes.lastRefresh + 1;
    for (const SceneMark& mark : scenes.marks)
        if (mark.refresh > *start) {
            end = mark.refresh;
            break;
        }
    if (options->count > 0) end = *start + options->count;
    for (uint64_t refresh = *start; refresh < end; ++refresh) options->refreshes.insert(refresh);
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, said in one line
    HeadlessOptions options;
    std::string error;
    const CommandLineRequest request = ReadHeadlessOptions(argc, argv, &options, &error);
    if (request != CommandLineRequest::Run)
        return AnswerCommandLine(request, {"quillmoor-headless", HeadlessUsageLine, HeadlessHelpText, HeadlessVersionLine},
                                 error);
    const std::string& pngDir = options.pngDir;
    const std::string& wavPath = options.wavPath;
    const std::string& hashPath = options.hashPath;

    if (options.count > 0 && options.scene.empty()) UsageFault("--count goes with --scene");
    if (!options.scene.empty()) ChooseSceneRefreshes(&options);
    if (!OutputsApart({pngDir, wavPath, hashPath}, IsPictureOfRun, &options, &error)) OutputFault(error);
    if (!pngDir.empty() && !PrepareOutputDirectory(pngDir, &error)) OutputFault(error);
    PendingFile wav;
    if (!wavPath.empty() && !OpenPendingFile(wavPath, &wav, &error)) OutputFault(error);
    PendingFile hashFile;
    if (!hashPath.empty() && !OpenPendingFile(hashPath, &hashFile, &error)) OutputFault(error);
    PendingFile shownFile;
    if (!options.shownPath.empty() && !OpenPendingFile(options.shownPath, &shownFile, &error)) OutputFault(error);

    HeadlessReset();
    std::vector<char> shown;  // "SHOWN REFRESH HASH" lines
    if (!options.controls.empty() || !options.shownPath.empty()) {
        SceneTable scenes = HeadlessSceneTable();  // before the observers: a run of its own
        HeadlessSetControlScript(options.controls, std::move(scenes), [&](uint64_t index, uint64_t number,
                                                                          const Refresh& refresh) {
            if (options.shownPath.empty()) return;
            const std::string line =
                std::to_string(index) + " " + std::to_string(number) + " " + RefreshHashText(RefreshHash(refresh)) + "\n";
            shown.insert(shown.end(), line.begin(), line.end());
        });
    }
    HeadlessSetTimeOfDay(options.seed);
    HeadlessSetKeyScript(options.keys);
    std::vector<uint32_t> rgb(RefreshPixels);
    // The gentle presentation tempers every refresh in order, each from the last.
    std::unique_ptr<GentlePicture> gentle;
    if (options.gentle) {
        gentle = std::make_unique<GentlePicture>();
        ResetGentlePicture(*gentle);
    }
    bool writeFailed = false;
    std::vector<char> hashes;  // "REFRESH HASH" lines
    if (!pngDir.empty() || !hashPath.empty()) {
        HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
            if (gentle) TemperRefresh(*gentle, refresh);
            if (!hashPath.empty()) {
                const uint64_t hash = gentle ? PictureHash(gentle->rgb) : RefreshHash(refresh);
                const std::string line = std::to_string(number) + " " + RefreshHashText(hash) + "\n";
                hashes.insert(hashes.end(), line.begin(), line.end());
            }
            if (pngDir.empty()) return;
            if (!options.refreshes.count(number) && !(options.every > 0 && number % options.every == 0)) return;
            if (!gentle) RefreshToRgb(refresh, rgb.data());
            const uint32_t* picture = gentle ? gentle->rgb : rgb.data();
            char name[64];
            std::snprintf(name, sizeof name, "/refresh-%06llu.png", static_cast<unsigned long long>(number));
            if (!WriteRgbPng(pngDir + name, RefreshWidth, RefreshLines, picture, PngCompression::Fastest, &error)) {
                if (!writeFailed) std::fprintf(stderr, "quillmoor-headless: %s\n", EscapedText(error).c_str());
                writeFailed = true;
            }
        });
    }
    std::vector<int16_t> audio;
    if (!wavPath.empty())
        HeadlessSetAudioObserver([&](const int16_t* s, uint32_t frames) { audio.insert(audio.end(), s, s + 2 * frames); });

    const HeadlessRunResult result = HeadlessRunShow();
    errno = 0;
    const bool printed = std::fputs(result.console.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    const int printCause = errno;
    if (options.scenes)
        for (const HeadlessSceneStart& scene : result.scenes) {
            // The music the show read last: for a scene that starts on a cue, the query that met it.
            char music[48] = "";
            if (scene.musicRead)
                std::snprintf(music, sizeof music, ", position %u row %u", static_cast<unsigned>(scene.position),
                              static_cast<unsigned>(scene.row));
            std::fprintf(stderr, "refresh %llu (%.3f s%s): %s\n", static_cast<unsigned long long>(scene.refresh),
                         static_cast<double>(scene.timeNs) / 1e9, music, scene.name.c_str());
        }
    std::fputs(HeadlessWarnings().c_str(), stderr);
    std::fprintf(stderr, "quillmoor-headless: ended with status %d after %llu refreshes (%.3f s of show)\n",
                 result.exitStatus, static_cast<unsigned long long>(result.refreshes),
                 static_cast<double>(result.endTimeNs) / 1e9);
    if (!hashPath.empty() && !CommitPendingFile(&hashFile, hashes, &error)) {
        std::fprintf(stderr, "quillmoor-headless: %s\n", EscapedText(error).c_str());
        return 1;
    }
    if (!options.shownPath.empty() && !CommitPendingFile(&shownFile, shown, &error)) {
        std::fprintf(stderr, "quillmoor-headless: %s\n", error.c_str());
        return 1;
    }
    if (!wavPath.empty() && !CommitPendingFile(&wav, WavBytes(audio, HeadlessSoundRate()), &error)) {
        std::fprintf(stderr, "quillmoor-headless: %s\n", EscapedText(error).c_str());
        return 1;
    }
    // The slogan the user was meant to read and did not get: never a silent success.
    if (!printed) {
        std::fprintf(stderr, "quillmoor-headless: cannot write to standard output: %s\n",
                     std::strerror(printCause != 0 ? printCause : EIO));
        return 1;
    }
    return writeFailed ? 1 : result.exitStatus;
}
