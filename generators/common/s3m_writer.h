// Lays out and writes a Scream Tracker 3 module file: header, order list,
// parapointers, instrument headers, packed patterns and unsigned sample data,
// each block starting on a 16-byte paragraph.
#pragma once
#include <cstdint>
#include <vector>

#include "generators/common/s3m_module.h"

// The file offset at which the last sample's data will start: the song's
// header, instruments, patterns and the other samples come first. A caller that
// wants a file of an exact size gives the last sample (size - this offset) bytes.
uint32_t S3mLastSampleOffset(const S3mSong& song);

// The whole file. The last sample's data ends at the file's last byte.
std::vector<uint8_t> WriteS3m(const S3mSong& song);

// The packed form of one pattern, its 2-byte length word first.
std::vector<uint8_t> PackS3mPattern(const S3mPattern& pattern);
