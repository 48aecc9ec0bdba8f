// One camera control command: header, data by type, padding.
#include "devices/sdi/camera_control.h"

#include <algorithm>
#include <cmath>

namespace kvn::sdi {

namespace {

// Rounds (halves away from zero) into [lo, hi]; a value that is not a
// number counts as 0 and infinities clamp like any other value, so the
// conversion to an integer is always defined.
std::int64_t clampedRound(double value, double lo, double hi)
{
    if (std::isnan(value))
        value = 0;
    return static_cast<std::int64_t>(std::round(std::clamp(value, lo, hi)));
}

void appendLittleEndian(Bytes& out, std::int64_t value, int bytes)
{
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The widest range of a 64-bit integer that a double holds exactly at both ends.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854774784.0;

void appendValue(Bytes& out, int dataType, double value)
{
    switch (dataType) {
    case kCameraVoid:
        out.push_back(value != 0 ? 1 : 0);  // NaN != 0 as well
        break;
    case kCameraInt8:
        appendLittleEndian(out, clampedRound(value, -128, 127), 1);
        break;
    case kCameraInt16:
        appendLittleEndian(out, clampedRound(value, -32768, 32767), 2);
        break;
    case kCameraInt32:  // not clamped to 32 bits: the low four bytes of the 64-bit value
        appendLittleEndian(out, clampedRound(value, kInt64Low, kInt64High), 4);
        break;
    case kCameraInt64:
        appendLittleEndian(out, clampedRound(value, kInt64Low, kInt64High), 8);
        break;
    case kCameraFixed16:
        if (std::isnan(value))
            value = 0;
        appendLittleEndian(out, clampedRound(std::clamp(value, -16.0, 15.9995) * 2048.0, -32768, 32767), 2);
        break;
    default:
        break;
    }
}

}  // namespace

Bytes encodeCameraCommand(int destination, int group, int parameter, int dataType, int operation,
                          const std::vector<double>& values, std::string_view text)
{
    Bytes data;
    if (dataType == kCameraString) {
        data.assign(text.begin(), text.end());
    } else {
        for (const double v : values)
            appendValue(data, dataType, v);
    }
    Bytes out{static_cast<std::uint8_t>(destination), static_cast<std::uint8_t>(data.size() + 4), 0, 0,
              static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(parameter),
              static_cast<std::uint8_t>(dataType), static_cast<std::uint8_t>(operation)};
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
    return out;
}

}  // namespace kvn::sdi
