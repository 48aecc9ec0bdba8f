/*
 * Queues pushed sound and sends it as Opus packets from one encoding thread. push() appends to
 * queue_ and wakes encodeLoop(), which takes whole blocks, encodes them and hands the packets to
 * the track attach() set last. Queue and track have a mutex each, and the loop holds neither while
 * it encodes or sends.
 */
#include "meetings/media/audio_sender.h"

#include "meetings/media/send_feedback.h"
#include "platform/denormals.h"
#include "platform/rtc/audio_rtp_packetizer.h"
#include "platform/rtc/rtcp_sr_reporter.h"
#include "platform/rtc/track.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <algorithm>
#include <chrono>
#include <vector>

namespace kvn::telemost {

namespace {

constexpr size_t kMaxQueuedFloats = 48000;
constexpr size_t kKeptFloats = 3840;

}  // namespace

void appendBounded(std::deque<float>& queue, const float* samples, size_t frames)
{
    // Tested before the insertion, so one push may overshoot. With 48,000 floats queued, 480
    // frames bring 48,960; the next such push cuts to 3,840 and ends at 4,800.
    if (queue.size() > kMaxQueuedFloats)
        queue.erase(queue.begin(), queue.end() - long(kKeptFloats));
    queue.insert(queue.end(), samples, samples + 2 * frames);
}

// Setting bit 1 keeps the SSRC at 2 or above, so it is never 0.
AudioSender::AudioSender(std::string service) : ssrc(randomSsrc() | 2u), service_(std::move(service)) {}

AudioSender::~AudioSender() { stop(); }

void AudioSender::attach(std::shared_ptr<rtc::Track> track, int payloadType)
{
    if (!track)
        return;
    thread_.attach(
        [&] {
            auto config = std::make_shared<rtc::RtpPacketizationConfig>(ssrc, "kavren", uint8_t(payloadType), 48000);
            auto head = std::make_shared<rtc::AudioRtpPacketizer<48000>>(config);
            head->addToChain(std::make_shared<rtc::RtcpSrReporter>(config));
            track->setMediaHandler(head);
            std::lock_guard lock(trackMutex_);
            track_ = std::move(track);
        },
        [this] {
            flushDenormalsToZero();
            encodeLoop();
        });
}

void AudioSender::push(const float* samples, size_t frames)
{
    {
        std::lock_guard lock(queueMutex_);
        appendBounded(queue_, samples, frames);
    }
    queueCond_.notify_one();
}

void AudioSender::stop()
{
    thread_.stop(
        [this] {
            // Taken so that the wake-up cannot fall between the loop's check of stopping and its
            // wait, where it would be missed until the timeout.
            std::lock_guard lock(queueMutex_);
            queueCond_.notify_all();
        },
        [this] {
            std::lock_guard lock(trackMutex_);
            return std::move(track_);
        });
}

void AudioSender::encodeLoop()
{
    OpusEncoder encoder;
    if (!encoder.open()) {
        qWarning().noquote()
            << QStringLiteral("%1: no Opus encoder — the meeting does not hear Kavren").arg(QString::fromStdString(service_));
        return;
    }
    // Floats, not frames: a frame size of 960 gives 1,920 for the two channels.
    const size_t block = 2 * size_t(encoder.frameSize());
    std::vector<float> work(block);
    const uint32_t timestampBase = randomSsrc();
    int64_t pts = 0;
    while (true) {
        {
            std::unique_lock lock(queueMutex_);
            while (!stopping.load() && queue_.size() < block)
                queueCond_.wait_for(lock, std::chrono::milliseconds(100));
            // Stopping wins over queued sound; what is left in the queue is not encoded.
            if (stopping.load())
                break;
            std::copy(queue_.begin(), queue_.begin() + long(block), work.begin());
            queue_.erase(queue_.begin(), queue_.begin() + long(block));
        }
        std::shared_ptr<rtc::Track> track;
        {
            std::lock_guard lock(trackMutex_);
            // The loop's own reference keeps the track alive through the encoding, even if
            // attach() or stop() replaces track_ meanwhile.
            track = track_;
        }
        // Muted blocks still leave the queue, so unmuting does not play old sound.
        if (!sending.load())
            std::fill(work.begin(), work.end(), 0.0f);
        encoder.encode(work.data(), pts, [&](const uint8_t* data, int size) {
            if (!track || !track->isOpen())
                return;
            try {
                // Added in 64 bits, then cut to 32, so it wraps as RTP expects: base 4,294,967,000
                // plus 960 gives 664.
                const uint32_t timestamp = uint32_t(timestampBase + uint64_t(pts));
                track->sendFrame(reinterpret_cast<const std::byte*>(data), size_t(size), rtc::FrameInfo(timestamp));
                ++packetsSent;
            } catch (...) {
            }
        });
        pts += encoder.frameSize();  // also when the encoder refused the frame
    }
    encoder.flush();  // what it still holds is not sent
}

}  // namespace kvn::telemost
