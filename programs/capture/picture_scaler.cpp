// The enlargement and the smooth step in one pass, by per-column and per-row
// weights, into the encoder's own layout.
#include "programs/capture/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/picture_area.h"
#include "video/display.h"

namespace {

constexpr int SourceWidth = RefreshWidth;
constexpr int SourceLines = RefreshLines;
constexpr int WeightOne = 4096;  // a weight of 1, in each direction
constexpr int BandRows = 32;     // even: a band holds whole 2x2 chroma blocks

// BT.709 limited range from 8-bit RGB, in 1/65536: luma 16..235 and chroma
// 16..240 around 128, each coefficient rounded once.
constexpr int Fixed(double value) { return static_cast<int>(value * 65536.0 + (value < 0 ? -0.5 : 0.5)); }
constexpr double Kr = 0.2126, Kb = 0.0722, Kg = 1.0 - Kr - Kb;
constexpr double LumaScale = 219.0 / 255.0, ChromaScale = 224.0 / 255.0;
constexpr int YR = Fixed(Kr * LumaScale), YG = Fixed(Kg * LumaScale), YB = Fixed(Kb * LumaScale);
constexpr int UR = Fixed(-Kr / (2 * (1 - Kb)) * ChromaScale), UG = Fixed(-Kg / (2 * (1 - Kb)) * ChromaScale),
              UB = Fixed(0.5 * ChromaScale);
constexpr int VR = Fixed(0.5 * ChromaScale), VG = Fixed(-Kg / (2 * (1 - Kr)) * ChromaScale),
              VB = Fixed(-Kb / (2 * (1 - Kr)) * ChromaScale);

uint8_t Luma(int r, int g, int b) { return static_cast<uint8_t>((YR * r + YG * g + YB * b + (16 << 16) + (1 << 15)) >> 16); }

// A chroma sample from red, green and blue sums of weight 16 (two columns, four
// rows weighted 1, 3, 3, 1).
uint8_t Chroma(int cr, int cg, int cb, int r16, int g16, int b16) {
    return static_cast<uint8_t>((cr * r16 + cg * g16 + cb * b16 + (128 << 20) + (1 << 19)) >> 20);
}

// The tent filter's weights, in 1/4096, of output pixel `out` of `outputs` over
// `inputs` source pixels (inputs >= outputs): centred at (out + 0.5) * step - 0.5,
// the step in 1/65536 of a pixel as swscale takes it, as wide as one output pixel
// each way, clamped at the edges, summing to exactly 4096 (each rounding error
// carried to the next weight). Returned as (source pixel, weight), no zero weights.
std::vector<std::pair<int, int>> TentWeights(int out, int outputs, int inputs) {
    const double scale = static_cast<double>(inputs) / outputs;
    const int64_t step = ((int64_t{inputs} << 16) + outputs / 2) / outputs;
    const double centre = static_cast<double>((2 * int64_t{out} + 1) * step - 65536) / 131072.0;
    const int first = static_cast<int>(std::floor(centre - scale)), last = static_cast<int>(std::ceil(centre + scale));
    std::vector<double> raw;
    double sum = 0;
    for (int s = first; s <= last; ++s) {
        const double w = std::max(0.0, 1.0 - std::abs(s - centre) / scale);
        raw.push_back(w);
        sum += w;
    }
    std::vector<std::pair<int, int>> weights;
    double carried = 0;
    int given = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const double exact = raw[i] / sum * WeightOne + carried;
        int w = static_cast<int>(std::lround(exact));
        if (i + 1 == raw.size()) w = WeightOne - given;
        carried = exact - w;
        given += w;
        const int source = std::clamp(first + static_cast<int>(i), 0, inputs - 1);
        if (w == 0) continue;
        if (!weights.empty() && weights.back().first == source) weights.back().second += w;
        else weights.emplace_back(source, w);
    }
    return weights;
}

