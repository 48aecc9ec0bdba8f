#pragma once
// The QR Code encoder (ISO/IEC 18004, versions 1 to 40, levels L, M, Q, H):
// numeric, alphanumeric and byte data with the UTF-8 ECI designator,
// Reed-Solomon blocks, function patterns, the eight masks and their penalty.
// A pure function with no state: any thread may call it at any time.
#include <cstdint>
#include <string>
#include <vector>

namespace kvn::gen {

struct QrOptions {
    int level = 1;            // the lowest acceptable level: 0 L, 1 M, 2 Q, 3 H
    int mask = -1;            // 0..7 forces that mask; anything else: the lowest penalty
    bool boostLevel = true;   // raise the level as far as the chosen version allows
    int minVersion = 1;       // clamped to 1..40
    int maxVersion = 40;
    bool utf8Eci = true;      // ECI 26 in front of byte data with bytes >= 0x80
    std::string mode;         // empty: automatic; "Numeric", "Alphanumeric" or "Byte"
};

struct QrSymbol {
    int version = 0;  // 0 on failure
    int size = 0;     // modules per side; 0 on failure
    int mask = -1;
    int level = 1;    // after boosting
    std::string mode;  // "Numeric", "Alphanumeric", "Byte" or "Byte (UTF-8 ECI)"
    std::vector<std::uint8_t> modules;  // size * size, row major, 1 dark

    bool dark(int column, int row) const { return modules[std::size_t(row * size + column)] != 0; }
};

// The symbol of `text` (bytes, UTF-8 by convention). A text that fits no
// allowed version gives an empty symbol and "Text is too long for a QR code
// (<bytes> bytes)" in `error` when given.
QrSymbol qrEncode(const std::string& text, const QrOptions& options, std::string* error);

}  // namespace kvn::gen
