/*
 * Publishes one sender through the loaded library. Pictures arrive through submit into a queue and
 * sound through an audio tap; a single send thread drains both and hands them to the library.
 * Picture and sound timestamps both count from startUs_, which keeps them on one time line. The
 * constructor makes the send instance, then the tap, then the thread, and the destructor ends the
 * thread before it releases the other two. Statistics are read from outside that thread and keep
 * their own baseline under a separate mutex.
 */
#include "devices/netvideo/omt_sender.h"

#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "devices/netvideo/ndi_sender.h"
#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/omt_lib.h"
#include "devices/netvideo/sender_controller.h"
#include "outputs/clock.h"
#include "platform/thread_qos.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::netout {

namespace {

// The longest wait for a picture before the loop turns to the sound and the stop flag again.
constexpr int kWakeMs = 5;
constexpr std::uint64_t kOmtMinFrames = 480;   // 10 ms at 48 kHz
constexpr std::uint64_t kOmtMaxFrames = 4800;  // 100 ms
constexpr std::int64_t kRate = 48000;
constexpr std::int64_t kTicksPerSecond = 10000000;  // the library's 100 ns units

class OmtSender final : public Sender {
public:
    OmtSender(const omt::Lib* lib, const SenderPlan& wanted, AudioTapHost* audio)
        : lib_(lib), name_(wanted.name), hasVideo_(wanted.video), gain_(wanted.gain), host_(audio)
    {
        send_ = lib_->send_create(name_.c_str(), omt::qualityValue(wanted.quality));
        // A null send_ marks the sender as closed; stats and the destructor test it before they
        // call the library.
        if (!send_)
            return;
        startUs_ = nowUs();
        if (!wanted.audioSource.empty() && host_) {
            tap_ = host_->addTap(wanted.audioSource, audioChannelsFor(wanted.audioSource));
            tap_->ring.discardWaiting();  // only sound from now on; the thread is not running yet
            // Sized once for the largest block, so sendAudio need not allocate: two channels take
            // 2 * 4800 = 9600 floats in each buffer.
            interleaved_.resize(std::size_t(tap_->channels) * kOmtMaxFrames);
            planar_.resize(interleaved_.size());
        }
        // Started last, because run uses send_, tap_ and both buffers without a lock and must find
        // them finished.
        thread_ = std::thread([this] { run(); });
    }

    ~OmtSender() override
    {
        // The flag ends the loop and closing the queue ends a wait for a picture. The tap and the
        // send instance may go only after the join, since the thread uses both until it returns.
        stop_.store(true);
        queue_.close();
        if (thread_.joinable())
            thread_.join();
        if (tap_)
            host_->removeTap(tap_);
        if (send_)
            lib_->send_destroy(send_);
    }

    bool isOpen() const override { return send_ != nullptr; }
    bool hasVideo() const override { return hasVideo_; }
    const std::string& name() const override { return name_; }

    void setFrameRate(int numerator, int denominator, bool straightAlpha) override
    {
        fpsNumerator_.store(numerator);
        fpsDenominator_.store(denominator);
        straightAlpha_.store(straightAlpha);
    }

    void submit(Frame& frame) override { queue_.push(frame); }

    Stats stats() const override
    {
        Stats stats;
        if (!send_)
            return stats;
        if (lib_->send_connections)
            stats.connections = lib_->send_connections(send_);
        if (!lib_->send_getvideostatistics)
            return stats;
        // Zero-filled first, as the library's statistics call requires of its caller.
        omt::Statistics figures{};
        lib_->send_getvideostatistics(send_, &figures);
        const std::int64_t now = nowUs();
        std::lock_guard lock(statsMutex_);
        // Bits per microsecond are megabits per second: 1,250,000 bytes in 1,000,000 us give 10.
        // The first call has no baseline and leaves the default. Each call moves the baseline, so
        // the figure covers the time since the previous call, whoever made it; max keeps two calls
        // in the same microsecond from dividing by zero.
        if (lastStatsUs_ != 0)
            stats.kbps = double(figures.BytesSent - lastBytesSent_) * 8.0 / double(std::max<std::int64_t>(1, now - lastStatsUs_));
        lastStatsUs_ = now;
        lastBytesSent_ = figures.BytesSent;
        stats.frames = figures.Frames;
        std::int64_t queued = 0;
        {
            // The queue's mutex is taken while statsMutex_ is held. Code that needs both must keep
            // this order.
            std::lock_guard queueLock(queue_.mutex);
            queued = queue_.dropped;
        }
        // Adds the pictures dropped in the queue, which the library never saw, to those the
        // library dropped itself.
        stats.dropped = queued + figures.FramesDropped;
        return stats;
    }

private:
    // Send thread.
    void run()
    {
        setThreadQos(ThreadWorker);
        Frame picture;
        while (!stop_.load()) {
            if (hasVideo_) {
                bool got = false;
                {
                    // The lock covers just the wait and the pop. The picture is sent after it is
                    // released, so submit does not wait for the library. Once the queue is closed,
                    // pictures still in it are not sent.
                    std::unique_lock lock(queue_.mutex);
                    if (queue_.waitFor(lock, kWakeMs) && !queue_.closed && queue_.count > 0) {
                        queue_.pop(picture);
                        got = true;
                    }
                }
                if (got)
                    sendVideo(picture);
            } else {
                // Without video there is no queue to wait on, so the sleep paces the checks for
                // sound.
                std::this_thread::sleep_for(std::chrono::milliseconds(kWakeMs));
            }
            if (tap_)
                sendAudio();
        }
    }

