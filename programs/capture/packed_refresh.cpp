// zlib's compress2 and uncompress over the refresh's bytes as they lie in memory:
// packed and unpacked in the same process, so their order needs no care.
#include "programs/capture/packed_refresh.h"

#include <zlib.h>

#include "programs/capture/video_file.h"
#include "video/display.h"

namespace {

constexpr uLong RefreshBytes = RefreshPixels * sizeof(uint32_t);

}  // namespace

std::vector<uint8_t> PackRefresh(const uint32_t* rgb320x400) {
    std::vector<uint8_t> packed(compressBound(RefreshBytes));
    uLongf size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(rgb320x400), RefreshBytes, Z_BEST_SPEED) != Z_OK)
        throw CaptureError("out of memory packing a refresh");
    packed.resize(size);
    packed.shrink_to_fit();
    return packed;
}

void UnpackRefresh(const std::vector<uint8_t>& packed, std::vector<uint32_t>& rgb) {
    rgb.resize(RefreshPixels);
    uLongf size = RefreshBytes;
    if (uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != RefreshBytes)
        throw CaptureError("a packed refresh does not unpack");
}