// The rows of a Yuv420 picture the area reaches: whole 2x2 blocks, and the block
// above and below it, whose chroma takes in one row of the area.
int YuvTop(const ScalePlan& plan) { return std::max(plan.areaY - 1, 0) & ~1; }
int YuvBottom(const ScalePlan& plan) { return std::min((plan.areaY + plan.areaH + 2) & ~1, plan.height); }

}  // namespace

ScalePlan PlanScale(int width, int height) {
    ScalePlan plan;
    plan.width = width;
    plan.height = height;
    const PictureArea area = FitPicture(width, height);
    plan.areaX = area.x;
    plan.areaY = area.y;
    plan.areaW = area.w;
    plan.areaH = area.h;
    plan.repeatX = WholeMultiple(plan.areaW, SourceWidth);
    plan.repeatY = WholeMultiple(plan.areaH, SourceLines);
    plan.finalStep = SourceWidth * plan.repeatX != plan.areaW || SourceLines * plan.repeatY != plan.areaH;
    return plan;
}

PictureScaler::PictureScaler(const ScalePlan& plan, PictureFormat format) : plan_(plan), format_(format) {
    // Each enlarged pixel's weight goes to the refresh pixel it repeats: the
    // repetition and the smooth step become one weighted sum.
    auto build = [this](std::vector<Taps>& out, int outputs, int sources, int repeat) {
        for (int o = 0; o < outputs; ++o) {
            Taps taps{static_cast<uint32_t>(taps_.size()), 0};
            for (const auto& [enlarged, weight] : TentWeights(o, outputs, sources * repeat)) {
                const uint16_t source = static_cast<uint16_t>(enlarged / repeat);
                if (taps.count && taps_.back().source == source) {
                    taps_.back().weight = static_cast<uint16_t>(taps_.back().weight + weight);
                } else {
                    taps_.push_back({source, static_cast<uint16_t>(weight)});
                    ++taps.count;
                }
            }
            out.push_back(taps);
        }
    };
    build(columns_, plan.areaW, SourceWidth, plan.repeatX);
    build(lines_, plan.areaH, SourceLines, plan.repeatY);
    // Most columns take one or two refresh columns: then each gets exactly two taps.
    if (std::all_of(columns_.begin(), columns_.end(), [](const Taps& t) { return t.count <= 2; }))
        for (const Taps& t : columns_) {
            const Tap first = taps_[t.first], second = t.count == 2 ? taps_[t.first + 1] : Tap{first.source, 0};
            pairs_.push_back({first.source, second.source, first.weight, second.weight});
        }
    // Rows inside one display line's copies come out alike: each is computed once.
    for (size_t r = 0; r < lines_.size(); ++r) {
        bool same = r > 0 && lines_[r].count == lines_[r - 1].count;
        for (uint32_t t = 0; same && t < lines_[r].count; ++t) {
            const Tap a = taps_[lines_[r].first + t], b = taps_[lines_[r - 1].first + t];
            same = a.source == b.source && a.weight == b.weight;
        }
        sameAsAbove_.push_back(same);
    }
    bandRows_ = BandRows;
    const int rows = format_ == PictureFormat::Yuv420 ? YuvBottom(plan) - YuvTop(plan) : plan.areaH;
    bands_ = (rows + bandRows_ - 1) / bandRows_;
}

PlanarPicture PictureScaler::BlankPicture() const {
    PlanarPicture picture;
    picture.format = format_;
    picture.width = plan_.width;
    picture.height = plan_.height;
    uint8_t black[3] = {0, 0, 0};
    switch (format_) {
    case PictureFormat::RgbPlanes:
        picture.planes = 3;
        for (int p = 0; p < 3; ++p) {
            picture.stride[p] = plan_.width;
            picture.rows[p] = plan_.height;
        }
        break;
    case PictureFormat::Bgr0:
    case PictureFormat::Bgra:
        picture.planes = 1;
        picture.stride[0] = 4 * plan_.width;
        picture.rows[0] = plan_.height;
        break;
    case PictureFormat::Yuv420:
        picture.planes = 3;
        picture.stride[0] = plan_.width;
        picture.rows[0] = plan_.height;
        for (int p = 1; p < 3; ++p) {
            picture.stride[p] = (plan_.width + 1) / 2;
            picture.rows[p] = (plan_.height + 1) / 2;
        }
        black[0] = 16;
        black[1] = black[2] = 128;
        break;
    }
    for (int p = 0; p < picture.planes; ++p)
        picture.plane[p].assign(static_cast<size_t>(picture.stride[p]) * static_cast<size_t>(picture.rows[p]), black[p]);
    if (format_ == PictureFormat::Bgra)
        for (size_t i = 3; i < picture.plane[0].size(); i += 4) picture.plane[0][i] = 255;
    return picture;
}

