/*
 * Writes a stereo sound as a WAV file with a fixed 44-byte header and interleaved 32-bit float
 * samples, and reads such a file back. The writer builds the whole file in memory before saving
 * it, and the reader relies on the same fixed offsets, so a change to the header on one side needs
 * the same change on the other.
 */
#pragma once
// 32-bit float stereo WAV files for the tests that measure what a tap carried.
#include "test_signals.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvn::test {

inline bool writeWav(const std::string& path, const Stereo& sound)
{
    const auto frames = std::uint32_t(sound.frames());
    // Two channels of 4 bytes make 8 bytes a frame, so 480 frames give 3840.
    const std::uint32_t dataBytes = frames * 2 * 4;
    std::vector<char> bytes;
    auto put = [&](const void* data, std::size_t size) {
        bytes.insert(bytes.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
    };
    auto u32 = [&](std::uint32_t v) { put(&v, 4); };  // little-endian host
    auto u16 = [&](std::uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    u32(36 + dataBytes);
    put("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(48000);
    u32(48000 * 8);
    u16(8);
    u16(32);
    put("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        put(&sound.left[i], 4);
        put(&sound.right[i], 4);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // False when the file could not be opened or the write failed.
    return bool(file);
}

// Reads back what writeWav wrote; empty on any other layout.
inline Stereo readWav(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto u16 = [&](std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    auto text = [&](std::size_t at, const char* expected) {
        return std::memcmp(bytes.data() + at, expected, std::strlen(expected)) == 0;
    };
    // The size test must stand first: the lambdas read at fixed offsets without a bounds check. A
    // file that cannot be opened yields no bytes and ends here too.
    if (bytes.size() < 44 || !text(0, "RIFF") || !text(8, "WAVEfmt ") || u16(20) != 3 || u16(22) != 2
        || !text(36, "data"))
        return {};
    std::uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, bytes.data() + 40, 4);
    // The smaller of the header's claim and the bytes present counts, and the division drops a
    // torn frame: a claim of 24 with 20 bytes present gives 2 frames.
    const std::size_t frames = std::min<std::size_t>(dataBytes, bytes.size() - 44) / 8;
    Stereo out = silence(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(&out.left[i], bytes.data() + 44 + i * 8, 4);
        std::memcpy(&out.right[i], bytes.data() + 44 + i * 8 + 4, 4);
    }
    return out;
}

}  // namespace kvn::test
