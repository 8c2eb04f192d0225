// The window's copy of the picture, kept by changed spans, and its stretch into
// the window's image (see changed_picture.h).
#include "platform/common/changed_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/common/picture_area.h"

namespace {

constexpr int Width = RefreshWidth;
constexpr int Lines = RefreshLines;
constexpr int ScreenRows = 200;

// The first byte where a and b differ, given that they differ in their n bytes;
// eight at a time where the order of a word's bytes is known.
size_t FirstDifferingByte(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x = 0, y = 0;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (a[i] == b[i]) ++i;
    return i;
}

// One past the last byte where a and b differ, given that they differ.
size_t EndOfDifferingBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = n;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i >= 8; i -= 8) {
            uint64_t x = 0, y = 0;
            std::memcpy(&x, a + i - 8, 8);
            std::memcpy(&y, b + i - 8, 8);
            if (x != y) return i - static_cast<size_t>(std::countl_zero(x ^ y)) / 8;
        }
    }
    while (a[i - 1] == b[i - 1]) --i;
    return i;
}

// The span of indices where a and b differ (empty when they are equal).
template <typename T>
ColumnSpan DifferingSpan(const T* a, const T* b, int n) {
    const size_t bytes = static_cast<size_t>(n) * sizeof(T);
    if (std::memcmp(a, b, bytes) == 0) return {0, 0};
    const auto* x = reinterpret_cast<const uint8_t*>(a);
    const auto* y = reinterpret_cast<const uint8_t*>(b);
    const size_t first = FirstDifferingByte(x, y, bytes) / sizeof(T);
    const size_t end = (EndOfDifferingBytes(x, y, bytes) + sizeof(T) - 1) / sizeof(T);
    return {static_cast<int>(first), static_cast<int>(end)};
}

void Widen(ColumnSpan& span, ColumnSpan by) {
    if (span.first >= span.last) {
        span = by;
        return;
    }
    span.first = std::min(span.first, by.first);
    span.last = std::max(span.last, by.last);
}

// Copies into the shown picture the columns of each scan line of `fresh` that
// differ from it, widening the line's changed span; true when any differed.
bool CopyDifferingSpans(ChangedPicture& picture, const uint32_t* fresh) {
    bool changed = false;
    for (int line = 0; line < Lines; ++line) {
        uint32_t* shown = picture.rgb + line * Width;
        const uint32_t* row = fresh + line * Width;
        const ColumnSpan span = DifferingSpan(shown, row, Width);
        if (span.first >= span.last) continue;
        std::memcpy(shown + span.first, row + span.first, static_cast<size_t>(span.last - span.first) * 4);
        Widen(picture.changed[line], span);
        changed = true;
    }
    return changed;
}

// A new palette or scan-line value: the whole picture again, compared line by line.
bool TakeNewLook(ChangedPicture& picture, const Refresh& refresh) {
    std::memcpy(&picture.shown, &refresh, sizeof refresh);
    RefreshColours(refresh, picture.colours);
    RefreshToRgb(refresh, picture.colours, picture.fresh);
    return CopyDifferingSpans(picture, picture.fresh);
}

}  // namespace

bool TakePicture(ChangedPicture& picture, const uint32_t* rgb) {
    // The refresh behind the picture is not known: every scan line is its own (one
    // line a row, so none is copied from the line above when drawn), and a DAC
    // component the show never writes makes the next refresh taken a new look.
    picture.shown.maxScanLine = 0;
    picture.shown.dac[0] = 0xFF;
    return CopyDifferingSpans(picture, rgb);
}

