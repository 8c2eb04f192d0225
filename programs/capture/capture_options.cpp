// quillmoor-capture's options over the shared long-option parser: every value
// checked whole, the container taken from the output's extension and the codec
// from the container unless --codec says otherwise.
#include "programs/capture/capture_options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <numeric>

#include "programs/common/command_line.h"
#include "programs/common/run_options.h"
#include "programs/capture/codec_levels.h"

namespace {

// Turns quillmoor-capture's arguments into one checked CaptureOptions and holds the usage, help
// and version texts. The work has two stages. While ReadCommandLine goes through argv, the
// callbacks in the option table parse single values into a local result. Once it answers Run, the
// rules that join several values are checked in order: the one operand gives the container, the
// container gives or vets the codec, and the codec decides which sizes and rates pass. The
// caller's options are assigned only after the last check, so a refused command line leaves them
// as they were.
constexpr uint32_t MinSide = 16;
constexpr uint32_t MaxSide = 8192;
constexpr uint32_t LargestRateTerm = 1000000000;  // of a rate "N/M": N and M
// Nine digits still fit a uint32_t, which ten nines would not.
constexpr uint32_t LargestDigitRun = 999999999;   // nine digits, on either side of a point

// "DIGITS[.DIGITS]" as the exact fraction num / den (at most 9 digits after the point).
bool ParseDecimal(std::string_view text, uint64_t* num, uint64_t* den) {
    // Without a point, `point` is npos and substr(0, npos) is the whole text, so a plain integer
    // takes the same path with an empty fraction.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    // "5." is refused here, because past this line an empty fraction means that no point was
    // written.
    if (point != std::string_view::npos && fraction.empty()) return false;
    if (fraction.size() > 9) return false;
    uint32_t w = 0, f = 0;
    if (!ReadNumber(whole, 0, LargestDigitRun, &w)) return false;
    if (!fraction.empty() && !ReadNumber(fraction, 0, LargestDigitRun, &f)) return false;
    *den = 1;
    // The denominator comes from the number of digits, not their value, so leading zeros count:
    // "1.05" has f = 5 and den = 100, giving 105/100. The largest input, nine nines on both sides,
    // gives num = 10^18 - 1, which fits 64 bits.
    for (size_t i = 0; i < fraction.size(); ++i) *den *= 10;
    *num = w * *den + f;
    return true;
}

// A refresh number (the instant it is first shown), or a time in seconds with an
// "s" suffix, as an instant in dot ticks.
bool ParseInstant(std::string_view text, uint64_t* ticks) {
    // The empty test must come first, since back() on an empty view is undefined. Empty text falls
    // through to ReadNumber below.
    if (!text.empty() && text.back() == 's') {
        uint64_t num = 0, den = 1;
        if (!ParseDecimal(text.substr(0, text.size() - 1), &num, &den)) return false;
        // The division drops the fraction, so 1000000.9s still passes and 1000001s does not. With
        // nine decimals num can reach about 10^15, and its product with the dot clock exceeds 64
        // bits, hence the 128-bit product below. Adding half of den rounds to nearest. At the help
        // text's clock of 25175000, "66.2s" is 662/10 and becomes 1666585000 ticks.
        if (num / den > 1000000) return false;
        // Nearest dot tick.
        const unsigned __int128 scaled = static_cast<unsigned __int128>(num) * DotClockHz;
        *ticks = static_cast<uint64_t>((scaled + den / 2) / den);
        return true;
    }
    // By the formula in the help text, refresh n is shown from (n + 1) * 359200 ticks, so "0"
    // means tick 359200. That is one refresh period later than "0s", or than leaving out --from,
    // which both mean tick 0.
    uint32_t refresh = 0;
    if (!ReadNumber(text, 0, LargestRefreshNumber, &refresh)) return false;
    *ticks = RefreshShownFromTicks(refresh);
    return true;
}

// "native", "N", "N.DDD" or "N/M" frames a second, from 1 to 1000.
bool ParseRate(std::string_view text, FrameRate* rate) {
    if (text == "native") {
        *rate = NativeRate;
        return true;
    }
    // Both spellings end as num / den, so the range check and the reduction below serve them
    // alike: "30000/1001" is taken as it stands and "29.97" arrives as 2997/100.
    uint64_t num = 0, den = 1;
    const size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        uint32_t n = 0, d = 0;
        if (!ReadNumber(text.substr(0, slash), 0, LargestRateTerm, &n) ||
            !ReadNumber(text.substr(slash + 1), 0, LargestRateTerm, &d))
            return false;
        num = n;
        den = d;
    } else if (!ParseDecimal(text, &num, &den)) {
        return false;
    }
    // A zero denominator, possible only in the "N/M" form, is refused before anything divides by
    // it. The range is tested by multiplying, which keeps it exact: num < den is a rate below 1.
    // den is at most 10^9, so 1000 * den cannot overflow.
    if (den == 0 || num < den || num > 1000 * den) return false;
    // Lowest terms make equal rates equal pairs: "60", "60.0" and "120/2" all become 60/1.
    const uint64_t g = std::gcd(num, den);
    *rate = {num / g, den / g};
    return true;
}

