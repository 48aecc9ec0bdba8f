#pragma once
// What a captured DeckLink frame carries beside its picture, read into the
// record the SDI data services take, and the description of an input's
// signal. Both touch only the driver objects they are given.
//
// The signal description, keys in this order (absent keys left out):
// "mode" (the driver's name), "width", "height", "fps" (when the rate is
// answered), "scan", "sampling", "bitDepth" (when detected), "stereo3D"
// (when detected), "colorspace", "dynamicRange", "link" (each when the
// device's status answers it), "packets".
#include "devices/decklink/sdi_hooks.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace kvn::decklink {

class IDeckLink;
class IDeckLinkDisplayMode;
class IDeckLinkVideoInputFrame;

// Capture thread: the frame's timecodes (above 30.5 fps counted in frames:
// a frame pair's number doubled, plus one for its second field, but for
// the high-frame-rate timecode), PsF, colour space, HDR metadata and, when
// `readPackets`, its ancillary packets.
sdi::InputFrameData collectFrameData(IDeckLinkVideoInputFrame& frame, double modeFps, bool readPackets);

// The signal of `mode` with the driver's detected-format flags (0 at start);
// the colour space, dynamic range and link come from `device`'s status.
nlohmann::ordered_json describeSignal(IDeckLinkDisplayMode& mode, std::uint32_t detectedFlags, IDeckLink* device,
                                      bool readPackets, bool tenBitCapture);

}  // namespace kvn::decklink
