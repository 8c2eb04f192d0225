// The size rule of a capture: the 320x400 picture of a refresh (320 columns, 400
// display lines) placed in the largest centred 4:3 area of the output, each column
// and line repeated the smallest whole number of times that reaches or exceeds the
// area (as the window's GPU path enlarges it), then one smooth scaling step to the
// exact area. Areas of 1600x1200 (x5, x3) and 3200x2400 (x10, x6) need no final
// step: they are pixel repetition exactly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ScalePlan {
    int width = 0, height = 0;                 // the whole output
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;  // the 4:3 picture in it; black around
    int repeatX = 1, repeatY = 1;              // whole multiples of 320 and 400
    bool finalStep = false;                    // 320*repeatX x 400*repeatY differs from the area
};

ScalePlan PlanScale(int width, int height);

// How an output picture's bytes are laid out: what the encoder takes, so that the
// scaled picture goes to it as it is.
enum class PictureFormat {
    RgbPlanes,  // three planes of one byte a pixel: red, green, blue
    Bgr0,       // one plane of four bytes a pixel: blue, green, red, 0
    Bgra,       // the same with alpha 255
    Yuv420,     // BT.709 limited range: luma, then blue and red chroma of each 2x2 block
};

// A picture in planes, each its own rows apart: `planes` of them (one packed, or three).
struct PlanarPicture {
    PictureFormat format = PictureFormat::RgbPlanes;
    int width = 0, height = 0;
    int planes = 0;
    int stride[3] = {}, rows[3] = {};  // bytes a row, rows of each plane
    std::vector<uint8_t> plane[3];
    uint8_t* Row(int p, int y) { return plane[p].data() + static_cast<size_t>(y) * static_cast<size_t>(stride[p]); }
    const uint8_t* Row(int p, int y) const {
        return plane[p].data() + static_cast<size_t>(y) * static_cast<size_t>(stride[p]);
    }
};

// Turns refreshes into output pictures by the plan, straight from the refresh: one
// per capture, reused for every refresh and shared by every scaling thread (it
// only holds the weights). Each output pixel of the area is a weighted sum of the
// refresh's pixels under it, with weights worked out once per column and per row:
// those of a tent filter (swscale's bilinear) over the enlarged picture, added up
// over the repeated copies of each refresh column and display line. Without a final
// step every weight is whole, so the output is exact pixel repetition. The sums
// round once, to 8-bit red, green and blue; Yuv420 converts those, as swscale
// does, each chroma sample from the four pixels of its block.
class PictureScaler {
public:
    PictureScaler(const ScalePlan& plan, PictureFormat format);

    // An output picture of the plan's size and the scaler's format, all black: the
    // bars stay as they are.
    PlanarPicture BlankPicture() const;
    // The output's rows go in bands scaled independently, on any threads at once.
    int Bands() const { return bands_; }
    // Draws band `band` of the refresh's picture into `out` (a BlankPicture); `rgb`
    // is 320x400 pixels of 0x00RRGGBB (RefreshToRgb).
    void ScaleBand(const uint32_t* rgb, PlanarPicture& out, int band) const;
    // Every band, on this thread.
    void Scale(const uint32_t* rgb, PlanarPicture& out) const;

private:
    // A source pixel (refresh column or display line) and its weight in 1/4096.
    struct Tap {
        uint16_t source;
        uint16_t weight;
    };
    struct Taps {
        uint32_t first, count;  // in taps_
    };
    // Two taps of a column, the second of weight 0 where it has one.
    struct ColumnPair {
        uint16_t first, second;
        uint16_t firstWeight, secondWeight;
    };
    // One output row of the area as 8-bit red, green, blue, bars included.
    void ScaleRow(const uint32_t* rgb, int areaRow, uint8_t* red, uint8_t* green, uint8_t* blue) const;
    // Output row y (of the whole picture) has the same weights as the one above it.
    bool SameAsRowAbove(int y) const;

    ScalePlan plan_;
    PictureFormat format_;
    int bandRows_ = 0, bands_ = 0;
    std::vector<Taps> columns_, lines_;  // of each area column and row
    std::vector<Tap> taps_;
    std::vector<ColumnPair> pairs_;  // of each area column, when none has more than two taps
    std::vector<bool> sameAsAbove_;  // of each area row
};