    void sendVideo(Frame& picture)
    {
        const bool uyvy = picture.format == CaptureFormat::Uyvy;
        // Rows are sent without padding: a width of 1920 gives 3840 bytes for UYVY and 7680 for
        // BGRA.
        const int stride = picture.width * (uyvy ? 2 : 4);
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() < std::size_t(stride) * std::size_t(picture.height))
            return;  // shorter than its size: skipped
        const bool straight = !uyvy && straightAlpha_.load();
        // Divides the alpha out in place, in the pixels that are sent below. The flags must agree:
        // straight BGRA carries VideoAlpha alone, other BGRA adds VideoPremultiplied, and UYVY has
        // neither.
        if (straight)
            unpremultiplyBgra(picture.pixels.data(), std::size_t(stride) * std::size_t(picture.height));
        omt::MediaFrame frame;
        frame.Type = omt::FrameVideo;
        // Microseconds since the start become 100 ns units: a picture taken 2 s after the start
        // gets 20,000,000.
        frame.Timestamp = (picture.ptsUs - startUs_) * 10;
        frame.Codec = uyvy ? omt::codecs::UYVY : omt::codecs::BGRA;
        frame.Width = picture.width;
        frame.Height = picture.height;
        frame.Stride = stride;
        frame.Flags = uyvy ? 0 : straight ? omt::VideoAlpha : omt::VideoAlpha | omt::VideoPremultiplied;
        frame.FrameRateN = fpsNumerator_.load();
        frame.FrameRateD = fpsDenominator_.load();
        frame.AspectRatio = float(picture.width) / float(picture.height);
        frame.ColorSpace = 709;
        frame.Data = picture.pixels.data();
        frame.DataLength = stride * picture.height;
        lib_->send(send_, &frame);  // its answer changes nothing
    }

    void sendAudio()
    {
        const std::uint64_t waiting = tap_->ring.available();
        // Too little sound stays in the ring for a later turn. A 5 ms turn brings about 240
        // frames, so a block usually goes out every second turn or so.
        if (waiting < kOmtMinFrames)
            return;
        const int channels = tap_->channels;
        // What exceeds the largest block waits for the next turn: of 6000 frames, 4800 go now and
        // 1200 then.
        const auto frames = std::size_t(tap_->ring.read(interleaved_.data(), std::min(waiting, kOmtMaxFrames)));
        if (frames == 0)
            return;
        for (int c = 0; c < channels; ++c) {
            // Planes are packed by the frames actually read, not by the buffer's capacity: with
            // 480 frames the second channel starts at float 480. DataLength below relies on this.
            float* plane = planar_.data() + std::size_t(c) * frames;
            for (std::size_t i = 0; i < frames; ++i)
                plane[i] = interleaved_[i * std::size_t(channels) + std::size_t(c)] * gain_;
        }
        if (samplesSent_ == 0) {
            // The first block started before now by what was read and what still waits.
            const std::int64_t behind = std::int64_t(frames + tap_->ring.available());
            // With 480 frames read and 240 still waiting, the base lies 720 * 10,000,000 / 48,000
            // = 150,000 ticks, or 15 ms, before now. It is set once; later blocks follow the
            // sample count and not the clock.
            timeBase_ = (nowUs() - startUs_) * 10 - behind * kTicksPerSecond / kRate;
        }
        omt::MediaFrame frame;
        frame.Type = omt::FrameAudio;
        // Computed from the running total, so rounding does not build up. One sample is 208.33
        // ticks, yet 48,000 samples give exactly 10,000,000.
        frame.Timestamp = samplesSent_ * kTicksPerSecond / kRate + timeBase_;
        frame.Codec = omt::codecs::FPA1;
        frame.SampleRate = int(kRate);
        frame.Channels = channels;
        frame.SamplesPerChannel = int(frames);
        frame.Data = planar_.data();
        frame.DataLength = int(frames) * channels * int(sizeof(float));
        lib_->send(send_, &frame);
        samplesSent_ += std::int64_t(frames);
    }

    const omt::Lib* lib_;
    const std::string name_;
    const bool hasVideo_;
    const float gain_;
    AudioTapHost* const host_;
    omt::send_t* send_ = nullptr;
    std::int64_t startUs_ = 0;
    std::shared_ptr<AudioTap> tap_;
    // Mutable because stats, which is const, locks the queue's mutex.
    mutable FrameQueue queue_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // 30000/1001, about 29.97 pictures a second, holds until setFrameRate is called.
    std::atomic<int> fpsNumerator_{30000};
    std::atomic<int> fpsDenominator_{1001};
    std::atomic<bool> straightAlpha_{false};
    // Send thread only:
    std::vector<float> interleaved_;
    std::vector<float> planar_;
    std::int64_t timeBase_ = 0;
    std::int64_t samplesSent_ = 0;
    // GUI thread (stats):
    mutable std::mutex statsMutex_;
    mutable std::int64_t lastStatsUs_ = 0;
    mutable std::int64_t lastBytesSent_ = 0;
};

}  // namespace

// Needs a non-null lib. The result is not null even when the library refuses the sender, so
// callers must ask isOpen.
std::unique_ptr<Sender> makeOmtSender(const omt::Lib* lib, const SenderPlan& wanted, AudioTapHost* audio)
{
    return std::make_unique<OmtSender>(lib, wanted, audio);
}

}  // namespace kvn::netout
