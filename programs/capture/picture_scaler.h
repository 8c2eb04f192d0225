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

struct SwsContext;

struct ScalePlan {
    int width = 0, height = 0;                 // the whole output
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;  // the 4:3 picture in it; black around
    int repeatX = 1, repeatY = 1;              // whole multiples of 320 and 400
    bool finalStep = false;                    // 320*repeatX x 400*repeatY differs from the area
};

ScalePlan PlanScale(int width, int height);

// A picture in planes of one byte per pixel: red, green, blue, rows `width` apart.
struct PlanarPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> plane[3];
    uint8_t* Row(int p, int y) { return plane[p].data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint8_t* Row(int p, int y) const {
        return plane[p].data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
};

// Turns refreshes into output pictures by the plan; one per capture, reused for
// every refresh. The final step, when there is one, is swscale's bilinear filter on
// each colour plane alone, so colours never bleed into each other.
class PictureScaler {
public:
    explicit PictureScaler(const ScalePlan& plan);
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // An output picture of the plan's size, all black: the bars stay as they are.
    PlanarPicture BlankPicture() const;
    // Draws the refresh's picture into the 4:3 area of `out` (a BlankPicture);
    // `rgb` is 320x400 pixels of 0x00RRGGBB (RefreshToRgb).
    void Scale(const uint32_t* rgb, PlanarPicture& out);

private:
    ScalePlan plan_;
    PlanarPicture repeated_;  // 320*repeatX x 400*repeatY, only with a final step
    PlanarPicture scaled_;    // the area, in rows wider than it for swscale's overshoot
    SwsContext* final_ = nullptr;
};
