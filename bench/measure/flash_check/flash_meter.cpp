// The flash checker's measure over cells and 10-degree fields (see flash_meter.h).
#include "bench/measure/flash_check/flash_meter.h"

#include <algorithm>
#include <cstdio>

#include "platform/common/light_measure.h"
#include "video/display.h"

namespace {

// Whole-number division: the sizes have to divide evenly, 320 / 80 and 400 / 100, or Take would
// leave a strip at the right or bottom unmeasured.
constexpr int CellWidth = RefreshWidth / FlashCellColumns;  // 4 columns
constexpr int CellLines = RefreshLines / FlashCellRows;     // 4 scan lines
constexpr int Cells = FlashCellColumns * FlashCellRows;
// Places a field's top left can take: 80 - 27 + 1 = 54 across and 100 - 33 + 1 = 68 down.
constexpr int FieldsAcross = FlashCellColumns - FlashFieldColumns + 1;
constexpr int FieldsDown = FlashCellRows - FlashFieldRows + 1;
constexpr int CellStride = FlashCellColumns + 1;  // of a summed-area table over cells
constexpr int FieldStride = FieldsAcross + 1;
// Refreshes of transitions kept for judging: the judged one and those around it.
constexpr int MadeRing = 2 * FlashTogetherRefreshes + 1;

// The second refresh n starts in: n * 359,200 / 25,175,000 s.
size_t SecondOf(uint64_t refresh) { return static_cast<size_t>(refresh * 359200u / 25175000u); }

// A summed-area table of `flag` over a columns x rows grid: sums[(y+1)*(columns+1)+x+1].
template <typename Flag>
void SumArea(std::vector<int>& sums, int columns, int rows, Flag flag) {
    // Each entry reads those above it and to its left, so the grid is filled row by row from the
    // left. Row 0 and column 0 are not written here: they must already be 0, as the constructor
    // leaves them.
    const int stride = columns + 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            sums[(y + 1) * stride + x + 1] =
                (flag(x, y) ? 1 : 0) + sums[y * stride + x + 1] + sums[(y + 1) * stride + x] - sums[y * stride + x];
}

// Columns x0..x1-1 and rows y0..y1-1 of a summed-area table.
int AreaSum(const std::vector<int>& sums, int stride, int x0, int y0, int x1, int y1) {
    // Everything up to the bottom right corner, less what lies above and what lies to the left;
    // the part above and left was taken off twice, so it is added back. Four reads, whatever the
    // size of the area.
    return sums[y1 * stride + x1] - sums[y0 * stride + x1] - sums[y1 * stride + x0] + sums[y0 * stride + x0];
}

}  // namespace

// The scratch tables have one row and one column more than their grids, 81 x 101 and 55 x 69, for
// the zero border SumArea relies on.
FlashMeter::FlashMeter()
    : sums_(CellStride * (FlashCellRows + 1)), fieldSums_(FieldStride * (FieldsDown + 1)),
      flagged_(FieldsAcross * FieldsDown) {
    for (Kind* kind : {&general_, &red_}) {
        kind->cells.assign(Cells, Zigzag{});
        kind->made.assign(MadeRing, {});
        kind->judged.assign(FlashWindowRefreshes, {});
        kind->counts.assign(Cells, 0);
    }
}