// Leaves width and height untouched on failure. Whether the sides must be even depends on the
// codec, which may come later on the command line, so ParseCaptureOptions tests that at the end.
bool ParseSize(std::string_view text, int* width, int* height) {
    uint32_t w = 0, h = 0;
    if (!ReadSize(text, MinSide, MaxSide, &w, &h)) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Matches against CodecName, so the accepted words are the ones the error messages print. Letter
// case counts here, unlike in the output's extension. A new codec needs an entry in this list as
// well as a name.
bool ParseCodec(std::string_view text, CaptureCodec* codec) {
    for (CaptureCodec c : {CaptureCodec::Lossless, CaptureCodec::H264, CaptureCodec::Vp9})
        if (text == CodecName(c)) {
            *codec = c;
            return true;
        }
    return false;
}

// The container named by the output's extension (any letter case).
bool ContainerOf(const std::string& path, CaptureContainer* container) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "clips.mkv/take" has no extension and is
    // refused.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which bytes of a non-ASCII name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "mkv") *container = CaptureContainer::Matroska;
    else if (ext == "mp4") *container = CaptureContainer::Mp4;
    else if (ext == "webm") *container = CaptureContainer::WebM;
    else return false;
    return true;
}

// For MP4 and WebM this is also the only codec allowed, because ContainerHolds compares against
// it. Changing a default here changes what those containers accept.
CaptureCodec DefaultCodec(CaptureContainer container) {
    switch (container) {
    case CaptureContainer::Mp4: return CaptureCodec::H264;
    case CaptureContainer::WebM: return CaptureCodec::Vp9;
    case CaptureContainer::Matroska: break;
    }
    return CaptureCodec::Lossless;
}

// Matroska holds all three; MP4 only H.264 with AAC; WebM only VP9 with Opus.
bool ContainerHolds(CaptureContainer container, CaptureCodec codec) {
    return container == CaptureContainer::Matroska || DefaultCodec(container) == codec;
}

// The size must stay first and be followed by a space: the lossless size error cuts this text at
// its first space to get "WxH" alone. The native rate prints as 70.086.
std::string SizeAndRate(const CaptureOptions& options) {
    char text[96];
    std::snprintf(text, sizeof text, "%dx%d at %.3f frames a second", options.width, options.height,
                  static_cast<double>(options.rate.num) / static_cast<double>(options.rate.den));
    return text;
}

// Stores the message and returns BadUsage, so that a failed check can report and leave in one
// statement.
CommandLineRequest Bad(std::string* error, const std::string& message) {
    *error = message;
    return CommandLineRequest::BadUsage;
}

}  // namespace

const char CaptureUsageLine[] =
    "usage: quillmoor-capture [--from WHEN] [--to WHEN] [--rate RATE] [--size WxH] [--codec CODEC]\n"
    "                         [--key REFRESH:SCANCODE]... [--seed N] [--gentle] [--force]\n"
    "                         OUTPUT.{mkv,mp4,webm}";

// The two literals are joined at compile time, so QUILLMOOR_VERSION has to be defined as a quoted
// string.
const char CaptureVersionLine[] = "quillmoor-capture " QUILLMOOR_VERSION;

// These names are part of the command line, through ParseCodec, as well as of the messages;
// renaming one changes what --codec accepts.
const char* CodecName(CaptureCodec codec) {
    switch (codec) {
    case CaptureCodec::H264: return "h264";
    case CaptureCodec::Vp9: return "vp9";
    case CaptureCodec::Lossless: break;
    }
    return "lossless";
}

