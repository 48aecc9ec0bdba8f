#pragma once
// The compositor's captures checked against the programme picture: RGBA and
// UYVY read-backs of 64 × 36 beside the Output as the render thread reads
// it, their centre pixels compared. The GUI thread never waits for them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QObject;

namespace kvn {
class Compositor;
class LaterReply;
}  // namespace kvn

namespace kvn::decklink {

// Empty when both read-backs match the Output picture at its centre, else
// what differs ("captureNow returned no frame" when one is missing).
std::string compareCaptures(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& uyvy,
                            const QImage& output);

// Polls both captures each 20 ms for up to 2 s, then reads the Output and
// answers `reply`. `compositor` is asked again at each poll (it may go at
// quit); nothing runs once `context` is gone. GUI thread.
void runCaptureSelfTest(std::function<Compositor*()> compositor, QObject* context,
                        std::shared_ptr<LaterReply> reply);

}  // namespace kvn::decklink
