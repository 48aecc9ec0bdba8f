#pragma once
// The OMT sender: one wanted sender published as an OMT source through the
// loaded library. One send thread wakes at least every 5 ms: it sends the
// oldest queued picture (UYVY, or BGRA with the alpha flags of the output's
// keying) and then the sound waiting in its tap, in planar blocks of 10 to
// 100 ms whose timestamps follow the samples sent. Its statistics give the
// bandwidth in megabits per second.
#include <memory>
#include <vector>

namespace kvn {

class AudioTapHost;
struct NetSenderStats;

namespace omt {
struct Lib;
// The live OMT senders of the module's controller, in key order (the
// bandwidth in megabits per second); empty before the module's init.
std::vector<NetSenderStats> senderStats();
}  // namespace omt

namespace netout {

class Sender;
struct SenderPlan;

// Made on the GUI thread; closed (isOpen false, no thread, no tap) when the
// library makes no send instance. Without `audio` it sends no sound.
std::unique_ptr<Sender> makeOmtSender(const omt::Lib* lib, const SenderPlan& wanted, AudioTapHost* audio);

}  // namespace netout
}  // namespace kvn
