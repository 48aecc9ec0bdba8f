#pragma once
// The test hook's WebRTC peer: one connection of the layer answering an
// offer as a meeting client would, with the whole media layer on it. Each
// received section gets a receiver (the sound into a playout mixer); each
// section this side sends gets a video sender (VP8, else H.264) fed a
// picture of one colour at 30 a second, or an audio sender fed a 1 kHz
// sine. Harness only (the hook "meetings.media").
#include "harness/meetings/probe_pictures.h"
#include "meetings/media/media_forward.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kvn::telemost {

class ProbeSession {
public:
    ProbeSession(ProbePictures& pictures, uint32_t rgb);
    ~ProbeSession();
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;

    // The answer to `offer` once its candidates are gathered; false with
    // the reason in `answerOrError`.
    bool answer(const std::string& offer, std::string& answerOrError);
    void setSending(bool video, bool audio);
    nlohmann::json stats() const;
    std::vector<float> mixedSound() const;
    void close();

private:
    struct Received;
    void takeTrack(const std::shared_ptr<rtc::Track>& track);
    void feedLoop();

    ProbePictures& pictures_;
    const uint32_t rgb_;
    std::unique_ptr<rtc::PeerConnection> pc_;
    std::unique_ptr<PlayoutMixer> mixer_;
    std::unique_ptr<VideoSender> videoSender_;
    std::unique_ptr<AudioSender> audioSender_;
    mutable std::mutex mutex_;  // received_, mixed_, the senders' presence
    std::vector<std::shared_ptr<Received>> received_;
    std::vector<float> mixed_;
    std::atomic<bool> closing_{false};
    std::thread feeder_;
};

}  // namespace kvn::telemost
