#pragma once
// The NDI sender: one wanted sender published as an NDI source through the
// loaded runtime. Pictures come from the controller's frame step through a
// two-entry queue and are sent by the sender's own video thread (the
// runtime clocks them when the sender has pictures); the sound comes from
// an audio pump, as planar float.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvn {

class AudioTapHost;

namespace ndi {
struct Lib;
}

namespace netout {

class Sender;
struct SenderPlan;

// Made on the GUI thread; closed (isOpen false, no thread, no tap) when the
// runtime makes no send instance. Without `audio` it sends no sound.
std::unique_ptr<Sender> makeNdiSender(const ndi::Lib* lib, const SenderPlan& wanted, AudioTapHost* audio);

// Premultiplied BGRA to straight alpha in place: each colour byte of a
// pixel whose alpha a is neither 0 nor 255 becomes min(255, c x 255 / a).
void unpremultiplyBgra(std::uint8_t* pixels, std::size_t bytes);

}  // namespace netout
}  // namespace kvn
