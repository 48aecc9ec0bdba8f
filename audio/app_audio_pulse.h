#pragma once
// Capture of single applications' sound on PulseAudio: each program's
// playback streams (sink inputs) are recorded through monitor streams and
// mixed to 48 kHz stereo into the input's ring. A label names the program
// ("App Audio: <name>", the name it was started under) or everything except
// this program's own process tree ("App Audio: All Sound (except Kavren)").
// The capture follows its program by name: while it does not run the input
// is silent and the search repeats every 2 s; when it exits and starts
// again, sound comes back by itself.
#include "audio/app_audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvn::appaudio {

inline constexpr std::string_view kAllSoundLabel = "App Audio: All Sound (except Kavren)";
inline constexpr std::string_view kNeedsServer = "App Audio needs a PulseAudio sound server";

using ProcessTree = std::map<std::uint32_t, std::uint32_t>;  // process id → parent id
using NameOf = std::function<std::string(std::uint32_t pid)>;

// True when a PulseAudio server answers; else `error` says App Audio needs one.
bool supported(std::string* error = nullptr);
// The labels to offer: the all-sound label first, then one per program that
// plays now (outside this program's tree), by byte order; none without a server.
std::vector<std::string> listPulseLabels();
// The file name the process was started under (its command line's first
// word; else its executable's), a final ".exe" removed; cached by executable
// and start name; empty when the process cannot be read.
std::string processName(std::uint32_t pid);
ProcessTree processTree();
// The processes that own playback streams now, ascending.
std::set<std::uint32_t> audioProcessIds();
// `pid` or one of its ancestors (at most 64 steps up) is `root`.
bool inTreeOf(std::uint32_t pid, std::uint32_t root, const ProcessTree& tree);
// The topmost ancestor of `pid` with the same name, at most 64 steps up.
std::uint32_t sameNameRoot(std::uint32_t pid, const std::string& name, const ProcessTree& tree,
                           const NameOf& nameOf = processName);

struct CaptureState {
    std::string targetName;
    bool allSound = false;
    std::shared_ptr<AudioRing> ring;
    std::atomic<bool> stop{false};
    std::mutex mutex;  // with `wake`, the stop event
    std::condition_variable wake;
    std::thread thread;

    // Waits `ms` or until stopped; true when stopping.
    bool rest(int ms);
};

// The process to capture in application mode, or 0: the first process by
// name among those that play (ascending ids), else among all processes,
// outside this program's tree; then its same-name root.
std::uint32_t findTarget(const CaptureState& state, const ProcessTree& tree, const std::set<std::uint32_t>& playing,
                         std::uint32_t ownPid, const NameOf& nameOf = processName);
// One capture run of `pid`'s tree (all-sound: everything outside it) until
// the process exits, the server goes or stop is asked.
void captureProcess(CaptureState& state, std::uint32_t pid);

class PulseAppAudioCapture : public AppAudioCapture {
public:
    PulseAppAudioCapture(const std::string& label, std::shared_ptr<AudioRing> ring);
    ~PulseAppAudioCapture() override;

private:
    std::unique_ptr<CaptureState> state_;
};

// The provider to install with setProvider.
Provider pulseProvider();

}  // namespace kvn::appaudio
