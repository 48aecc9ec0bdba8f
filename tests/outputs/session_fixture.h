#pragma once
// Drives one encoder session with generated pictures and a tap of our own,
// collecting what it reports.
#include "audio/audio_tap.h"
#include "outputs/encoder/session.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::test {

struct Report {
    std::string message;
    bool error = false;
    int tag = 0;
};

// A clock of the outputs that moves only when told; installed while alive.
class FrozenClock {
public:
    explicit FrozenClock(std::int64_t startUs = 1'000'000'000);
    ~FrozenClock();
    void set(std::int64_t us);
    static std::int64_t now();
};

// A picture of one grey level (luma 16-235, neutral chroma).
std::shared_ptr<const enc::CapturedFrame> greyPicture(int width, int height, CaptureFormat format, int luma,
                                                      std::int64_t pts);

class SessionRun {
public:
    SessionRun(enc::VideoSpec video, enc::AudioSpec audio, std::shared_ptr<AudioTap> tap,
               std::vector<enc::SinkSpec> sinks);
    ~SessionRun();

    enc::Session& session() { return *session_; }
    void start();
    // Waits (at most 10 s) until the encoders are open, or the session ended.
    bool waitStarted();
    bool waitFrames(std::int64_t frames);
    // Writes every frame into the tap, waiting while its ring is full.
    void writeSound(const std::vector<float>& interleaved);
    enc::SessionStats stopAndJoin();
    bool finishedCalled() const { return finished_; }
    std::vector<Report> reports() const;

private:
    std::shared_ptr<AudioTap> tap_;
    std::unique_ptr<enc::Session> session_;
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    std::atomic<bool> finished_{false};
};

// A path in a fresh folder of the test's home.
QString mediaPath(const QString& folder, const QString& file);

}  // namespace kvn::test
