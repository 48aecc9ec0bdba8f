#include "devices/sdi/hamming.h"

#include <bit>

namespace kvn::sdi {

namespace {

constexpr std::uint8_t kHamming84[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                         0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};

}  // namespace

std::uint8_t hamming84Encode(int value)
{
    return kHamming84[value & 0x0F];
}

std::array<std::uint8_t, 3> hamming2418Encode(std::uint32_t data)
{
    // The data bits go to the positions hamming2418Decode reads them from;
    // each check bit then makes its group odd, and P6 the whole word.
    std::uint32_t word = (data & 0x1) << 2 | ((data >> 1) & 0x7) << 4 | ((data >> 4) & 0x7F) << 8 |
                         ((data >> 11) & 0x7F) << 16;
    for (int i = 0; i < 5; ++i) {
        int ones = 0;
        for (int position = 1; position <= 23; ++position) {
            if (position & (1 << i))
                ones += (word >> (position - 1)) & 1;
        }
        if ((ones & 1) == 0)
            word |= 1u << ((1 << i) - 1);
    }
    if ((std::popcount(word) & 1) == 0)
        word |= 1u << 23;
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16)};
}

int hamming84Decode(std::uint8_t byte)
{
    for (int k = 0; k < 16; ++k) {
        if (kHamming84[k] == byte)
            return k;
    }
    for (int k = 0; k < 16; ++k) {
        if (std::popcount(static_cast<unsigned>(kHamming84[k] ^ byte)) == 1)
            return k;
    }
    return -1;
}

int hamming2418Decode(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    // Bit k - 1 of `word` is code position k (1..24): P1 P2 D1 P3 D2 D3 D4
    // P4 D5..D11 P5 D12..D18 P6. Each check bit Pi (i = 1..5) covers the
    // positions whose number has bit i - 1 set; P6 makes the whole word odd.
    const std::uint32_t word = b0 | (std::uint32_t(b1) << 8) | (std::uint32_t(b2) << 16);
    int syndrome = 0;
    for (int i = 0; i < 5; ++i) {
        int ones = 0;
        for (int position = 1; position <= 23; ++position) {
            if (position & (1 << i))
                ones += (word >> (position - 1)) & 1;
        }
        if ((ones & 1) == 0)
            syndrome |= 1 << i;
    }
    const bool overallOdd = (std::popcount(word) & 1) == 1;
    std::uint32_t fixed = word;
    if (syndrome != 0) {
        // A single error flips the overall parity as well; a syndrome with
        // good overall parity is a double error.
        if (overallOdd || syndrome > 23)
            return -1;
        fixed ^= 1u << (syndrome - 1);
    } else if (!overallOdd) {
        fixed ^= 1u << 23;  // only P6 was hit; the data stands
    }
    // D1 at position 3, D2..D4 at 5..7, D5..D11 at 9..15, D12..D18 at 17..23.
    const int data = ((fixed >> 2) & 0x1) | (((fixed >> 4) & 0x7) << 1) | (((fixed >> 8) & 0x7F) << 4) |
                     (((fixed >> 16) & 0x7F) << 11);
    return data;
}

}  // namespace kvn::sdi
