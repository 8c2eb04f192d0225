// The viewer's controls as rules over refresh numbers.
#include "platform/common/viewer_controls.h"

#include <algorithm>
#include <iterator>

#include "state/refresh_clock.h"

namespace {

// Digits only, no sign, no spaces, at most `high`.
bool ReadDigits(std::string_view text, uint64_t high, uint64_t* value) {
    // Twelve digits at most keep the sum below far from overflowing 64 bits; leading zeros count
    // towards the twelve.
    if (text.empty() || text.size() > 12) return false;
    uint64_t read = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        read = read * 10 + static_cast<uint64_t>(c - '0');
    }
    if (read > high) return false;
    *value = read;
    return true;
}

// Every refresh a scene starts on, once each (a credit page starts with its scene), in order.
std::vector<uint64_t> DistinctStarts(const SceneTable& scenes) {
    std::vector<uint64_t> starts;
    for (const SceneMark& mark : scenes.marks) starts.push_back(mark.refresh);
    // std::unique drops only neighbouring duplicates, and the callers' binary searches need
    // ascending order, so the sort comes first.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

}  // namespace

// Works in ticks and divides once at the end, so rounding down happens only there: five seconds
// from refresh 0 is 5 * DotClockHz / TicksPerRefresh, fraction dropped.
uint64_t RefreshAfterSeconds(uint64_t from, int64_t seconds, uint64_t lastRefresh) {
    const uint64_t fromTicks = from * TicksPerRefresh;
    const uint64_t span = static_cast<uint64_t>(seconds < 0 ? -seconds : seconds) * DotClockHz;
    uint64_t target = 0;
    if (seconds >= 0)
        target = (fromTicks + span) / TicksPerRefresh;
    else
        target = fromTicks >= span ? (fromTicks - span) / TicksPerRefresh : 0;
    return std::min(target, lastRefresh);
}

ViewerAction ApplyViewerControl(ViewerControl control, const ViewerState& state, const SceneTable& scenes,
                                uint64_t seekTarget) {
    ViewerAction action;
    action.used = true;
    // Carried over so that a seek leaves a paused show paused; only PauseResume changes it.
    action.paused = state.paused;
    const uint64_t shown = state.shown;
    const uint64_t last = scenes.lastRefresh;
    switch (control) {
    case ViewerControl::PauseResume:
        action.paused = !state.paused;
        break;
    case ViewerControl::StepForward:
        // A fresh action replaces the one begun above, so `used` is false and the key goes on to
        // the show.
        if (!state.paused) return ViewerAction{};
        // On the last refresh the key still counts as used but asks for no step.
        action.stepForward = shown < last;
        break;
    case ViewerControl::StepBack:
        if (!state.paused) return ViewerAction{};
        if (shown > 0) action.seekTo = shown - 1;
        break;
    case ViewerControl::Forward:
        action.seekTo = RefreshAfterSeconds(shown, 5, last);
        break;
    case ViewerControl::Back:
        action.seekTo = RefreshAfterSeconds(shown, -5, last);
        break;
    case ViewerControl::NextScene: {
        const std::vector<uint64_t> starts = DistinctStarts(scenes);
        // Looks strictly past `shown`: with starts 0, 100 and 250, standing on 100 gives 250. From
        // 250 on there is no next start and seekTo stays empty.
        const auto next = std::upper_bound(starts.begin(), starts.end(), shown);
        if (next != starts.end()) action.seekTo = *next;
        break;
    }
    case ViewerControl::SceneStart: {
        const std::vector<uint64_t> starts = DistinctStarts(scenes);
        auto at = std::upper_bound(starts.begin(), starts.end(), shown);
        // No start lies at or before `shown` (or the table is empty), so stepping the iterator
        // back would leave the vector.
        if (at == starts.begin()) {
            action.seekTo = 0;
            break;
        }
        --at;  // the current scene's start
        // With starts 0, 100 and 250, standing on 250 goes to 100, so pressing again keeps moving
        // back; the first start has none before it and is sought again.
        if ((shown - *at) * TicksPerRefresh < DotClockHz && at != starts.begin()) --at;  // within a second
        action.seekTo = *at;
        break;
    }
    case ViewerControl::Home:
        action.seekTo = 0;
        break;
    case ViewerControl::SeekTo:
        action.seekTo = std::min(seekTarget, last);
        break;
    case ViewerControl::Escape:
        if (!state.paused) return ViewerAction{};
        action.quit = true;
        break;
    }
    return action;
}

