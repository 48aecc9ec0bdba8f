#pragma once
// Capture formats as DirectShow drivers describe them: the pixel layouts the
// program reads, the parsed format record `Fmt`, a pin's format list with
// its rate ranges, format labels for the input dialogs and the ranking of
// formats against what an input asks for.
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

enum class DsPixelType : std::int32_t {
    None = 0, UYVY = 1, HDYC = 2, YUY2 = 3, NV12 = 4, I420 = 5, YV12 = 6, V210 = 7, RGB32 = 8, ARGB32 = 9,
};

// The parsed video format of one media type.
struct Fmt {
    DsPixelType type = DsPixelType::None;
    std::int32_t width = 0;
    std::int32_t height = 0;   // always positive
    std::int32_t stride = 0;   // bytes per row of the first plane
    bool bottomUp = false;     // RGB rows stored bottom row first
    bool interlaced = false;
    std::int64_t frameTime = 0;  // 100 ns units; 0 or less: unknown
};

// A media type as a driver offers it: the fields the reading rules look at.
struct MediaTypeDesc {
    enum class Block { None, VideoInfo, VideoInfo2, Other };
    bool video = true;             // the major type is video
    Block block = Block::VideoInfo;
    std::uint32_t blockSize = 88;  // bytes of the format block
    std::uint32_t interlaceFlags = 0;  // VIDEOINFOHEADER2 only
    std::string subtype;           // FourCC text, "RGB32", "ARGB32", "RGB24", ...
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::int32_t sourceLeft = 0, sourceTop = 0, sourceRight = 0, sourceBottom = 0;
    std::int64_t avgTimePerFrame = 0;
};

// One entry of a pin's format list.
struct DsFormat {
    MediaTypeDesc mediaType;
    Fmt fmt;
    double fps = 0;
    double minFps = 0;
    double maxFps = 0;
};

// One capability of a pin: its media type and the frame intervals it allows.
struct DsCapability {
    MediaTypeDesc mediaType;
    std::int64_t minFrameInterval = 0;
    std::int64_t maxFrameInterval = 0;
};

DsPixelType pixelTypeOf(const std::string& subtype);
std::string pixelTypeName(DsPixelType type);
// Exact, case-sensitive: "UYVY"/"HDYC", "YUY2", "NV12", "I420"/"YV12",
// "RGB32"/"ARGB32", "v210".
bool pixelTypeMatches(const std::string& name, DsPixelType type);
// Bytes per row of the first plane for a header width.
std::int32_t pixelTypeStride(DsPixelType type, std::int32_t biWidth);

// False: not a readable video type.
bool parseMediaType(const MediaTypeDesc& mediaType, Fmt* out);

// The pin's formats from its capabilities (rates from the frame intervals);
// unreadable types are left out.
std::vector<DsFormat> readPinFormats(const std::vector<DsCapability>& capabilities);
// readPinFormats plus the interlace rule of Blackmagic devices.
std::vector<DsFormat> listPinFormats(const std::vector<DsCapability>& capabilities, const std::string& deviceName);

bool isDeckLinkName(const std::string& name);
bool isDeckLinkInterlacedFormat(const MediaTypeDesc& mediaType, const Fmt& fmt);

// "%dx%d%s %.2ffps": "i" and the field rate for interlaced formats below 35.
std::string formatLabel(const DsFormat& format);
// The labels of a format list, each text once.
std::vector<std::string> formatLabels(const std::vector<DsFormat>& formats);

// The score of one format (higher is better); width, height and fps of 0 or
// less ask for nothing, an empty or "Default" pixel format has no preference.
double formatScore(const DsFormat& format, int width, int height, double fps, const std::string& pixelFormat);
// Indices into `formats`, best first; equal scores keep their order.
std::vector<int> rankFormats(const std::vector<DsFormat>& formats, int width, int height, double fps,
                             const std::string& pixelFormat);

// "%08lX" of a result code.
std::string hresultHex(std::uint32_t code);

}  // namespace kvn