// The value is followed as a zigzag of legs, and a leg turns only when the value comes back from
// its extreme by a whole step. With a step of 0.1, the values 0.2, 0.5, 0.45, 0.3 give 0, 1, 0,
// -1: 0.45 is too near the peak of 0.5 to turn the leg, 0.3 is not.
int FlashMeter::Follow(Zigzag& z, double value, double step, bool redState, bool general) {
    if (!z.started) {
        z.turn = z.extreme = z.low = z.high = value;
        z.turnRed = z.extremeRed = z.lowRed = z.highRed = redState;
        z.started = true;
        return 0;
    }
    // No leg yet: one starts when the value is a step away from the lowest or highest seen. Until
    // then the range is narrower than a step, so only one of the two tests can hold.
    if (z.direction == 0) {
        if (value < z.low) z.low = value, z.lowRed = redState;
        if (value > z.high) z.high = value, z.highRed = redState;
        if (value - z.low >= step) {
            z.direction = 1;
            z.turn = z.low, z.turnRed = z.lowRed;
        } else if (z.high - value >= step) {
            z.direction = -1;
            z.turn = z.high, z.turnRed = z.highRed;
        } else {
            return 0;
        }
        z.extreme = value, z.extremeRed = redState;
    } else if ((value - z.extreme) * z.direction > 0) {
        z.extreme = value, z.extremeRed = redState;  // the leg goes on
    } else if ((z.extreme - value) * z.direction >= step) {
        // A turn: the extreme reached becomes the turning point of a new leg.
        z.turn = z.extreme, z.turnRed = z.extremeRed;
        z.direction = -z.direction;
        z.extreme = value, z.extremeRed = redState;
        // The new leg may count once in its turn.
        z.counted = false;
    }
    if (z.direction == 0 || z.counted || (z.extreme - z.turn) * z.direction < step) return 0;
    // Tested again at every refresh until the leg counts, because its far end still moves: a
    // darkening from 1.0 to 0.85 does not count, but does when it goes on to 0.75, below the 0.8
    // limit.
    const bool counts = general ? std::min(z.turn, z.extreme) < FlashDarkerBelow : (z.turnRed || z.extremeRed);
    if (!counts) return 0;
    z.counted = true;
    return z.direction;
}

// Pictures must come one per refresh and in order, since the number of calls is the clock. Each
// one moves every cell's two zigzags on, files the transitions in the ring, then lets the refresh
// two back be judged.
void FlashMeter::Take(const uint32_t* rgb) {
    const double* linear = LinearLightTable();
    // The slot still holds the refresh five back. The last judgement needing it is over, so it can
    // be cleared: judging refresh n - 2 reads n - 4 to n.
    const size_t slot = taken_ % MadeRing;
    general_.made[slot].clear();
    red_.made[slot].clear();
    for (int cy = 0; cy < FlashCellRows; ++cy)
        for (int cx = 0; cx < FlashCellColumns; ++cx) {
            // The cell's mean luminance and red amount, and whether its mean colour is a saturated red.
            double luma = 0, redAmount = 0, r = 0, g = 0, b = 0;
            for (int line = 0; line < CellLines; ++line) {
                const uint32_t* p = rgb + (cy * CellLines + line) * RefreshWidth + cx * CellWidth;
                for (int x = 0; x < CellWidth; ++x) {
                    const double pr = linear[(p[x] >> 16) & 0xFF], pg = linear[(p[x] >> 8) & 0xFF],
                                 pb = linear[p[x] & 0xFF];
                    luma += Luminance(pr, pg, pb);
                    // Floored at 0 for each pixel, so that green or blue pixels do not cancel the
                    // red of others in the cell.
                    redAmount += std::max(0.0, pr - pg - pb);
                    r += pr, g += pg, b += pb;
                }
            }
            constexpr double n = CellWidth * CellLines;
            // Without r > 0 a black cell would pass as saturated red, 0 being no less than a share
            // of 0.
            const bool saturated = r > 0 && r >= SaturatedRedShare * (r + g + b);
            const int cell = cy * FlashCellColumns + cx;
            if (const int d = Follow(general_.cells[cell], luma / n, FlashLuminanceStep, saturated, true))
                general_.made[slot].push_back({cell, d});
            if (const int d = Follow(red_.cells[cell], redAmount / n, FlashRedStep, saturated, false))
                red_.made[slot].push_back({cell, d});
        }
    // Counted before judging: the third picture makes it 3, and refresh 0 is judged with 2 as the
    // newest.
    ++taken_;
    // A refresh is judged once the refreshes that occur together with it are in.
    if (taken_ > FlashTogetherRefreshes) JudgeRefresh(taken_ - 1 - FlashTogetherRefreshes, taken_ - 1);
}

// Judges the refreshes still waiting, two at most, with fewer or no later ones to look at. It has
// to be the last step: a Take after it would judge a refresh a second time.
void FlashMeter::Finish() {
    while (judged_ < taken_) JudgeRefresh(judged_, taken_ - 1);
}

// Refreshes must be judged one by one without gaps, as each call retires just one slot of the
// 71-refresh window. Judge updates the counts first, then Window measures them.
void FlashMeter::JudgeRefresh(uint64_t refresh, uint64_t newest) {
    const size_t second = SecondOf(refresh);
    if (seconds_.size() <= second) seconds_.resize(second + 1);
    Judge(general_, refresh, newest);
    Window(general_, refresh, seconds_[second].general);
    Judge(red_, refresh, newest);
    Window(red_, refresh, seconds_[second].red);
    judged_ = refresh + 1;
}

