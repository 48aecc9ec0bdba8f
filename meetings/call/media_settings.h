#pragma once
// The media settings of one call, from its input's call record: what this
// side sends back (picture, bus, size, rate, bit rate) and what it asks of
// the peer. Pure functions; any thread.
#include <optional>
#include <string>

namespace kvn {
struct CallSource;
}

namespace kvn::call {

struct MediaSpec {
    std::string returnVideo = "Output 1";  // or "None"
    std::string returnAudio = "Master";
    int returnWidth = 1280;
    int returnHeight = 720;
    int returnFps = 30;      // 1 to 60
    int returnKbps = 1200;   // 50 to 20000
    int guestWidth = 1280;
    int guestHeight = 720;
    int guestFps = 30;
    int guestKbps = 1500;    // 0: no request

    bool operator==(const MediaSpec&) const = default;
};

MediaSpec mediaSpecFor(const std::optional<CallSource>& call);
// A call out's media: the record's, asking nothing of the host
// (guestKbps 0), and sending what the host wishes (`hostSettings`, the
// JSON of its "video": width and height when both are positive, fps
// within 1..60, maxKbps within 50..20000).
MediaSpec clientMediaFor(const std::optional<CallSource>& call, const std::string& hostSettings);

// "WxH" (readSizeText) within 160..3840 x 90..2160, rounded down to even;
// the defaults when it does not read as two numbers, the width is not above
// 0 or the height below 1.
void parseResolution(const std::string& text, int* width, int* height, int defaultWidth, int defaultHeight);

// 'M' (master), 'A' to 'G' (a bus) or 'H' (headphones): the code of the
// call's mix-minus tap "mm:<key>:<code>".
char returnBusCode(const std::string& returnAudio);

}  // namespace kvn::call