namespace {

// The first output column of a picture w wide that shows picture column c or a later one.
int FirstShowing(int c, int w) { return (c * w + Width - 1) / Width; }

// How a picture w wide is stretched: column x shows picture column x * 320 / w,
// so picture column c fills output columns starts[c] to starts[c + 1] - 1, `runs[c]`
// of them, and no column more than `longest`.
struct Columns {
    int width = -1;
    int starts[Width + 1];
    uint8_t runs[Width];
    int longest;
    std::vector<uint16_t> source;  // per output column, the picture column it shows
};

const Columns& ColumnsOf(int w) {
    static Columns columns;
    if (columns.width != w) {
        columns.width = w;
        columns.longest = 0;
        for (int c = 0; c <= Width; ++c) columns.starts[c] = FirstShowing(c, w);
        for (int c = 0; c < Width; ++c) {
            const int run = columns.starts[c + 1] - columns.starts[c];
            columns.runs[c] = static_cast<uint8_t>(std::min(run, 255));
            columns.longest = std::max(columns.longest, run);
        }
        columns.source.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) columns.source[static_cast<size_t>(x)] = static_cast<uint16_t>(x * Width / w);
    }
    return columns;
}

// Picture columns first..last-1 of a scan line into `out`, the output column where
// `first` starts: each pixel written N times (N at least its run), the next one
// starting where its run ends and overwriting the rest; the last exactly its run.
template <int N>
void StretchRuns(const uint32_t* source, const uint8_t* runs, int first, int last, uint32_t* out) {
    for (int c = first; c < last - 1; ++c) {
        const uint32_t pixel = source[c];
        for (int k = 0; k < N; ++k) out[k] = pixel;
        out += runs[c];
    }
    for (int k = 0; k < runs[last - 1]; ++k) out[k] = source[last - 1];
}

using StretchFn = void (*)(const uint32_t*, const uint8_t*, int, int, uint32_t*);
constexpr int LongestRunStretched = 16;  // 5,120 columns; wider pictures go pixel by pixel

template <int... N>
constexpr auto StretchTable(std::integer_sequence<int, N...>) {
    return std::array<StretchFn, sizeof...(N)>{StretchRuns<N>...};
}
constexpr auto StretchByRun = StretchTable(std::make_integer_sequence<int, LongestRunStretched + 1>{});

// Output columns of picture columns first..last-1 of one scan line, starting at `out`
// (the output column of `first`). Pictures narrower than 320 skip columns (runs of
// none, which the runs would write past the span): a lookup per output column there.
void StretchColumns(const uint32_t* source, const Columns& columns, int first, int last, uint32_t* out) {
    if (columns.width >= Width && columns.longest <= LongestRunStretched) {
        StretchByRun[static_cast<size_t>(columns.longest)](source, columns.runs, first, last, out);
        return;
    }
    const int x0 = columns.starts[first], x1 = columns.starts[last];
    for (int x = x0; x < x1; ++x) out[x - x0] = source[columns.source[static_cast<size_t>(x)]];
}

// Scan line shown on row y of a picture h rows tall: y * 400 / h.
int LineOfRow(int y, int h) { return static_cast<int>(static_cast<int64_t>(y) * Lines / h); }

// Whether scan line `line` shows the same pixels as scan line `above`: the same
// line, or lines of the same pixel row (the picture's lines of one row are always
// alike). The row above was brought up to date first, so it may be copied.
bool ShowsSameAs(const ChangedPicture& picture, int above, int line) {
    const int linesPerRow = picture.shown.maxScanLine + 1;
    return above == line || above / linesPerRow == line / linesPerRow;
}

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
    const Columns& columns = ColumnsOf(area.w);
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
            const int x0 = columns.starts[span.first], x1 = columns.starts[span.last];
            if (x0 >= x1) continue;  // a picture narrower than 320 may show none of these columns
            uint32_t* out = row + area.x;
            if (y > area.y && ShowsSameAs(picture, LineOfRow(y - 1 - area.y, area.h), line)) {
                // The row above shows the same pixels and was drawn with the same span.
                std::memcpy(out + x0, out - pitch + x0, static_cast<size_t>(x1 - x0) * 4);
            } else {
                StretchColumns(picture.rgb + line * Width, columns, span.first, span.last, out + x0);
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