void PictureScaler::ScaleRow(const uint32_t* rgb, int areaRow, uint8_t* red, uint8_t* green, uint8_t* blue) const {
    // The display lines under the row, blended, red, green and blue of each column
    // side by side: 255 * 4096 at most.
    uint32_t line[3 * SourceWidth] = {};
    const Taps& vertical = lines_[static_cast<size_t>(areaRow)];
    for (uint32_t t = 0; t < vertical.count; ++t) {
        const Tap tap = taps_[vertical.first + t];
        const uint32_t* source = rgb + static_cast<size_t>(tap.source) * SourceWidth;
        for (int c = 0; c < SourceWidth; ++c) {
            line[3 * c] += tap.weight * ((source[c] >> 16) & 255u);
            line[3 * c + 1] += tap.weight * ((source[c] >> 8) & 255u);
            line[3 * c + 2] += tap.weight * (source[c] & 255u);
        }
    }
    std::memset(red, 0, static_cast<size_t>(plan_.width));
    std::memset(green, 0, static_cast<size_t>(plan_.width));
    std::memset(blue, 0, static_cast<size_t>(plan_.width));
    red += plan_.areaX;
    green += plan_.areaX;
    blue += plan_.areaX;
    // Then the columns: 255 * 4096 * 4096 at most, under 2^32 with the rounding.
    constexpr uint32_t Half = 1u << 23;
    if (!pairs_.empty()) {
        // Byte stores may alias anything: the loop reads only locals and `line`.
        const ColumnPair* pairs = pairs_.data();
        const int areaW = plan_.areaW;
        uint8_t* __restrict r = red;
        uint8_t* __restrict g = green;
        uint8_t* __restrict b = blue;
        for (int x = 0; x < areaW; ++x) {
            const ColumnPair pair = pairs[x];
            const uint32_t* first = line + 3 * pair.first;
            const uint32_t* second = line + 3 * pair.second;
            const uint32_t w1 = pair.firstWeight, w2 = pair.secondWeight;
            r[x] = static_cast<uint8_t>((Half + w1 * first[0] + w2 * second[0]) >> 24);
            g[x] = static_cast<uint8_t>((Half + w1 * first[1] + w2 * second[1]) >> 24);
            b[x] = static_cast<uint8_t>((Half + w1 * first[2] + w2 * second[2]) >> 24);
        }
        return;
    }
    for (int x = 0; x < plan_.areaW; ++x) {
        const Taps& horizontal = columns_[static_cast<size_t>(x)];
        uint32_t sum[3] = {Half, Half, Half};
        for (uint32_t t = 0; t < horizontal.count; ++t) {
            const Tap tap = taps_[horizontal.first + t];
            for (int c = 0; c < 3; ++c) sum[c] += tap.weight * line[3 * tap.source + c];
        }
        red[x] = static_cast<uint8_t>(sum[0] >> 24);
        green[x] = static_cast<uint8_t>(sum[1] >> 24);
        blue[x] = static_cast<uint8_t>(sum[2] >> 24);
    }
}

bool PictureScaler::SameAsRowAbove(int y) const {
    return y > plan_.areaY && y < plan_.areaY + plan_.areaH && sameAsAbove_[static_cast<size_t>(y - plan_.areaY)];
}

