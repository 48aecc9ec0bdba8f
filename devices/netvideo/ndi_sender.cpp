/*
 * Publishes one sender to the NDI runtime over two independent paths that share one send instance.
 * Pictures enter a queue through submit; the video thread takes them out, checks them, undoes
 * premultiplied alpha if asked and hands them to the runtime. Sound arrives on the audio pump's
 * thread and goes straight to the runtime. The instance is made before either path starts and
 * destroyed after both have ended. Frame rate, alpha mode and the sent count cross threads as
 * atomics.
 */
#include "devices/netvideo/ndi_sender.h"

#include "devices/netvideo/audio_pump.h"
#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/net_sender.h"
#include "platform/thread_qos.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::netout {

namespace {

constexpr int kWaitMs = 100;  // the video thread looks at stop this often

class NdiSender final : public Sender {
public:
    NdiSender(const ndi::Lib* lib, const SenderPlan& wanted, AudioTapHost* audio)
        : lib_(lib), name_(wanted.name), hasVideo_(wanted.video)
    {
        // Clocking lets the runtime pace the video thread's send call to the frame rate. Sound is
        // left unclocked, so the pump's thread sets its timing.
        const ndi::send_create_t settings{.p_ndi_name = name_.c_str(),
                                          .p_groups = nullptr,
                                          .clock_video = wanted.video,
                                          .clock_audio = false};
        instance_ = lib_->send_create(&settings);
        if (!instance_)
            return;
        if (!wanted.audioSource.empty() && audio)
            pump_ = std::make_unique<AudioPump>(*audio, wanted.audioSource, wanted.gain,
                                                [this](const float* planar, int channels, int frames) {
                                                    sendAudio(planar, channels, frames);
                                                });
        if (hasVideo_)
            thread_ = std::thread([this] { run(); });
    }

    ~NdiSender() override
    {
        // The stop is set before the queue is closed because run() returns to its loop test on a
        // closed queue and must find the stop there. The pump goes before the instance, since its
        // callback sends through instance_.
        stop_.store(true);
        queue_.close();
        if (thread_.joinable())
            thread_.join();
        pump_.reset();
        if (instance_)
            lib_->send_destroy(instance_);
    }

    bool isOpen() const override { return instance_ != nullptr; }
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
        if (!instance_)
            return {};
        Stats stats;
        stats.frames = sent_.load();
        {
            std::lock_guard lock(queue_.mutex);
            stats.dropped = queue_.dropped;
        }
        // The runtime may lack this entry point, which leaves the count at its default. The
        // time-out of 0 asks without waiting.
        if (lib_->send_get_no_connections)
            stats.connections = lib_->send_get_no_connections(instance_, 0);
        return stats;
    }

private:
    // Video thread.
    void run()
    {
        setThreadQos(ThreadWorker);
        Frame picture;
        while (!stop_.load()) {
            {
                std::unique_lock lock(queue_.mutex);
                // A time-out and a closed queue both lead back to the stop test. The lock ends
                // with this block, so stats() can take it while the runtime paces the send below.
                if (!queue_.waitFor(lock, kWaitMs) || queue_.closed)
                    continue;
                queue_.pop(picture);
            }
            send(picture);
        }
    }

    void send(Frame& picture)
    {
        const bool uyvy = picture.format == CaptureFormat::Uyvy;
        // Rows are packed: 1920 pixels take 3840 bytes as UYVY and 7680 as BGRA, so 1080 rows of
        // BGRA need 8,294,400 bytes to pass the check below.
        const int stride = picture.width * (uyvy ? 2 : 4);
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() < std::size_t(stride) * std::size_t(picture.height))
            return;  // shorter than its size: skipped
        // Changes the thread's own picture in place, so it must come before the send. UYVY carries
        // no alpha and skips this.
        if (picture.format == CaptureFormat::Bgra && straightAlpha_.load())
            unpremultiplyBgra(picture.pixels.data(), picture.pixels.size());
        const ndi::video_frame_v2_t frame{
            .xres = picture.width,
            .yres = picture.height,
            .FourCC = uyvy ? ndi::codes::UYVY : ndi::codes::BGRA,
            .frame_rate_N = fpsNumerator_.load(),
            .frame_rate_D = fpsDenominator_.load(),
            .picture_aspect_ratio = float(picture.width) / float(picture.height),
            .frame_format_type = ndi::frame_format_type_progressive,
            .timecode = ndi::send_timecode_synthesize,
            .p_data = picture.pixels.data(),
            .line_stride_in_bytes = stride,
            .p_metadata = nullptr,
            .timestamp = 0,
        };
        // Counted before it leaves, so that no receiver holds a picture the
        // count has not reached yet.
        sent_.fetch_add(1);
        lib_->send_send_video_v2(instance_, &frame);
    }

    // Audio pump thread.
    void sendAudio(const float* planar, int channels, int frames)
    {
        // The rate is fixed, so the pump must deliver 48 kHz. The planes are packed: with 480
        // frames the second channel starts 1920 bytes after the first. The const_cast is there
        // because the record's pointer is not const.
        const ndi::audio_frame_v3_t frame{
            .sample_rate = 48000,
            .no_channels = channels,
            .no_samples = frames,
            .timecode = ndi::send_timecode_synthesize,
            .FourCC = ndi::codes::FLTp,
            .p_data = reinterpret_cast<std::uint8_t*>(const_cast<float*>(planar)),
            .channel_stride_in_bytes = frames * int(sizeof(float)),
            .p_metadata = nullptr,
            .timestamp = 0,
        };
        lib_->send_send_audio_v3(instance_, &frame);
    }

    const ndi::Lib* lib_;
    const std::string name_;
    const bool hasVideo_;
    ndi::send_instance_t instance_ = nullptr;
    std::unique_ptr<AudioPump> pump_;
    mutable FrameQueue queue_;
    std::atomic<std::int64_t> sent_{0};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> fpsNumerator_{30000};
    std::atomic<int> fpsDenominator_{1001};
    std::atomic<bool> straightAlpha_{false};
};

}  // namespace

std::unique_ptr<Sender> makeNdiSender(const ndi::Lib* lib, const SenderPlan& wanted, AudioTapHost* audio)
{
    return std::make_unique<NdiSender>(lib, wanted, audio);
}

void unpremultiplyBgra(std::uint8_t* pixels, std::size_t bytes)
{
    // Testing i + 3 instead of bytes - 3 avoids wrapping below zero on a short buffer and leaves a
    // partial last pixel alone: of 10 bytes, the pixels at 0 and 4 are handled.
    for (std::size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned alpha = pixels[i + 3];
        if (alpha == 0 || alpha == 255)
            continue;
        // A colour of 64 under alpha 128 becomes 16320 / 128 = 127, rounded down. A colour above
        // its alpha, such as 200 under 100, would give 510 and is held at 255.
        for (std::size_t c = 0; c < 3; ++c)
            pixels[i + c] = std::uint8_t(std::min(255u, unsigned(pixels[i + c]) * 255u / alpha));
    }
}

}  // namespace kvn::netout
