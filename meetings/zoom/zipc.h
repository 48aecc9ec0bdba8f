#pragma once
// The plug-in connection's transport: one pipe per plug-in process and the
// shared picture blocks (three slots each). It knows nothing of meetings.
//
// On the pipe every message is a frame, integers little-endian:
//   uint32 length (1 + the payload's size, 1 … 67108864), uint8 type, payload.
// The pipe is the socket <private run-time folder>/<channel>.sock
// (platform/local_pipe.h); a block is the file <run-time folder>/<name
// without its leading "/"> (platform/shared_block.h).
//
// Threads: one thread reads (readMessage); any thread sends. A send only
// queues the frame: the pipe's own writer thread writes the frames one by
// one under writeMutex, so frames never interleave and no sender ever
// waits on the plug-in. A write without progress for the stall limit
// closes the pipe. close() works from any thread and wakes every wait.
#include "platform/local_pipe.h"
#include "platform/shared_block.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::zipc {

inline constexpr std::uint32_t kMaxFrameLength = 67108864;  // 64 MiB, type byte included
inline constexpr int kStallMs = 2000;

// Frame types.
inline constexpr std::uint8_t kJsonFrame = 1;
inline constexpr std::uint8_t kAudioFrame = 2;
inline constexpr std::uint8_t kPictureFrame = 3;

class Pipe {
public:
    // The server end of channel `channel`; null with "CreateNamedPipe failed
    // (<errno>)" when the name is in use or the socket cannot be made.
    static std::shared_ptr<Pipe> create(const std::string& channel, std::string* error, int stallMs = kStallMs);
    // A pipe over a byte stream of the caller's (a test's fake).
    static std::shared_ptr<Pipe> over(std::unique_ptr<LocalPipe> stream);
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // The process allowed to connect (its descendants too).
    void allowPeer(long long pid);
    // Waits for the client; a negative time-out waits without limit.
    bool accept(int timeoutMs);
    // Reading thread: one frame. False (and no longer connected) on a length
    // outside 1 … 67108864, a short read or the peer's close.
    bool readMessage(std::uint8_t& type, std::vector<std::uint8_t>& payload);
    // Move exactly `size` bytes on the stream (the reading thread and the
    // pipe's writer; writeAll under writeMutex).
    bool readAll(void* buffer, std::size_t size);
    bool writeAll(const void* buffer, std::size_t size);
    // One frame of payload head + body (either may be empty), queued whole.
    // False without writing when not connected, closing, finishing, or when
    // the frame would exceed the largest length.
    bool send(std::uint8_t type, const void* head, std::size_t headSize, const void* body = nullptr,
              std::size_t bodySize = 0);
    // Any thread: every current and later operation fails at once.
    void close();
    // The frames queued so far are written, then the writing side ends:
    // the plug-in reads them and the end, while what it still sends is read
    // (and dropped) until close. The last words before a plug-in is let go;
    // later sends are refused.
    void finish();

    bool connected() const { return connected_.load(); }
    bool closing() const { return closing_.load(); }
    // Bytes queued and not yet written.
    std::size_t queuedBytes() const;

    std::mutex writeMutex;  // held while one whole frame is written

private:
    explicit Pipe(std::unique_ptr<LocalPipe> stream);
    void startWriter();
    void writerLoop();

    const std::unique_ptr<LocalPipe> stream_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> closing_{false};
    mutable std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<std::vector<std::uint8_t>> frames_;  // under queueMutex_
    std::size_t queuedBytes_ = 0;                    // under queueMutex_
    bool finishing_ = false;                         // under queueMutex_
    std::thread writer_;
};

// One picture to put in a block: planar I420 of width × height, planes with
// their strides, and the writer's steady clock in microseconds.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    std::int32_t strides[3] = {0, 0, 0};
    std::int64_t timestampUs = 0;
};

// A picture block: a 256-byte header ("NVKZ", version 1, three slots, the
// slot size, three slot descriptors), then three slots of I420 pictures.
class Shm {
public:
    // The block `name` ("/kz…") of `size` bytes; null with
    // "CreateFileMapping failed (<errno>)" or "MapViewOfFile failed".
    static std::shared_ptr<Shm> create(const std::string& name, std::uint64_t size, std::string* error);
    // A block over memory of the caller's (a test's fake).
    static std::shared_ptr<Shm> over(std::unique_ptr<SharedBlock> memory, const std::string& name);

    // Writes the header: version, slots, slot size, descriptors, magic last.
    void init();
    // Puts picture `p` as sequence `sequence` into slot sequence mod 3
    // (`slot`): its sequence 0 while written, `sequence` last. Refused when
    // the block has no header, the picture is empty, the sequence is 0 or
    // the slot is too small.
    bool writeVideo(const Picture& p, std::uint64_t sequence, std::uint32_t& slot);

    std::uint8_t* base() const { return memory_->data(); }
    std::uint64_t size() const { return memory_->size(); }
    const std::string& name() const { return name_; }
    bool owner() const { return owner_; }
    // The plug-in has mapped it: its name goes.
    void unlinkName() { memory_->unlinkName(); }

private:
    Shm(std::unique_ptr<SharedBlock> memory, std::string name, bool owner);

    const std::unique_ptr<SharedBlock> memory_;
    const std::string name_;
    const bool owner_;
};

// Block layout.
inline constexpr std::uint32_t kMagic = 0x5A4B564E;  // "NVKZ"
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kSlots = 3;
inline constexpr std::uint64_t kHeaderBytes = 256;
inline constexpr std::uint64_t kSlotAlign = 64;
inline constexpr std::uint64_t kDescriptorAt = 24;
inline constexpr std::uint64_t kDescriptorBytes = 32;

// w·h + 2·⌈w/2⌉·⌈h/2⌉: an I420 picture packed.
std::uint64_t i420Size(std::int64_t width, std::int64_t height);
// 3 slots of i420Size rounded up to 64, plus the header.
std::uint64_t shmSizeFor(std::int64_t width, std::int64_t height);
// "/" base "-" stream "-" serial, cut to 31 characters.
std::string shmName(const std::string& base, std::uint32_t stream, std::uint32_t serial);
// The file of a block name in the private run-time folder; empty without one.
std::string shmPath(const std::string& name);

}  // namespace kvn::zipc
