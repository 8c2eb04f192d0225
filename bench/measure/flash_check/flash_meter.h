// The flash checker's measure: over a sequence of presented pictures (320x400 of
// 0x00RRGGBB, one per refresh at 70.0863 Hz, shown at 4:3), how often parts of the
// picture flash in every second, by the general and the red flash rules of the
// common guideline (WCAG 2.3.1 and the broadcast guidelines it comes from), with
// their area rule for a 1024x768 screen viewed at a normal distance.
//
// Cells. The picture is cut into cells of 4 columns by 4 scan lines (12.8 x 7.7
// pixels of the 1024x768 screen). Each cell's mean relative luminance (and mean
// red amount) is followed from refresh to refresh; a transition is a change of at
// least the guideline's step between a turning point and the value now, turning
// points found with that same step as hysteresis, so a slow fade, or one in many
// small steps, is one transition however long it takes. A general transition
// counts once its darker state is below 0.8; a red one once either end is a
// saturated red. A flash is two transitions.
//
// Fields and the area rule. A 10-degree field at a normal distance is 341 x 256
// pixels of a 1024x768 screen (here 27 x 33 cells, 345.6 x 253.4 pixels); flashes
// are harmful where those occurring together cover more than a quarter of some
// field. A cell's transition is one of a harmful area's when, within two refreshes
// of it either way, more than a quarter of the cells of some field holding it make
// a transition the same way (light or dark): so detail moving across the picture,
// which lightens some cells as it darkens others, is no flash, and a flashing patch
// smaller than a quarter field is none either. A field's count for a one-second
// window (71 refreshes) is the most such transitions that more than a quarter of
// its cells each make in it; the worst field's count in the windows ending in a
// second is that second's figure, reported with the field and the window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int FlashCellColumns = 80;   // 320 / 4
constexpr int FlashCellRows = 100;     // 400 / 4
constexpr int FlashFieldColumns = 27;  // cells across a 10-degree field
constexpr int FlashFieldRows = 33;
// Cells of a field that must take part: more than a quarter of the field's 891.
constexpr int FlashAreaCells = FlashFieldColumns * FlashFieldRows / 4 + 1;
// Transitions this many refreshes apart, or less, occur together.
constexpr int FlashTogetherRefreshes = 2;

// The worst field of one second for one kind of flash.
struct FlashWorst {
    int transitions = 0;            // the count: flashes are half of it
    int fieldX = 0, fieldY = 0;     // the field's top left on the 1024x768 screen
    uint64_t firstRefresh = 0;      // the one-second window it was found in
    uint64_t lastRefresh = 0;
    bool Exceeds() const { return transitions > 6; }
};

// One second of the show: the windows of 71 refreshes that end within it.
struct FlashSecond {
    FlashWorst general, red;
};

class FlashMeter {
public:
    FlashMeter();
    // The next refresh's presented picture.
    void Take(const uint32_t* rgb320x400);
    // No more refreshes: judges the last ones (which waited for the refreshes after them).
    void Finish();
    uint64_t Refreshes() const { return taken_; }
    // Every second judged so far, from second 0 (refreshes 0 to 70).
    const std::vector<FlashSecond>& Seconds() const { return seconds_; }

private:
    struct Zigzag {
        double turn = 0;           // the last turning point
        double extreme = 0;        // the furthest value since it, in the leg's direction
        double low = 0, high = 0;  // before the first leg: the range seen
        int direction = 0;         // +1 lighter, -1 darker, 0 before the first leg
        bool counted = false;      // the leg under way has been counted
        bool turnRed = false;      // the turning point's state was a saturated red
        bool extremeRed = false;
        bool lowRed = false, highRed = false;
        bool started = false;
    };
    struct Transition {
        int cell;
        int direction;
    };
    struct Kind {
        std::vector<Zigzag> cells;
        std::vector<std::vector<Transition>> made;  // ring by refresh: transitions not yet judged
        std::vector<std::vector<int>> judged;       // ring by refresh: cells whose transition counted
        std::vector<int> counts;                    // per cell: counted transitions in the window
        bool changed = false;                       // counts changed since the window was last measured
        FlashWorst window;                          // the window's measure, when last measured
    };
    // Follows one cell's value; the direction of a transition that counts now, else 0.
    static int Follow(Zigzag& z, double value, double step, bool redState, bool general);
    void Judge(Kind& kind, uint64_t refresh, uint64_t newest);
    void Window(Kind& kind, uint64_t refresh, FlashWorst& worst);
    bool FieldReaches(const std::vector<int>& counts, int n, int* fieldX, int* fieldY);
    void JudgeRefresh(uint64_t refresh, uint64_t newest);

    Kind general_, red_;
    std::vector<int> sums_, fieldSums_;  // scratch: summed-area tables over cells and fields
    std::vector<uint8_t> flagged_;       // scratch
    std::vector<FlashSecond> seconds_;
    uint64_t taken_ = 0;
    uint64_t judged_ = 0;
};

// The report, one line a second ("second  general  red  ..."), with the worst
// field and window wherever a count is not 0, and a closing line naming the
// seconds over the guideline (or saying there are none).
std::string FlashReportText(const std::vector<FlashSecond>& seconds);
// True when any second exceeds the guideline (more than three flashes of either kind).
bool FlashReportExceeds(const std::vector<FlashSecond>& seconds);