std::optional<uint64_t> FindSceneStart(const SceneTable& scenes, std::string_view text) {
    // Names are tried before numbers, and the first match wins: a name that marks two scenes
    // reaches the later one only by its number.
    for (const SceneMark& mark : scenes.marks)
        if (mark.name == text) return mark.refresh;
    uint64_t number = 0;
    // ReadDigits accepts 0, so the lower bound is checked here; without it number - 1 would wrap
    // round.
    if (ReadDigits(text, scenes.marks.size(), &number) && number >= 1)
        return scenes.marks[number - 1].refresh;
    return std::nullopt;
}

// The order carries meaning, since a mark's number is its index plus one: the second
// SunObjectScene is number 18.
const char* const ShowSceneMarks[25] = {
    "BackdropScene", "EmblemSpinScene", "WhiteOutScene", "TitlePictureScene", "ZoomScene", "TitleWordsScene",
    "TitleRevealScene", "CreditPagesScene", "Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6",
    "SunObjectScene", "InterludeScene", "Page 7", "SunObjectScene", "FadeOutScene", "ClosingPagesScene",
    "Page 8", "Page 9", "Page 10", "FinaleScene", "ClosingFadeScene"};

// Follows FindSceneStart's rules against the fixed list, so it needs no scene table: "25" passes,
// "0" and "26" do not.
bool NamesASceneMark(std::string_view text) {
    for (const char* name : ShowSceneMarks)
        if (text == name) return true;
    uint64_t number = 0;
    return ReadDigits(text, std::size(ShowSceneMarks), &number) && number >= 1;
}

bool ReadShowTime(std::string_view text, uint64_t* refresh) {
    // Whole seconds and up to nine digits of fraction, as nanoseconds.
    uint64_t minutes = 0;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        uint64_t m = 0;
        if (!ReadDigits(text.substr(0, colon), 1000000, &m)) return false;
        minutes = m;
        text = text.substr(colon + 1);
        // Counts only the digits before the fraction: "1:06.5" has two and passes, "1:6" is
        // refused.
        const size_t wholeDigits = text.find('.') == std::string_view::npos ? text.size() : text.find('.');
        if (wholeDigits != 2) return false;  // m:ss
    }
    const size_t dot = text.find('.');
    uint64_t whole = 0;
    // Without a dot, substr takes the whole text. An empty whole part fails, so ".5" is refused
    // while "0.5" is read.
    if (!ReadDigits(text.substr(0, dot), 100000000, &whole)) return false;
    // Seconds stop at 59 only after a colon: "1:75" is refused, "75" is not.
    if (colon != std::string_view::npos && whole > 59) return false;
    uint64_t fractionNs = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.empty() || fraction.size() > 9) return false;
        // The first fraction digit is worth 100,000,000 ns, so "66.2" adds 200,000,000; a ninth
        // digit is worth 1 ns.
        uint64_t scale = 100000000;
        for (char c : fraction) {
            if (c < '0' || c > '9') return false;
            fractionNs += static_cast<uint64_t>(c - '0') * scale;
            scale /= 10;
        }
    }
    // The limits passed to ReadDigits keep this near 10^17 at most, which fits in 64 bits.
    const uint64_t ns = (minutes * 60 + whole) * 1000000000u + fractionNs;
    // Refresh n is on screen from pulse n + 1; before pulse 1 only the blank display
    // is, and the show's first refresh is the nearest start.
    const uint64_t pulses = TicksAtNs(ns) / TicksPerRefresh;
    *refresh = pulses == 0 ? 0 : RefreshOfPulse(pulses);
    return true;
}
