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
    std::string error;   // its last error ("Unable to open …: Connection refused")
};


struct LinkNotice {
    std::string text;
    int toastMs = 0;  // 0: the log only
};

// Streams 1-5: lost when a connected destination's sink stops running,
// connected again after three good checks in a row; one that never
// connected says why once, when its sink first fails.
struct StreamLinkWatch {
    std::array<bool, 5> streamDown{};
    // 0 not streaming (or not yet connected), 1 connected, 2 lost, 3 refused
    // before it ever connected.
    std::array<int, 5> streamState{};
    std::array<int, 5> recoveryChecks{};
    // Why a stream that runs is not connected ("Connection refused", "the
    // connection is lost, reconnecting"); empty while connected or still
    // making its first connection.
    std::array<std::string, 5> reasons{};

    // One check over the sinks of every running stream session;
    // `streaming(i)`: stream i runs. True when streamDown or a reason changed.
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
