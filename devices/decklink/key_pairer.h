#pragma once
// Fill and key pairing of a DeckLink input whose transparency comes from a
// second device: each fill frame meets the key frame captured at the same
// moment (within half a frame, by the times it is handed), and the pair
// leaves through the deliver function; fills whose key never comes are
// dropped while the key is alive (the picture on screen stays) and go out
// without a key (transparent) when it is not; keys without a fill are
// dropped. A pure component on the times it is given (microseconds): the
// capture threads hand fills and keys, the GUI thread matches at its tick.
// One mutex guards it all; deliver runs under it. Nothing is allocated
// while pairing: the queues are rings of a few entries.
#include "platform/decklink/codes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kvn::decklink {

// One fill frame waiting for its key.
struct FillFrame {
    std::shared_ptr<void> holder;  // keeps the pixels (the driver's frame) alive
    std::uint8_t* bytes = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
    PixelFormat pixelFormat = PixelFormat::Yuv8Bit;  // '2vuy' or 'BGRA'
    std::int64_t time = 0;     // capture time: hardware timestamp, or the host's
    std::int64_t arrival = 0;  // steady-clock time it arrived
};

// One key frame as an alpha plane of width × height bytes, rows packed.
struct KeyPlane {
    std::shared_ptr<std::uint8_t> buffer;
    std::int64_t time = 0;
    std::int64_t arrival = 0;
};

class KeyPairer {
public:
    struct Stats {
        std::int64_t pairs = 0;        // fills delivered with their key
        std::int64_t fillDropped = 0;  // fills whose key never came while the key was alive
        std::int64_t keyDropped = 0;   // keys without a fill
        std::int64_t withoutKey = 0;   // fills delivered with no key
        double skewMeanUs = 0;         // of |fill time − key time| over the pairs
        double skewMaxUs = 0;
        bool keyAlive = false;         // computed when read
    };
    // Under the pairer's mutex; a null key means none (transparent).
    using Deliver = std::function<void(FillFrame& fill, const KeyPlane* key)>;

    explicit KeyPairer(Deliver deliver);
    KeyPairer(const KeyPairer&) = delete;
    KeyPairer& operator=(const KeyPairer&) = delete;

    // Fill capture thread.
    void addFill(FillFrame fill, std::int64_t time, std::int64_t arrival);
    // Key capture thread.
    void addKey(KeyPlane key, std::int64_t time, std::int64_t arrival);
    // The GUI thread's tick: match(now) under the mutex.
    void matchAt(std::int64_t now);
    // Empties both queues (releasing their frames); the key counts as not seen.
    void reset();
    // Ignored unless positive.
    void setFrameDuration(std::int64_t us);
    // The key is healthy (no key status): when it is not, waiting keys are
    // thrown away, waiting fills go out without key, and so do later fills.
    void setKeyExpected(bool expected);
    Stats stats(std::int64_t now) const;
    void zeroStats();

private:
    // A ring of a few entries; the pairing keeps at most four in each.
    template <class T>
    class Queue {
    public:
        bool empty() const { return size_ == 0; }
        bool full() const { return size_ == kCapacity; }
        std::size_t size() const { return size_; }
        T& front() { return items_[head_]; }
        void push(T item)
        {
            items_[(head_ + size_) % kCapacity] = std::move(item);
            ++size_;
        }
        void pop()
        {
            items_[head_] = T{};  // lets go of the frame at once
            head_ = (head_ + 1) % kCapacity;
            --size_;
        }
        void clear()
        {
            while (!empty())
                pop();
        }

    private:
        static constexpr std::size_t kCapacity = 8;
        std::array<T, kCapacity> items_{};
        std::size_t head_ = 0;
        std::size_t size_ = 0;
    };

    // With the mutex held: pairs what can be paired at `now` and lets go of
    // what waited too long (three quarters of a frame, or more than three).
    void match(std::int64_t now);
    // With the mutex held: every waiting fill goes out without a key.
    void flushFills();
    bool keyAliveAt(std::int64_t now) const;
    void unmatchedFill(std::int64_t now);
    void deliverWithoutKey(FillFrame& fill);

    const Deliver deliver_;
    mutable std::mutex mutex_;
    Queue<FillFrame> fills_;
    Queue<KeyPlane> keys_;
    std::int64_t frameDuration_ = 40000;
    std::int64_t lastKeyArrival_ = 0;
    bool keyExpected_ = true;
    bool firstPair_ = true;  // the next pair's skew starts the mean
    Stats stats_;
};

}  // namespace kvn::decklink
