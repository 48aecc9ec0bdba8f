// The Blackmagic packets as an input shows them: camera control commands
// (layout in camera_control.h, little-endian values) and tally.
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/utf32.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

constexpr std::size_t kCommandHeader = 4;  // destination, length, id, reserved
constexpr int kAllCameras = 255;
constexpr double kFixedPointScale = 2048;  // signed 5.11

// Bytes per value; 0 marks a type without a known size, whose data is then left out of the
// description.
std::size_t elementSize(int type)
{
    switch (type) {
    case kCameraVoid:
    case kCameraInt8: return 1;
    case kCameraInt16:
    case kCameraFixed16: return 2;
    case kCameraInt32: return 4;
    case kCameraInt64: return 8;
    default: return 0;
    }
}

// Little-endian, sign-extended.
double signedValue(const std::uint8_t* d, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= std::uint64_t{d[i]} << (8 * i);
    // Fills the bits above a negative value: the bytes 0x00 0xF8 make 0xF800, whose top bit is
    // set, so the result is -2048. Eight-byte values skip this, since a shift by 64 is undefined.
    if (size < 8 && (v >> (8 * size - 1)) & 1)
        v |= ~std::uint64_t{0} << (8 * size);
    // A double holds integers exactly up to 2^53; larger 64-bit values are rounded.
    return static_cast<double>(static_cast<std::int64_t>(v));
}

std::string parameterName(int group, int parameter)
{
    for (const CameraParam& c : cameraParams()) {
        if (c.group == group && c.parameter == parameter)
            return c.groupName + " \u25B8 " + c.label;
    }
    // A parameter that is not in the table is named by its numbers, such as "1.5".
    return std::to_string(group) + "." + std::to_string(parameter);
}

// One command of `len` bytes after its header at `d`.
Json describeCommand(int destination, const std::uint8_t* d, std::size_t len)
{
    const int group = d[0], parameter = d[1], type = d[2], operation = d[3];
    const std::uint8_t* data = d + 4;
    // The caller passes only commands with len of at least 4; a smaller one would wrap this
    // unsigned difference.
    const std::size_t dataSize = len - 4;
    Json values = Json::array();
    std::string valueText;
    if (type == kCameraString) {
        // Text from outside: made valid UTF-8 so that the description can be written as JSON.
        const std::string text(reinterpret_cast<const char*>(data), dataSize);
        valueText = "\"" + utf32ToUtf8(utf8ToUtf32(text)) + "\"";
    } else if (const std::size_t size = elementSize(type); size > 0) {
        // Leftover bytes too few for a whole element are ignored: five data bytes of a 16-bit type
        // give two values.
        for (std::size_t at = 0; at + size <= dataSize; at += size) {
            double v = signedValue(data + at, size);
            // The raw -2048 from the bytes 0x00 0xF8 becomes -1.0.
            if (type == kCameraFixed16)
                v /= kFixedPointScale;
            values.push_back(v);
            if (!valueText.empty())
                valueText += ", ";
            valueText += numberText(v);
        }
    }
    const std::string name = parameterName(group, parameter);
    std::string line = destination == kAllCameras ? "All cameras" : "Camera " + std::to_string(destination);
    line += ": " + name;
    // A command without readable data shows just its target and name, with no dangling equals
    // sign.
    if (!valueText.empty())
        line += (operation == 1 ? " += " : " = ") + valueText;
    return {{"camera", destination},
            {"group", group},
            {"parameter", parameter},
            {"type", type},
            {"operation", operation == 1 ? "offset" : "assign"},
            {"values", values},
            {"name", name},
            {"text", line}};
}

std::string cameraList(const std::vector<int>& cameras)
{
    if (cameras.empty())
        return "\u2014";
    std::string out;
    for (const int c : cameras) {
        if (!out.empty())
            out += ", ";
        out += std::to_string(c);
    }
    return out;
}

}  // namespace

Json describeCameraControl(const Bytes& p)
{
    Json commands = Json::array();
    std::string text;
    // Has no step of its own: o moves at the foot of the loop by header, data and padding.
    for (std::size_t o = 0; o + kCommandHeader <= p.size();) {
        const int destination = p[o];
        const std::size_t len = p[o + 1];
        const int id = p[o + 2];
        if (destination == 0 && len == 0 && id == 0)
            break;  // padding
        // A command cut off by the end of the payload is dropped along with what follows; those
        // already read are kept.
        if (o + kCommandHeader + len > p.size())
            break;
        // Other ids, and commands too short for the four bytes describeCommand reads first, are
        // stepped over by their length.
        if (id == 0 && len >= 4) {
            Json command = describeCommand(destination, p.data() + o + kCommandHeader, len);
            if (!text.empty())
                text += "; ";
            text += command["text"].get<std::string>();
            commands.push_back(std::move(command));
        }
        // Header plus data, rounded up to a multiple of four: len 5 gives 12 & ~3 = 12, covering 9
        // bytes and 3 of padding, and len 8 gives 15 & ~3 = 12 with none. The step is at least 4,
        // so the loop always advances.
        o += (len + 7) & ~std::size_t{3};
    }
    return {{"format", "Blackmagic camera control"},
            {"commands", commands},
            {"text", text.empty() ? "Blackmagic camera control (no commands)" : text}};
}

Json describeTally(const Bytes& p)
{
    Json cameras = Json::array();
    std::vector<int> program, preview;
    // Byte 0 holds the monitor flags and version, so the cameras begin at byte 1, two to a byte.
    for (std::size_t k = 1; k < p.size(); ++k) {
        for (int half = 0; half < 2; ++half) {
            const int nibble = (p[k] >> (4 * half)) & 0x0F;
            // The low nibble comes first: byte 1 carries cameras 1 and 2, and the high nibble of
            // byte 3 gives 6 - 1 + 1 = 6.
            const int camera = static_cast<int>(2 * k) - 1 + half;
            // Cameras on neither bus are not listed, though "count" below still includes their
            // slots.
            if ((nibble & 3) == 0)
                continue;
            cameras.push_back({{"camera", camera}, {"program", bool(nibble & 1)}, {"preview", bool(nibble & 2)}});
            if (nibble & 1)
                program.push_back(camera);
            if (nibble & 2)
                preview.push_back(camera);
        }
    }
    Json out = {{"format", "Blackmagic tally"},
                {"cameras", cameras},
                {"count", p.empty() ? 0 : 2 * (p.size() - 1)},
                {"text", "Tally: program " + cameraList(program) + ", preview " + cameraList(preview)}};
    // Byte 0 exists only in a payload that is not empty; for an empty one these three members are
    // absent rather than false.
    if (!p.empty()) {
        out["monitorProgram"] = bool(p[0] & 1);
        out["monitorPreview"] = bool(p[0] & 2);
        out["version"] = p[0] >> 4;
    }
    return out;
}

}  // namespace kvn::sdi
