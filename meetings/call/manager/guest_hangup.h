#pragma once
// "Disconnect" of a Video Call input's card menu. A guest on air (in
// Output, an overlay, or through a mix that is) is hung up only once the
// operator has said so to a question that names the guest; a guest off air
// at once. GUI thread.
#include <functional>
#include <string>

namespace kvn {
class Engine;
}

namespace kvn::call {

using Hangup = std::function<void(const std::string& key)>;

// Hangs up (`hangup`) the guest connected to the input `key`, asking first
// while the input is on air. The question closes by itself as a No when
// that guest leaves, or the input goes, while it is open; a second request
// for the input meanwhile adds nothing, and nothing is hung up twice. Runs
// the question's nested loop: call it after the menu that asked has closed.
void disconnectGuest(Engine& engine, const std::string& key, const Hangup& hangup);

// What the card menu's Disconnect and the Call Manager's run: disconnectGuest
// with the call service's hang-up, on the next turn of the event loop, once
// the menu or the click that asked has been handled.
Hangup disconnectLater(Engine& engine);

}  // namespace kvn::call
