// A refresh's 320x400 picture packed small (deflate, its fastest level) while it
// waits for an encoder further along the show: the pictures are mostly flat areas
// and repeated lines, about 28 KB packed of 512 KB.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> PackRefresh(const uint32_t* rgb320x400);
// Unpacks into `rgb` (made 320x400); throws CaptureError if `packed` is not a packed refresh.
void UnpackRefresh(const std::vector<uint8_t>& packed, std::vector<uint32_t>& rgb);
