#pragma once
// The receiving end of a capture graph: it keeps the connection's format,
// follows format changes announced with a sample, and hands each sample's
// bytes, the current format and its time to the sample callback.
#include "sources/capture/ds_formats.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kvn {

class DsSink {
public:
    using SampleCallback = std::function<void(const unsigned char*, std::uint64_t, const Fmt&, std::int64_t)>;

    // Written only while stopped.
    SampleCallback onSample;

    // False: the type is not readable (a connection refuses it).
    bool connect(const MediaTypeDesc& mediaType);
    Fmt format() const;
    MediaTypeDesc connectionType() const;

    void setRunning(bool running) { running_ = running; }
    void setFlushing(bool flushing) { flushing_ = flushing; }

    // One sample on the streaming thread. `attached` is an in-band format
    // change; an unreadable one keeps the previous format. `size` below 1
    // means the buffer's full size, `bufferSize`.
    void receive(const MediaTypeDesc* attached, const unsigned char* data, std::uint64_t size,
                 std::uint64_t bufferSize, std::int64_t time);

private:
    mutable std::mutex mutex_;
    MediaTypeDesc mediaType_;
    Fmt fmt_;
    std::atomic<bool> running_{false};
    std::atomic<bool> flushing_{false};
};

}  // namespace kvn
