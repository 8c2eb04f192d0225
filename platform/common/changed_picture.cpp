// The window's copy of the picture, kept by changed spans, and its stretch into
// the window's image (see changed_picture.h).
#include "platform/common/changed_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/picture_area.h"

namespace {

constexpr int Width = RefreshWidth;
constexpr int Lines = RefreshLines;
constexpr int ScreenRows = 200;

// The span of indices where a and b differ (empty when they are equal).
template <typename T>
ColumnSpan DifferingSpan(const T* a, const T* b, int n) {
    if (std::memcmp(a, b, static_cast<size_t>(n) * sizeof(T)) == 0) return {0, 0};
    int first = 0;
    while (a[first] == b[first]) ++first;
    int last = n;
    while (a[last - 1] == b[last - 1]) --last;
    return {first, last};
}

void Widen(ColumnSpan& span, ColumnSpan by) {
    if (span.first >= span.last) {
        span = by;
        return;
    }
    span.first = std::min(span.first, by.first);
    span.last = std::max(span.last, by.last);
}

// A new palette or scan-line value: the whole picture again, compared line by line.
bool TakeNewLook(ChangedPicture& picture, const Refresh& refresh) {
    std::memcpy(&picture.shown, &refresh, sizeof refresh);
    RefreshColours(refresh, picture.colours);
    RefreshToRgb(refresh, picture.colours, picture.fresh);
    bool changed = false;
    for (int line = 0; line < Lines; ++line) {
        uint32_t* shown = picture.rgb + line * Width;
        const uint32_t* fresh = picture.fresh + line * Width;
        const ColumnSpan span = DifferingSpan(shown, fresh, Width);
        if (span.first >= span.last) continue;
        std::memcpy(shown + span.first, fresh + span.first, static_cast<size_t>(span.last - span.first) * 4);
        Widen(picture.changed[line], span);
        changed = true;
    }
    return changed;
}

// Output columns per width: column x of a picture w pixels wide shows x * 320 / w.
const uint16_t* ColumnsOf(int w) {
    static std::vector<uint16_t> columns;
    static int madeFor = -1;
    if (madeFor != w) {
        columns.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = static_cast<uint16_t>(x * Width / w);
        madeFor = w;
    }
    return columns.data();
}

// The first output column of a picture w wide that shows picture column c or a later one.
int FirstShowing(int c, int w) { return (c * w + Width - 1) / Width; }

// Scan line shown on row y of a picture h rows tall: y * 400 / h.
int LineOfRow(int y, int h) { return static_cast<int>(static_cast<int64_t>(y) * Lines / h); }

}  // namespace

void ResetPicture(ChangedPicture& picture) {
    std::memset(&picture.shown, 0, sizeof picture.shown);
    std::memset(picture.colours, 0, sizeof picture.colours);
    std::memset(picture.rgb, 0, sizeof picture.rgb);
    ForgetChanges(picture);
}

bool TakeRefresh(ChangedPicture& picture, const Refresh& refresh) {
    if (refresh.maxScanLine != picture.shown.maxScanLine ||
        std::memcmp(refresh.dac, picture.shown.dac, sizeof refresh.dac) != 0)
        return TakeNewLook(picture, refresh);
    const int linesPerRow = refresh.maxScanLine + 1;
    bool changed = false;
    for (int row = 0; row < ScreenRows; ++row) {
        uint8_t* shown = picture.shown.screen + row * Width;
        const uint8_t* fresh = refresh.screen + row * Width;
        const ColumnSpan span = DifferingSpan(shown, fresh, Width);
        if (span.first >= span.last) continue;
        std::memcpy(shown + span.first, fresh + span.first, static_cast<size_t>(span.last - span.first));
        const int firstLine = row * linesPerRow;
        if (firstLine >= Lines) continue;  // a row below the picture's 400 scan lines
        uint32_t* out = picture.rgb + firstLine * Width;
        for (int c = span.first; c < span.last; ++c) out[c] = picture.colours[shown[c]];
        const int endLine = std::min(Lines, firstLine + linesPerRow);
        for (int line = firstLine; line < endLine; ++line) {
            if (line > firstLine)
                std::memcpy(picture.rgb + line * Width + span.first, out + span.first,
                            static_cast<size_t>(span.last - span.first) * 4);
            Widen(picture.changed[line], span);
        }
        changed = true;
    }
    return changed;
}

void ForgetChanges(ChangedPicture& picture) {
    std::fill(picture.changed, picture.changed + Lines, ColumnSpan{0, 0});
}

FrameRect DrawPicture(const ChangedPicture& picture, bool whole, uint32_t* frame, int pitch, int width, int height) {
    const PictureArea area = FitPicture(width, height);
    const uint16_t* columnOf = ColumnsOf(area.w);
    int left = width, right = 0, top = height, bottom = 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = frame + static_cast<int64_t>(y) * pitch;
        const bool inArea = y >= area.y && y < area.y + area.h;
        if (!inArea) {
            if (!whole) continue;
            std::memset(row, 0, static_cast<size_t>(width) * 4);
        } else {
            const int line = LineOfRow(y - area.y, area.h);
            const ColumnSpan span = whole ? ColumnSpan{0, Width} : picture.changed[line];
            if (span.first >= span.last) continue;
            if (whole) {
                std::memset(row, 0, static_cast<size_t>(area.x) * 4);
                std::memset(row + area.x + area.w, 0, static_cast<size_t>(width - area.x - area.w) * 4);
            }
            const int x0 = FirstShowing(span.first, area.w), x1 = FirstShowing(span.last, area.w);
            if (x0 >= x1) continue;  // a picture narrower than 320 may show none of these columns
            uint32_t* out = row + area.x;
            if (y > area.y && LineOfRow(y - 1 - area.y, area.h) == line) {
                // The row above shows the same scan line and was drawn with the same span.
                std::memcpy(out + x0, out - pitch + x0, static_cast<size_t>(x1 - x0) * 4);
            } else {
                const uint32_t* source = picture.rgb + line * Width;
                for (int x = x0; x < x1; ++x) out[x] = source[columnOf[x]];
            }
            if (!whole) {
                left = std::min(left, area.x + x0);
                right = std::max(right, area.x + x1);
            }
        }
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (top >= bottom) return {0, 0, 0, 0};
    if (whole) return {0, 0, width, height};
    return {left, top, right - left, bottom - top};
}
