/*
 * Feeds an encoder session with generated grey pictures and interleaved sound, and gathers what it
 * reports back. A run is built with its sinks and callbacks in place, then started, waited on by
 * polling, fed, and finally stopped and joined for its counts. Reports sit behind a mutex and the
 * finished flag is atomic, so a test can read both while the session runs.
 */
#include "session_fixture.h"
#include "outputs/clock.h"
#include "outputs/encoder/sink.h"
#include "support/test_env.h"

#include <chrono>
#include <thread>

namespace kvn::test {

namespace {
// One value for the whole process, because now() is static: two FrozenClocks alive at once would
// move each other.
std::atomic<std::int64_t> gFrozenUs{0};
}  // namespace

FrozenClock::FrozenClock(std::int64_t startUs)
{
    // Set before the clock is installed, so that no reading through it sees an earlier clock's
    // time.
    gFrozenUs = startUs;
    setNowUsClock(&FrozenClock::now);
}

FrozenClock::~FrozenClock() { setNowUsClock(nullptr); }
void FrozenClock::set(std::int64_t us) { gFrozenUs = us; }
std::int64_t FrozenClock::now() { return gFrozenUs.load(); }

std::shared_ptr<const enc::CapturedFrame> greyPicture(int width, int height, CaptureFormat format, int luma,
                                                      std::int64_t pts)
{
    auto picture = std::make_shared<enc::CapturedFrame>();
    picture->width = width;
    picture->height = height;
    picture->format = format;
    picture->pts = pts;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (format == CaptureFormat::Uyvy) {
        picture->pixels.resize(pixels * 2);
        for (std::size_t i = 0; i < pixels * 2; i += 2) {
            picture->pixels[i] = 128;
            picture->pixels[i + 1] = std::uint8_t(luma);
        }
    } else {
        // Planar luma, then chroma at half its size: 64x36 gives 2304 + 1152 = 3456 bytes, all 128
        // until the first 2304 take the luma. Every format but Uyvy gets this layout.
        picture->pixels.assign(pixels * 3 / 2, 128);
        std::fill(picture->pixels.begin(), picture->pixels.begin() + std::ptrdiff_t(pixels), std::uint8_t(luma));
    }
    return picture;
}

SessionRun::SessionRun(enc::VideoSpec video, enc::AudioSpec audio, std::shared_ptr<AudioTap> tap,
                       std::vector<enc::SinkSpec> sinks)
    : tap_(tap), session_(std::make_unique<enc::Session>("test", video, audio, tap, enc::wantsGlobalHeader(sinks)))
{
    for (const enc::SinkSpec& sink : sinks)
        session_->addSink(sink);
    session_->setStatusCallback([this](const std::string& message, bool error, int tag) {
        std::lock_guard lock(mutex_);
        reports_.push_back({message, error, tag});
    });
    session_->setFinishedCallback([this] { finished_ = true; });
}

// The session goes first: its callbacks use the mutex, reports and flag, which are declared after
// it and would otherwise be destroyed before it.
SessionRun::~SessionRun() { session_.reset(); }

void SessionRun::start() { session_->start(); }

bool SessionRun::waitStarted()
{
    for (int i = 0; i < 1000; ++i) {
        if (session_->isStarted() || session_->isFinished())
            return session_->isStarted();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool SessionRun::waitFrames(std::int64_t frames)
{
    // Looks only at the frame count, so a session that ended early still costs the full 10 s or
    // so.
    for (int i = 0; i < 1000; ++i) {
        if (session_->stats().frames >= frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void SessionRun::writeSound(const std::vector<float>& interleaved)
{
    const auto channels = std::size_t(tap_->channels);
    std::size_t done = 0;
    const std::size_t total = interleaved.size() / channels;
    // Gives up after 10000 tries, about 20 s of sleeping, and leaves the rest unwritten without a
    // word.
    for (int spins = 0; done < total && spins < 10000; ++spins) {
        done += tap_->ring.write(interleaved.data() + done * channels, std::min<std::uint64_t>(total - done, 4800));
        if (done < total)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

enc::SessionStats SessionRun::stopAndJoin()
{
    session_->stop();
    session_->join();
    return session_->stats();
}

std::vector<Report> SessionRun::reports() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

QString mediaPath(const QString& folder, const QString& file) { return freshFolder(folder) + "/" + file; }

}  // namespace kvn::test
