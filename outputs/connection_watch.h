#pragma once
// The notices of stream and SRT links that drop and come back: pure state
// machines over one look at the sinks, so that tests can drive them.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

// A sink as a check sees it.
struct LinkSink {
    int tag = 0;         // the destination (stream index) it serves
    std::string status;  // only "Running" counts as up
};

struct LinkNotice {
    std::string text;
    int toastMs = 0;  // 0: the log only
};

// Streams 1-5: lost when a connected destination's sink stops running,
// connected again after three good checks in a row.
struct StreamLinkWatch {
    std::array<bool, 5> streamDown{};
    std::array<int, 5> streamState{};  // 0 not streaming, 1 connected, 2 lost
    std::array<int, 5> recoveryChecks{};

    // One check over the sinks of every running stream session;
    // `streaming(i)`: stream i runs. True when streamDown changed.
    bool check(const std::vector<LinkSink>& sinks, const std::function<bool(int)>& streaming,
               std::vector<LinkNotice>& notices);
};

// SRT outputs 1-4: connected and disconnected, in the log only.
struct SrtLinkWatch {
    // One running SRT output's session.
    struct Output {
        int index = 0;
        std::vector<LinkSink> sinks;
    };
    std::array<bool, 4> srtConnected{};

    // One check; `srtRuns(i)`: a session of SRT output i exists. True when
    // srtConnected changed.
    bool check(const std::vector<Output>& outputs, const std::function<bool(int)>& srtRuns,
               std::vector<LinkNotice>& notices);
};

}  // namespace kvn
