#pragma once
// The test double of a LocalPipe (local_pipe.h): an in-memory pipe whose far
// end the test drives. Bytes the far end pushes arrive at readAll; what
// writeAll sends is kept for it; it can connect as a process (refused unless
// allowed, like the real one), stop reading (a write then waits for the
// stall limit and closes the pipe) and hang up.
#include "platform/local_pipe.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace kvn {

class FakeLocalPipe : public LocalPipe {
public:
    // The far end, shared with the test; any thread.
    class Peer {
    public:
        void connect(long long asPid);
        void push(const void* bytes, std::size_t size);
        void hangUp();
        void setReading(bool on);
        // What the pipe wrote since the last take.
        std::vector<unsigned char> take();
        int refused() const;
        // The pipe finished writing: after what it wrote comes the end.
        bool ended() const;

    private:
        friend class FakeLocalPipe;
        mutable std::mutex mutex_;
        std::condition_variable changed_;
        long long connecting_ = 0;  // a client waiting to be accepted
        int refused_ = 0;
        bool hungUp_ = false;
        bool reading_ = true;
        bool closed_ = false;  // the pipe's own close
        bool ended_ = false;   // the pipe's finishWriting
        std::deque<unsigned char> toPipe_;
        std::vector<unsigned char> fromPipe_;
    };

    explicit FakeLocalPipe(int stallMs);
    ~FakeLocalPipe() override;

    std::shared_ptr<Peer> peer() const { return peer_; }

    bool accept(int timeoutMs) override;
    bool readAll(void* buffer, std::size_t size) override;
    bool writeAll(const void* buffer, std::size_t size) override;
    void close() override;
    void finishWriting() override;
    void allowPeer(long long pid) override;

private:
    const int stallMs_;
    const std::shared_ptr<Peer> peer_;
    long long allowed_ = 0;  // under the peer's mutex
    bool accepted_ = false;
};

}  // namespace kvn
