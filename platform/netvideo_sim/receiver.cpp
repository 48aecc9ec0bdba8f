/*
 * Keeps a receiver connected to one source and queues what arrives until take collects it. Up to
 * two threads run the same loop of locating, connecting, greeting and reading: one for pictures,
 * when the bandwidth asks for them, and one for the rest. sendMutex_ guards the sockets, the
 * writes to them and the remembered tally, flags and quality; queueMutex_ guards the queue and the
 * statistics.
 */
#include "platform/netvideo_sim/receiver.h"

#include "platform/netvideo_sim/sim_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::netsim {

namespace {

// What may wait before the oldest of a kind goes.
constexpr std::size_t kWaitingPictures = 4;
// Counts all kinds together, so a full queue loses its front item whatever that is.
constexpr std::size_t kWaitingItems = 256;
constexpr auto kRetry = std::chrono::milliseconds(100);

bool isKind(const Receiver::Item& item, Receiver::Kind kind) { return item.kind == kind; }

// The options with an id that tells this receiver's two lanes apart from
// every other receiver's, in this process and others.
Receiver::Options withNewId(Receiver::Options options)
{
    static std::atomic<std::uint32_t> count{0};
    // The process id fills the upper half and a running number the lower: pid 7 and the third
    // receiver give 0x700000003.
    options.hello.receiverId = std::uint64_t(getpid()) << 32 | ++count;
    return options;
}

}  // namespace

Receiver::Receiver(Proto proto, Options options) : proto_(proto), options_(withNewId(std::move(options)))
{
    thread_ = std::thread([this] { run(Lane::Rest); });
    if (wantsPictures(options_.hello.bandwidth))
        picturesThread_ = std::thread([this] { run(Lane::Pictures); });
}

Receiver::~Receiver()
{
    // stop_ is set first so that the threads do not start over once shutdown has woken their
    // reads. Closing is left to the thread that opened the descriptor.
    stop_.store(true);
    {
        std::lock_guard lock(sendMutex_);
        for (const int fd : {fd_, picturesFd_})
            if (fd >= 0)
                shutdown(fd, SHUT_RDWR);
    }
    thread_.join();
    if (picturesThread_.joinable())
        picturesThread_.join();
}

bool Receiver::locate(SourceEntry& entry) const
{
    // The address goes first when given, and the name is the fallback.
    if (!options_.url.empty() && findSourceByUrl(proto_, options_.url, entry))
        return true;
    return findSource(proto_, options_.sourceName, entry);
}

// Says what this connection is for, and what is remembered for the source.
bool Receiver::greet(int fd, Lane lane)
{
    // The caller holds sendMutex_, which guards the remembered values below. A negative one is
    // taken as never set and is not sent.
    Hello hello = options_.hello;
    hello.lane = lane;
    if (!writePacket(fd, *encodeHello(hello)))
        return false;
    if (lane == Lane::Pictures)
        return true;
    bool told = true;
    if (tally_ >= 0)
        told = told && writePacket(fd, *encodeTally(tally_ & 1, tally_ & 2));
    if (flags_ >= 0)
        told = told && writePacket(fd, *encodeValue(MsgType::Flags, flags_));
    if (quality_ >= 0)
        told = told && writePacket(fd, *encodeValue(MsgType::Quality, quality_));
    return told;
}

void Receiver::run(Lane lane)
{
    raiseThreadPriority();
    int& socket = lane == Lane::Pictures ? picturesFd_ : fd_;
    while (!stop_.load()) {
        SourceEntry entry;
        const int fd = locate(entry) ? connectTo(entry.socket) : -1;
        if (fd >= 0) {
            {
                // Held until the greeting is out, so that no other thread can send a message ahead
                // of it.
                std::lock_guard lock(sendMutex_);
                socket = fd;
                const bool told = greet(fd, lane);
                if (lane == Lane::Rest)
                    connected_.store(told);
            }
            readFrom(fd);
            {
                // The slot is emptied and the descriptor closed under one lock, so neither a send
                // nor the destructor can use a number the system has since given to something
                // else.
                std::lock_guard lock(sendMutex_);
                if (lane == Lane::Rest)
                    connected_.store(false);
                socket = -1;
                close(fd);
            }
            // Only this lane reports a loss, so a source that goes away does not give one Error
            // per lane.
            if (!stop_.load() && lane == Lane::Rest) {
                Item lost;
                lost.kind = Kind::Error;
                push(std::move(lost));
            }
        }
        // Waits 100 ms in steps of 20, so the destructor need not sit out the whole pause.
        for (auto waited = std::chrono::milliseconds(0); waited < kRetry && !stop_.load(); waited += kRetry / 5)
            std::this_thread::sleep_for(kRetry / 5);
    }
}