// The transitions of `refresh` that belong to a harmful area: more than a quarter
// of some field holding the cell made one the same way within two refreshes.
void FlashMeter::Judge(Kind& kind, uint64_t refresh, uint64_t newest) {
    // counts[c] equals the number of times cell c stands in this ring, so whatever leaves or
    // enters a slot must change the counts too. The old entries go even if this refresh made no
    // transitions.
    std::vector<int>& window = kind.judged[refresh % FlashWindowRefreshes];
    for (int cell : window) --kind.counts[cell];  // 71 refreshes ago: out of the window now
    kind.changed = kind.changed || !window.empty();
    window.clear();
    const std::vector<Transition>& made = kind.made[refresh % MadeRing];
    if (made.empty()) return;
    // Kept from going below 0, where the unsigned number would wrap round.
    const uint64_t first = refresh >= FlashTogetherRefreshes ? refresh - FlashTogetherRefreshes : 0;
    // Past the newest refresh the ring still holds old transitions: with 99 the newest, the slot
    // of 100 is that of 95.
    const uint64_t last = std::min(newest, refresh + FlashTogetherRefreshes);
    std::vector<uint8_t> together(Cells);
    for (int direction : {1, -1}) {
        if (std::none_of(made.begin(), made.end(), [&](const Transition& t) { return t.direction == direction; }))
            continue;
        std::fill(together.begin(), together.end(), 0);
        // A cell is marked once however often it changes within these refreshes, so the sums count
        // cells, not transitions.
        for (uint64_t r = first; r <= last; ++r)
            for (const Transition& t : kind.made[r % MadeRing])
                if (t.direction == direction) together[t.cell] = 1;
        SumArea(sums_, FlashCellColumns, FlashCellRows,
                [&](int x, int y) { return together[y * FlashCellColumns + x] != 0; });
        bool any = false;
        for (int fy = 0; fy < FieldsDown; ++fy)
            for (int fx = 0; fx < FieldsAcross; ++fx) {
                // Harmful from 223 of the field's 891 cells, the first whole number over a
                // quarter.
                const bool harmful = AreaSum(sums_, CellStride, fx, fy, fx + FlashFieldColumns,
                                             fy + FlashFieldRows) >= FlashAreaCells;
                flagged_[fy * FieldsAcross + fx] = harmful;
                any = any || harmful;
            }
        if (!any) continue;
        // A second table, over the flagged fields, tells with four reads whether any field holding
        // a cell is harmful.
        SumArea(fieldSums_, FieldsAcross, FieldsDown, [&](int x, int y) { return flagged_[y * FieldsAcross + x] != 0; });
        for (const Transition& t : made) {
            if (t.direction != direction) continue;
            // A cell in column 40 lies in the fields starting at columns 14 to 40; one in column
            // 79 only in the last, 53.
            const int cx = t.cell % FlashCellColumns, cy = t.cell / FlashCellColumns;
            // The fields holding the cell: top lefts within a field's size above and left of it.
            const int x0 = std::max(0, cx - FlashFieldColumns + 1), x1 = std::min(cx, FieldsAcross - 1) + 1;
            const int y0 = std::max(0, cy - FlashFieldRows + 1), y1 = std::min(cy, FieldsDown - 1) + 1;
            if (AreaSum(fieldSums_, FieldStride, x0, y0, x1, y1) == 0) continue;
            window.push_back(t.cell);
            ++kind.counts[t.cell];
            kind.changed = true;
        }
    }
}

// Gives the first such field, row by row from the top left; when there is none, fieldX and fieldY
// are left alone.
bool FlashMeter::FieldReaches(const std::vector<int>& counts, int n, int* fieldX, int* fieldY) {
    SumArea(sums_, FlashCellColumns, FlashCellRows, [&](int x, int y) { return counts[y * FlashCellColumns + x] >= n; });
    for (int fy = 0; fy < FieldsDown; ++fy)
        for (int fx = 0; fx < FieldsAcross; ++fx)
            if (AreaSum(sums_, CellStride, fx, fy, fx + FlashFieldColumns, fy + FlashFieldRows) >= FlashAreaCells) {
                *fieldX = fx, *fieldY = fy;
                return true;
            }
    return false;
}

