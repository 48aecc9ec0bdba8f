#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace kvn {

// Single-producer, single-consumer ring of interleaved 32-bit float frames.
// The producer (a device callback, decoder, generator, receiver or the mix
// thread for taps) calls write(); the consumer calls read(), skip() and
// discardWaiting(). Positions are frame counts since creation that only grow,
// so a reader left a whole ring behind is recognisable (write − read ≥
// capacity) and is moved to the write position instead of being handed
// overwritten frames. No lock, no allocation after construction.
class AudioRing {
public:
    // A ring for `frames` frames: capacity frames + 1 slots, one always free.
    // Fewer than one channel counts as one.
    AudioRing(int channels, std::uint64_t frames);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    int channels() const { return channels_; }
    std::uint64_t capacity() const { return capacity_; }
    // A number no other ring of the process has: tells a restarted source's
    // new ring from the old one even when it lands at the same address.
    std::uint64_t id() const { return id_; }

    // Frames waiting for the consumer, at most capacity − 1; any thread.
    std::uint64_t available() const;

    // Producer: stores up to `frames` frames and returns how many; what does
    // not fit is dropped (the newest frames), waiting frames are never
    // overwritten.
    std::uint64_t write(const float* source, std::uint64_t frames);

    // Consumer: takes up to `frames` of the oldest frames; returns how many.
    std::uint64_t read(float* destination, std::uint64_t frames);
    // Consumer: discards up to `frames` of the oldest waiting frames.
    void skip(std::uint64_t frames);
    // Consumer: discards everything waiting ("start from now").
    void discardWaiting();

    // Any thread (a seek on the GUI thread, say): empties the ring as of now.
    // available() reflects it at once; the consumer moves its read position
    // on its next call, so the producer never sees the read position move
    // under the consumer's feet.
    void clear();

    // Frames write() had to drop because the ring was full.
    std::uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }
    // Times the consumer was found a whole ring behind the producer and was
    // moved to the write position.
    std::uint64_t resyncs() const { return resyncs_.load(std::memory_order_relaxed); }

private:
    std::uint64_t settleReader();
    void copyIn(std::uint64_t position, const float* source, std::uint64_t frames);
    void copyOut(std::uint64_t position, float* destination, std::uint64_t frames) const;

    const int channels_;
    const std::uint64_t capacity_;
    const std::uint64_t id_;
    std::unique_ptr<float[]> data_;
    alignas(64) std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> dropped_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> resyncs_{0};
    alignas(64) std::atomic<std::uint64_t> clearTo_{0};
};

// Where a consumer at `read` must continue, given the producer at `write`, a
// pending clear up to `clearTo` and the ring's capacity: a clear moves it
// forward; a reader a whole ring (or more) behind, or ahead of the writer,
// is resynchronised to `write`.
struct ReaderPosition {
    std::uint64_t read;
    bool resynced;
};
ReaderPosition settleReaderPosition(std::uint64_t read, std::uint64_t write, std::uint64_t clearTo,
                                    std::uint64_t capacity);

}  // namespace kvn