void PictureScaler::ScaleBand(const uint32_t* rgb, PlanarPicture& out, int band) const {
    const int width = plan_.width;
    const bool yuv = format_ == PictureFormat::Yuv420;
    const int end = plan_.areaY + plan_.areaH;
    const int top = yuv ? YuvTop(plan_) : plan_.areaY, bottom = yuv ? YuvBottom(plan_) : end;
    const int from = top + band * bandRows_, to = std::min(bottom, from + bandRows_);
    auto inArea = [&](int y) { return y >= plan_.areaY && y < end; };
    if (format_ == PictureFormat::RgbPlanes) {
        for (int y = from; y < to; ++y) {
            if (y > from && SameAsRowAbove(y)) {
                for (int p = 0; p < 3; ++p) std::memcpy(out.Row(p, y), out.Row(p, y - 1), static_cast<size_t>(width));
                continue;
            }
            ScaleRow(rgb, y - plan_.areaY, out.Row(0, y), out.Row(1, y), out.Row(2, y));
        }
        return;
    }
    if (!yuv) {
        const uint8_t alpha = format_ == PictureFormat::Bgra ? 255 : 0;
        std::vector<uint8_t> row(3 * static_cast<size_t>(width));
        const uint8_t *r = row.data(), *g = r + width, *b = g + width;
        for (int y = from; y < to; ++y) {
            uint8_t* packed = out.Row(0, y);
            if (y > from && SameAsRowAbove(y)) {
                std::memcpy(packed, out.Row(0, y - 1), 4 * static_cast<size_t>(width));
                continue;
            }
            ScaleRow(rgb, y - plan_.areaY, row.data(), row.data() + width, row.data() + 2 * width);
            for (int x = 0; x < width; ++x) {
                packed[4 * x] = b[x];
                packed[4 * x + 1] = g[x];
                packed[4 * x + 2] = r[x];
                packed[4 * x + 3] = alpha;
            }
        }
        return;
    }
    // The band's rows and one more on either side as RGB (black beside the area):
    // each chroma sample is its two columns' sum over four rows weighted 1, 3, 3, 1
    // (a tent centred between its two rows, clamped at the picture's edges).
    const int first = std::max(from - 1, 0), last = std::min(to + 1, plan_.height);
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(last - first), 0);
    auto red = [&](int y) { return rows.data() + rowBytes * static_cast<size_t>(y - first); };
    for (int y = first; y < last; ++y) {
        uint8_t* row = red(y);
        const bool copy = y > first && SameAsRowAbove(y);
        if (copy) std::memcpy(row, red(y - 1), rowBytes);
        else if (inArea(y)) ScaleRow(rgb, y - plan_.areaY, row, row + width, row + 2 * width);
        if (y < from || y >= to) continue;
        uint8_t* luma = out.Row(0, y);
        if (copy && y > from) std::memcpy(luma, out.Row(0, y - 1), static_cast<size_t>(width));
        else
            for (int x = 0; x < width; ++x) luma[x] = Luma(row[x], row[width + x], row[2 * width + x]);
    }
    static constexpr int RowWeight[4] = {1, 3, 3, 1};
    for (int y = from; y < to; y += 2) {
        const uint8_t* tap[4];
        for (int i = 0; i < 4; ++i) tap[i] = red(std::clamp(y - 1 + i, 0, plan_.height - 1));
        uint8_t* u = out.Row(1, y / 2);
        uint8_t* v = out.Row(2, y / 2);
        for (int cx = 0; cx < (width + 1) / 2; ++cx) {
            const int x0 = 2 * cx, x1 = std::min(x0 + 1, width - 1);  // an odd last column counts twice
            int sum[3] = {};
            for (int i = 0; i < 4; ++i)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t* plane = tap[i] + c * width;
                    sum[c] += RowWeight[i] * (plane[x0] + plane[x1]);
                }
            u[cx] = Chroma(UR, UG, UB, sum[0], sum[1], sum[2]);
            v[cx] = Chroma(VR, VG, VB, sum[0], sum[1], sum[2]);
        }
    }
}

void PictureScaler::Scale(const uint32_t* rgb, PlanarPicture& out) const {
    for (int band = 0; band < bands_; ++band) ScaleBand(rgb, out, band);
}