// The window of 71 refreshes that ends at `refresh`: the most transitions that more
// than a quarter of some field's cells each make in it; kept as the second's worst
// when it beats it.
void FlashMeter::Window(Kind& kind, uint64_t refresh, FlashWorst& worst) {
    // Kept between calls: while the counts stand still, the last measure still holds and the
    // search is skipped.
    FlashWorst& now = kind.window;
    if (kind.changed) {
        kind.changed = false;
        const int most = *std::max_element(kind.counts.begin(), kind.counts.end());
        int lo = 0, hi = most, bestX = 0, bestY = 0;
        while (lo < hi) {  // the largest n some field reaches: reaching is monotonic in n
            // Rounded up so that lo = mid always moves on. With a highest count of 5 and a field
            // reaching 3, it tries 3, then 4, and ends at 3.
            const int mid = (lo + hi + 1) / 2;
            int fx = 0, fy = 0;
            if (FieldReaches(kind.counts, mid, &fx, &fy)) lo = mid, bestX = fx, bestY = fy;
            else hi = mid - 1;
        }
        now.transitions = lo;
        // Cell corners on the 1024x768 screen: a column is 3.2 pixels, a scan line 1.92.
        now.fieldX = bestX * CellWidth * 16 / 5;
        now.fieldY = bestY * CellLines * 48 / 25;
    }
    // On a tie the earlier window stays, and a count of 0 is never recorded.
    if (now.transitions <= worst.transitions) return;
    worst = now;
    worst.lastRefresh = refresh;
    // Refresh 100 gives 30 to 100; windows near the start are cut off at 0.
    worst.firstRefresh = refresh + 1 >= FlashWindowRefreshes ? refresh + 1 - FlashWindowRefreshes : 0;
}

namespace {

// Two transitions to a flash: 7 gives "3.5", the lowest figure that exceeds the limit.
std::string Flashes(int transitions) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%s", transitions / 2, transitions % 2 ? ".5" : "");
    return text;
}

std::string Where(const FlashWorst& w) {
    char text[96];
    std::snprintf(text, sizeof text, "field at %d,%d, refreshes %llu-%llu", w.fieldX, w.fieldY,
                  static_cast<unsigned long long>(w.firstRefresh), static_cast<unsigned long long>(w.lastRefresh));
    return text;
}

}  // namespace

bool FlashReportExceeds(const std::vector<FlashSecond>& seconds) {
    return std::any_of(seconds.begin(), seconds.end(),
                       [](const FlashSecond& s) { return s.general.Exceeds() || s.red.Exceeds(); });
}

std::string FlashReportText(const std::vector<FlashSecond>& seconds) {
    std::string text = "second  general  red  (flashes in the worst 10-degree field of a 1024x768 screen)\n";
    std::string over;
    size_t runStart = 0;
    bool inRun = false;
    // end is the second after the run: a run from 4 closed at 7 is written "4-6", and one closed
    // at 5 just "4".
    auto closeRun = [&](size_t end) {
        if (!inRun) return;
        char run[48];
        if (end - 1 > runStart) std::snprintf(run, sizeof run, "%s%zu-%zu", over.empty() ? "" : ", ", runStart, end - 1);
        else std::snprintf(run, sizeof run, "%s%zu", over.empty() ? "" : ", ", runStart);
        over += run;
        inRun = false;
    };
    for (size_t s = 0; s < seconds.size(); ++s) {
        const FlashSecond& f = seconds[s];
        char line[64];
        std::snprintf(line, sizeof line, "%6zu  %7s  %3s", s, Flashes(f.general.transitions).c_str(),
                      Flashes(f.red.transitions).c_str());
        text += line;
        const bool exceeds = f.general.Exceeds() || f.red.Exceeds();
        if (exceeds) text += "  OVER";
        if (f.general.transitions > 0) text += "  general: ", text += Where(f.general);
        if (f.red.transitions > 0) text += "  red: ", text += Where(f.red);
        text += "\n";
        if (exceeds && !inRun) runStart = s, inRun = true;
        if (!exceeds) closeRun(s);
    }
    // A run that lasts to the final second has no later second to close it.
    closeRun(seconds.size());
    if (over.empty()) {
        text += "no second exceeds three flashes\n";
    } else {
        text += "seconds over three flashes: ";
        text += over;
        text += "\n";
    }
    return text;
}
