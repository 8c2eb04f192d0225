// The chunks of a PNG file as byte ranges, for tests that damage a picture in a
// chosen place and then (to get past the checksums) make the chunk's CRC right again.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngChunk {
    size_t offset;    // of the length field
    uint32_t length;  // of the data
    std::string type;
    size_t dataOffset() const { return offset + 8; }
    size_t end() const { return offset + 12 + length; }
};

inline uint32_t GetBe32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

inline void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The chunks after the signature, up to the first one that runs past the end.
inline std::vector<PngChunk> PngChunks(const std::vector<uint8_t>& bytes) {
    std::vector<PngChunk> chunks;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const PngChunk chunk{at, GetBe32(bytes, at), std::string(bytes.begin() + static_cast<long>(at) + 4,
                                                                 bytes.begin() + static_cast<long>(at) + 8)};
        if (chunk.end() > bytes.size()) break;
        chunks.push_back(chunk);
        at = chunk.end();
    }
    return chunks;
}

inline const PngChunk* FindChunk(const std::vector<PngChunk>& chunks, const std::string& type) {
    for (const PngChunk& chunk : chunks)
        if (chunk.type == type) return &chunk;
    return nullptr;
}

// The CRC over the chunk's type and data, as a PNG writer computes it.
inline uint32_t ChunkCrc(const std::vector<uint8_t>& bytes, const PngChunk& chunk) {
    return static_cast<uint32_t>(
        crc32(0, bytes.data() + chunk.offset + 4, static_cast<uInt>(chunk.length + 4)));
}

inline void FixChunkCrc(std::vector<uint8_t>& bytes, const PngChunk& chunk) {
    PutBe32(bytes, chunk.dataOffset() + chunk.length, ChunkCrc(bytes, chunk));
}

// A whole chunk (length, type, data, CRC) ready to be inserted into a file.
inline std::vector<uint8_t> MakeChunk(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(12 + data.size());
    PutBe32(chunk, 0, static_cast<uint32_t>(data.size()));
    for (size_t i = 0; i < 4; ++i) chunk[4 + i] = static_cast<uint8_t>(type[i]);
    for (size_t i = 0; i < data.size(); ++i) chunk[8 + i] = data[i];
    FixChunkCrc(chunk, PngChunk{0, static_cast<uint32_t>(data.size()), type});
    return chunk;
}