void Receiver::readFrom(int fd)
{
    Message message;
    while (readMessage(fd, message, stop_)) {
        // Measured here because decoding moves the body away.
        const std::size_t bytes = message.body.size() + 12;
        Item item;
        switch (message.type) {
        case MsgType::Video:
            item.picture = std::make_unique<Picture>();
            // A body that does not decode ends the connection; run then closes it and tries again.
            if (!decodePicture(std::move(message.body), *item.picture))
                return;
            item.kind = Kind::Video;
            break;
        case MsgType::Audio:
            item.sound = std::make_unique<Sound>();
            if (!decodeSound(std::move(message.body), *item.sound))
                return;
            item.kind = Kind::Audio;
            break;
        case MsgType::Metadata:
            item.metadata = std::make_unique<Metadata>();
            if (!decodeMetadata(message.body, *item.metadata))
                return;
            item.kind = Kind::Metadata;
            break;
        case MsgType::Quality:
            if (!decodeValue(message.body, item.value))
                return;
            item.kind = Kind::Quality;
            break;
        default:
            continue;
        }
        {
            // push locks the same mutex, so this scope has to end before the call.
            std::lock_guard lock(queueMutex_);
            stats_.bytesReceived += std::int64_t(bytes);
            stats_.frames += item.kind == Kind::Video ? 1 : 0;
        }
        push(std::move(item));
    }
}

void Receiver::push(Item item)
{
    std::lock_guard lock(queueMutex_);
    if (item.kind == Kind::Video) {
        std::size_t pictures = 0;
        for (const Item& waiting : queue_)
            pictures += isKind(waiting, Kind::Video) ? 1 : 0;
        // With four pictures waiting, a fifth pushes out the oldest and adds to dropped; sound and
        // metadata queued around it stay.
        if (pictures >= kWaitingPictures)
            for (auto it = queue_.begin(); it != queue_.end(); ++it)
                if (isKind(*it, Kind::Video)) {
                    queue_.erase(it);
                    ++stats_.dropped;
                    break;
                }
    }
    if (queue_.size() >= kWaitingItems)
        queue_.pop_front();
    queue_.push_back(std::move(item));
    arrived_.notify_one();
}

// Returns the first item of a wanted kind, where Error and Quality always count as wanted. Other
// items are discarded on the way: with sound and then a picture waiting, take(true, false, false,
// 50) loses the sound and returns the picture. A default Item means the time ran out.
Receiver::Item Receiver::take(bool video, bool audio, bool metadata, int timeoutMs)
{
    // One deadline for the whole call, so unwanted arrivals do not lengthen the wait. A negative
    // timeout counts as 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(queueMutex_);
    for (;;) {
        while (!queue_.empty()) {
            Item item = std::move(queue_.front());
            queue_.pop_front();
            const bool wanted = item.kind == Kind::Error || item.kind == Kind::Quality ||
                                (item.kind == Kind::Video && video) || (item.kind == Kind::Audio && audio) ||
                                (item.kind == Kind::Metadata && metadata);
            if (wanted)
                return item;
        }
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && queue_.empty())
            return {};
    }
}

// The caller holds sendMutex_. fd_ is set even when the greeting failed, so connected_ is tested
// too.
bool Receiver::sendLocked(const PacketPtr& packet)
{
    if (fd_ < 0 || !connected_.load())
        return false;
    return writePacket(fd_, *packet);
}

bool Receiver::send(const PacketPtr& packet)
{
    std::lock_guard lock(sendMutex_);
    return sendLocked(packet);
}

void Receiver::setTally(bool program, bool preview)
{
    std::lock_guard lock(sendMutex_);
    // Program is 1 and preview 2, so both give 3. It is stored before sending, and the result of
    // the send can be ignored, because greet repeats it on the next connection; 0 is repeated too.
    tally_ = (program ? 1 : 0) | (preview ? 2 : 0);
    sendLocked(encodeTally(program, preview));
}

void Receiver::setFlags(std::int32_t flags)
{
    std::lock_guard lock(sendMutex_);
    flags_ = flags;
    sendLocked(encodeValue(MsgType::Flags, flags));
}

void Receiver::setQuality(std::int32_t quality)
{
    std::lock_guard lock(sendMutex_);
    quality_ = quality;
    sendLocked(encodeValue(MsgType::Quality, quality));
}

Receiver::Stats Receiver::stats() const
{
    // Copied under the lock the reading threads count under, so the numbers belong together.
    std::lock_guard lock(queueMutex_);
    return stats_;
}

}  // namespace kvn::netsim
