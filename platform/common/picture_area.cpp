// The 4:3 area and the whole multiples, in 64-bit arithmetic so any window size fits.
#include "platform/common/picture_area.h"

#include <cstdint>

PictureArea FitPicture(int width, int height) {
    PictureArea area{};
    if (static_cast<int64_t>(width) * 3 > static_cast<int64_t>(height) * 4) {
        area.h = height;
        area.w = static_cast<int>(static_cast<int64_t>(height) * 4 / 3);
    } else {
        area.w = width;
        area.h = static_cast<int>(static_cast<int64_t>(width) * 3 / 4);
    }
    area.x = (width - area.w) / 2;
    area.y = (height - area.h) / 2;
    return area;
}

int WholeMultiple(int target, int size) { return target <= size ? 1 : (target + size - 1) / size; }
