#pragma once
// The test hook's RTP listener: one UDP socket on 127.0.0.1 that gives
// each stream routeProbeDatagram starts a configured video receiver and
// sends its RTCP back to where the stream came from.
// Harness only (the hook "meetings.media").
#include "meetings/media/payload_map.h"
#include "harness/meetings/probe_pictures.h"
#include "harness/meetings/probe_routes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

namespace kvn::telemost {

class VideoReceiver;

class ProbeListener {
public:
    static constexpr size_t kMaxStreams = 16;

    using Stream = ProbeStream;

    ~ProbeListener();
    // Binds the port; false with the reason in `error`.
    bool start(int port, PayloadMap payloads, std::string& error);
    void stop();

    std::vector<Stream> streams() const;
    // Started with the pictures its receivers show go to (outliving it).
    explicit ProbeListener(ProbePictures& pictures) : pictures_(pictures) {}

private:
    void receiveLoop();
    void route(const uint8_t* data, size_t length, const sockaddr_in& from);

    PayloadMap payloads_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    ProbePictures& pictures_;
    mutable std::mutex mutex_;  // streams_
    ProbeStreams streams_;
};

}  // namespace kvn::telemost
