#pragma once
// The notices of stream and SRT links that drop and come back: a pure state
// machine over one look at the sinks, so that it can be driven by tests.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

// One running "stream" or "srt" session as a check sees it.
struct LinkSample {
    std::string kind;  // "stream" or "srt"
    int index = 0;     // the SRT output's index
    struct Sink {
        int tag = 0;         // the stream index a sink serves
        std::string status;  // only "Running" counts as up
    };
    std::vector<Sink> sinks;
};

struct LinkNotice {
    std::string text;
    int toastMs = 0;  // 0: the log only
};

struct ConnectionWatch {
    std::array<bool, 5> streamDown{};
    std::array<bool, 4> srtConnected{};
    std::array<int, 5> streamState{};  // 0 not streaming, 1 connected, 2 lost
    std::array<int, 5> recoveryChecks{};

    // One check; `streaming(i)`: stream i runs; `srtRuns(i)`: an "srt"
    // session of index i exists. Returns whether the published flags changed.
    bool check(const std::vector<LinkSample>& samples, const std::function<bool(int)>& streaming,
               const std::function<bool(int)>& srtRuns, std::vector<LinkNotice>& notices);
};

}  // namespace kvn
