// quillmoor-flash-check: runs the whole show on the headless platform's virtual
// clock, as quillmoor-headless does, and measures every presented refresh at 4:3
// with the flash checker (bench/measure/flash_check/flash_meter.h): for each second, the
// worst 10-degree field's general and red flashes, the field and the refreshes.
// With --gentle it measures what the gentle presentation shows. Exit status 0 when
// no second exceeds three flashes, 1 when one does, 2 on bad usage.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/measure/flash_check/flash_meter.h"
#include "platform/common/gentle_picture.h"
#include "platform/headless/headless.h"
#include "programs/common/run_options.h"
#include "programs/common/standard_descriptors.h"

#ifndef QUILLMOOR_VERSION
// Has to be a string literal, as VersionLine joins it to the program's name at compile time.
#define QUILLMOOR_VERSION "unknown"
#endif

namespace {

const char* const UsageLine = "usage: quillmoor-flash-check [--gentle] [--seed N] [--key REFRESH:SCANCODE]...";

const char* const HelpText =
    "usage: quillmoor-flash-check [--gentle] [--seed N] [--key REFRESH:SCANCODE]...\n"
    "       quillmoor-flash-check --help | --version\n"
    "Runs the whole show on the headless program's virtual clock and measures how\n"
    "often its pictures flash, by the general and red flash rules of WCAG 2.3.1 and\n"
    "the broadcast guidelines it comes from: for every second, the most flashes that\n"
    "more than a quarter of some 10-degree field of a 1024x768 screen (341x256\n"
    "pixels at a normal viewing distance) reaches, with that field and the refreshes.\n"
    "A flash is a pair of opposing changes of relative luminance of at least 0.1\n"
    "where the darker state is below 0.8, or of red to or from a saturated red.\n"
    "\n"
    "Options:\n"
    "  --gentle                measure the gentle presentation (quillmoor-headless\n"
    "                          --gentle) instead of the show's own refreshes\n"
    "  --key REFRESH:SCANCODE  a key event, as for quillmoor-headless; repeatable\n"
    "  --seed N                the time of day the slogan is drawn from (default 0)\n"
    "  --help                  print this help and exit\n"
    "  --version               print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0    no second exceeds three flashes of either kind\n"
    "  1    some second does (the last line names them), or the show failed\n"
    "  2    bad usage";

const char* const VersionLine = "quillmoor-flash-check " QUILLMOOR_VERSION;

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    bool gentle = false;
    uint32_t seed = 0;
    std::vector<ScriptedKey> keys;
    std::string error;
    // The table's entries write straight into gentle, keys and seed, so these are declared before
    // it and hold their defaults when an option is not given.
    const std::vector<CommandLineOption> table = {
        {"gentle", nullptr, [&](const char*) { return gentle = true; }},
        KeyScriptOption(&keys),
        TimeOfDayOption(&seed),
    };
    const CommandLineRequest request = ReadCommandLine(argc, argv, table, nullptr, &error);
    // Help, version and bad usage are answered here, before the meter is made or the show is
    // started.
    if (request != CommandLineRequest::Run)
        return AnswerCommandLine(request, {"quillmoor-flash-check", UsageLine, HelpText, VersionLine}, error);

    auto meter = std::make_unique<FlashMeter>();
    auto presented = std::make_unique<GentlePicture>();
    // The gentle picture is carried on from one refresh to the next, so it is reset once here and
    // not in the observer.
    ResetGentlePicture(*presented);
    std::vector<uint32_t> rgb(RefreshPixels);
    // The reset goes before the settings, and the time of day, keys and observer are all in place
    // before the show runs.
    HeadlessReset();
    HeadlessSetTimeOfDay(seed);
    HeadlessSetKeyScript(keys);
    // Captures by reference, so the meter, the gentle picture and rgb must outlive the run. Each
    // call has to make exactly one Take, as the meter tells time by counting them; a skipped
    // refresh would shift all later seconds.
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& refresh) {
        if (gentle) {
            TemperRefresh(*presented, refresh);
            meter->Take(presented->rgb);
        } else {
            // One buffer serves every refresh: Take reduces the picture to cell means and keeps no
            // pointer to it.
            RefreshToRgb(refresh, rgb.data());
            meter->Take(rgb.data());
        }
    });
    // The pictures are measured while this runs, through the observer; only the end status comes
    // back.
    const HeadlessRunResult result = HeadlessRunShow();
    // Must come before Seconds is read, or the last two refreshes would be missing from the
    // report.
    meter->Finish();
    std::fputs(FlashReportText(meter->Seconds()).c_str(), stdout);
    // Goes to stderr, so that stdout holds the report alone.
    std::fprintf(stderr, "quillmoor-flash-check: %llu refreshes measured%s; the show ended with status %d\n",
                 static_cast<unsigned long long>(meter->Refreshes()), gentle ? " (gentle)" : "", result.exitStatus);
    // The || binds tighter than the ?:, so either a failed show or a second over the limit gives
    // 1. The report is printed in both cases, and after a failed show it covers the refreshes that
    // were presented.
    return result.exitStatus != 0 || FlashReportExceeds(meter->Seconds()) ? 1 : 0;
}