// Limits and defaults such as 1440x1080, 16 to 8192 and 1 to 1000 are typed out in this text and
// again in the option table's hints. A change to the constants or to CaptureOptions' defaults must
// be carried to both by hand.
std::string CaptureHelpText() {
    return std::string(CaptureUsageLine) +
           "\n"
           "       quillmoor-capture --help | --version\n"
           "Renders the show (on the virtual clock of quillmoor-headless, far faster than real\n"
           "time, the same on every run) to a video file with its music.\n"
           "\n"
           "Photosensitivity warning: the show has a whole-picture step from black to\n"
           "white, and its spinning emblem, sun objects and finale make large areas flash\n"
           "more than three times a second; --gentle records a tempered presentation.\n"
           "\n"
           "  OUTPUT               the file to write; its extension picks the container and,\n"
           "                       unless --codec is given, the codecs:\n"
           "                         .mkv   lossless: FFV1 in RGB and FLAC, every pixel and\n"
           "                                every sample as the show made it\n"
           "                         .mp4   compact: H.264 (yuv420p, BT.709, CRF 16, tuned for\n"
           "                                animation) and AAC 192 kb/s\n"
           "                         .webm  compact: VP9 (yuv420p, CRF 20) and Opus 160 kb/s\n"
           "  --codec CODEC        lossless, h264 or vp9; .mkv holds any of them, .mp4 only\n"
           "                       h264, .webm only vp9\n"
           "  --from WHEN          start of the stretch to render (default: the start of the\n"
           "  --to WHEN            show) and its end, not included (default: the end of the\n"
           "                       show; a later end is the end of the show). WHEN is a refresh\n"
           "                       number (refresh n is shown from (n + 1) * 359200 / 25175000 s,\n"
           "                       as the window shows it) or a time with an s suffix, such as\n"
           "                       66.2s\n"
           "  --rate RATE          output frames a second: native (the default, exactly\n"
           "                       25175000/359200 = 70.086, one frame per refresh), or a\n"
           "                       number or fraction from 1 to 1000, such as 60 or 30000/1001.\n"
           "                       Output frame k stands for the instant k / RATE after the\n"
           "                       start and shows the refresh whose pulse started last at or\n"
           "                       before that instant; frames are never blended\n"
           "  --size WxH           output size, default 1440x1080, each side 16 to 8192 (even\n"
           "                       for h264 and vp9); at most 10485760 pixels lossless (such\n"
           "                       as 4096x2560), 139264 macroblocks of 16x16 for h264 (such\n"
           "                       as 8192x4352), 8912896 pixels for vp9 (such as 4096x2176),\n"
           "                       so that a capture stays under 2 GiB of memory and within\n"
           "                       the codec's levels. The picture (320 columns, 400 display\n"
           "                       lines) fills the largest centred 4:3 area of that size,\n"
           "                       black bars around it when the size is not 4:3: each column\n"
           "                       and each line is repeated the smallest whole number of\n"
           "                       times that reaches or exceeds the area, then one smooth\n"
           "                       (bilinear) scaling step gives the exact area. 1600x1200\n"
           "                       (columns x5, lines x3) and 3200x2400 need no final step:\n"
           "                       they are pixel repetition exactly. The finale's rows three\n"
           "                       lines tall are shown as the window shows them\n"
           "  --key REFRESH:SCANCODE\n"
           "                       a key event when REFRESH is sampled (1 presses Escape,\n"
           "                       which ends the show at its next test of the key); repeatable\n"
           "  --seed N             the time of day the closing slogan is drawn from, as for\n"
           "                       quillmoor-headless (default 0); the slogan goes to the text\n"
           "                       screen after the picture, so it is not in the video\n"
           "  --gentle             record the gentle presentation (as quillmoor-intro\n"
           "                       --gentle shows it): each refresh tempered from the one\n"
           "                       before, so that nothing flashes more than three times a\n"
           "                       second; the show, its timing and its music are unchanged\n"
           "  --force              replace OUTPUT if it exists\n"
           "  --help               this text\n"
           "  --version            the version\n"
           "\n"
           "The sound is exactly the samples the show plays, closing fade included, at\n"
           "44,100 Hz: sample 0 plays at the show's start, one refresh period before refresh\n"
           "0 is shown (the picture is black until then), every picture against the same\n"
           "sound as in the window, and --from and --to cut the sound at the same instants as\n"
           "the picture. The file is written unnamed in OUTPUT's directory (under a hidden\n"
           "name beside it where the file system has no unnamed files) and given its name at\n"
           "the end; a failed or interrupted run (SIGINT, SIGTERM, SIGHUP) leaves nothing\n"
           "behind, and what a killed one leaves the next run for the same name removes. A\n"
           "progress bar is drawn on a terminal; otherwise one line says what was written.\n"
           "\n"
           "Exit status: 0 written, 1 failed, 2 bad arguments, 128 + the signal's number\n"
           "(130, 143, 129) interrupted.";
}

CommandLineRequest ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options,
                                       std::string* error) {
    CaptureOptions result;
    // Kept apart from result.codec, whose initial Lossless could not be told from a codec asked
    // for with --codec.
    std::optional<CaptureCodec> codec;
    bool sizeGiven = false;
    const char* const instants = "a refresh number or a time such as 66.2s";
    const std::vector<CommandLineOption> table = {
        {"from", "WHEN", [&](const char* v) { return ParseInstant(v, &result.fromTicks); }, instants},
        {"to", "WHEN",
         [&](const char* v) {
             // Parsed into a local first, so that toTicks stays unset, meaning the end of the
             // show, unless the value was good.
             uint64_t ticks = 0;
             if (!ParseInstant(v, &ticks)) return false;
             result.toTicks = ticks;
             return true;
         },
         instants},
        {"rate", "RATE", [&](const char* v) { return ParseRate(v, &result.rate); },
         "native, or 1 to 1000 frames a second"},
        {"size", "WxH", [&](const char* v) { return sizeGiven = ParseSize(v, &result.width, &result.height); },
         "WIDTHxHEIGHT, each 16 to 8192"},
        {"codec", "CODEC",
         [&](const char* v) {
             CaptureCodec c{};
             if (!ParseCodec(v, &c)) return false;
             codec = c;
             return true;
         },
         "lossless, h264 or vp9"},
        KeyScriptOption(&result.keys),
        TimeOfDayOption(&result.seed),
        {"force", nullptr, [&](const char*) { return result.force = true; }},
        {"gentle", nullptr, [&](const char*) { return result.gentle = true; }},
    };
    std::vector<std::string> operands;
    const CommandLineRequest request = ReadCommandLine(argc, argv, table, &operands, error);
    // Help, Version and BadUsage leave here, before the operand is looked at, so --help needs no
    // OUTPUT.
    if (request != CommandLineRequest::Run) return request;

    if (operands.size() != 1) return Bad(error, operands.empty() ? "no OUTPUT given" : "more than one OUTPUT given");
    result.output = operands[0];
    if (!ContainerOf(result.output, &result.container))
        return Bad(error, "OUTPUT must end in .mkv, .mp4 or .webm: '" + EscapedText(result.output) + "'");
    // "out.webm" alone gets vp9, while "--codec vp9 out.mkv" keeps vp9 in Matroska. A default
    // always fits its container, so the check below can fail only for an explicit --codec, as its
    // message assumes.
    result.codec = codec ? *codec : DefaultCodec(result.container);
    if (!ContainerHolds(result.container, result.codec))
        return Bad(error, std::string("--codec ") + CodecName(result.codec) + " cannot go in '" +
                              EscapedText(result.output) + "'");
    // Both compact codecs are written as yuv420p, which keeps one colour sample for each 2x2 block
    // of pixels. Lossless is RGB and may have odd sides.
    if (result.codec != CaptureCodec::Lossless && (result.width % 2 || result.height % 2))
        return Bad(error, std::string(sizeGiven ? "--size" : "size") + " must be even for " + CodecName(result.codec));
    // The limit on each side is not enough: 8192x8192 passes ParseSize but is far over the
    // 10485760 pixels the help text allows. The rate plays no part in this test, so the message
    // leaves it out.
    if (result.codec == CaptureCodec::Lossless && !LosslessHolds(result.width, result.height))
        return Bad(error, SizeAndRate(result).substr(0, SizeAndRate(result).find(' ')) + " is too large: " +
                              LosslessSizeLimit);
    // Codec levels bound the size and the frame rate together, so a size that passes at one rate
    // may fail at a higher one; the message therefore names both.
    if (result.codec == CaptureCodec::H264 && !H264LevelFor(result.width, result.height, result.rate))
        return Bad(error, SizeAndRate(result) + " is beyond every level of H.264: " + H264SizeLimit);
    if (result.codec == CaptureCodec::Vp9 && !Vp9LevelHolds(result.width, result.height, result.rate))
        return Bad(error, SizeAndRate(result) + " is beyond every level of VP9: " + Vp9SizeLimit);
    // Both ends are in ticks by now, so a refresh number and a time can be mixed: "--from 100 --to
    // 5s" compares 36279200 with 125875000. Equal ends are refused because the end is not included
    // and nothing would be left to render.
    if (result.toTicks && *result.toTicks <= result.fromTicks) return Bad(error, "--to must come after --from");
    *options = std::move(result);
    return CommandLineRequest::Run;
}
