/*
 * Carries framed messages over a pipe and raw pictures through shared memory. send() packs a frame
 * into a queue and returns; the thread started by a successful accept() takes frames out and
 * writes them, so nothing can be sent before that. Three flags steer a pipe: connected_ admits
 * sends, finishing_ lets the queue drain first, and closing_ stops everything and drops what is
 * left. A picture block needs init() before writeVideo(), which goes round the slots by sequence
 * number.
 */
#include "meetings/zoom/zipc.h"

#include "platform/runtime_folder.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace kvn::zipc {

// put and get copy integers in the machine's own byte order without swapping, so another byte
// order has to fail the build.
static_assert(std::endian::native == std::endian::little, "the frame and block layouts are little-endian");

namespace {

// More than this waiting unwritten means the plug-in is not keeping up
// (two of the largest frames): the pipe is closed rather than grown.
constexpr std::size_t kMaxQueuedBytes = std::size_t(2) * kMaxFrameLength + 4096;
constexpr std::size_t kNameLimit = 31;

// Copied by memcpy because the target is a plain byte buffer, which promises no alignment for T.
template <class T>
void put(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

template <class T>
T get(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The sequence field of a slot descriptor, shared with the other process:
// stored last with release order, so the slot is whole when it shows.
std::atomic_ref<std::uint64_t> sequenceAt(std::uint8_t* base, std::uint32_t slot)
{
    // The atomic needs 8-byte alignment: the fields lie at 24, 56 and 88, all multiples of 8, so
    // an aligned base is enough. Changing the descriptor's position or size must keep that.
    return std::atomic_ref<std::uint64_t>(
        *reinterpret_cast<std::uint64_t*>(base + kDescriptorAt + slot * kDescriptorBytes));
}

// With step 64, 100 becomes 128 and 128 stays 128; step must not be 0.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; }

}  // namespace

// ---- Pipe

Pipe::Pipe(std::unique_ptr<LocalPipe> stream) : stream_(std::move(stream)) {}

std::shared_ptr<Pipe> Pipe::create(const std::string& channel, std::string* error, int stallMs)
{
    const std::string path = localPipePath(channel);
    // No path means no private folder or no usable channel, reported as a refused access without
    // trying to listen. `error` is written unchecked, so it must not be null.
    if (path.empty()) {
        *error = "CreateNamedPipe failed (" + std::to_string(EACCES) + ")";
        return nullptr;
    }
    std::unique_ptr<LocalPipe> stream = listenLocalPipe(path, stallMs, error);
    if (!stream)
        return nullptr;
    return std::shared_ptr<Pipe>(new Pipe(std::move(stream)));
}

// Starts unconnected, as create() does: sends are refused until accept() succeeds.
std::shared_ptr<Pipe> Pipe::over(std::unique_ptr<LocalPipe> stream)
{
    return std::shared_ptr<Pipe>(new Pipe(std::move(stream)));
}

Pipe::~Pipe()
{
    // Closing comes first because it wakes the writer; joining a writer that sleeps on an empty
    // queue would not end. The join is needed since the thread uses this object's members.
    close();
    if (writer_.joinable())
        writer_.join();
}

void Pipe::allowPeer(long long pid) { stream_->allowPeer(pid); }

bool Pipe::accept(int timeoutMs)
{
    if (closing_.load())
        return false;
    if (!stream_->accept(timeoutMs))
        return false;
    connected_.store(true);
    startWriter();
    return true;
}

void Pipe::startWriter()
{
    // The lock pairs with finish(), which looks at writer_ under it to learn whether anyone will
    // drain the queue. A repeated accept() starts no second thread.
    std::lock_guard lock(queueMutex_);
    if (!writer_.joinable() && !closing_.load())
        writer_ = std::thread([this] { writerLoop(); });  // a finish before this is seen at once
}

bool Pipe::readAll(void* buffer, std::size_t size)
{
    if (closing_.load())
        return false;
    return size == 0 || stream_->readAll(buffer, size);
}

bool Pipe::writeAll(const void* buffer, std::size_t size)
{
    if (closing_.load())
        return false;
    return size == 0 || stream_->writeAll(buffer, size);
}

bool Pipe::readMessage(std::uint8_t& type, std::vector<std::uint8_t>& payload)
{
    if (closing_.load())
        return false;
    std::uint8_t header[5];
    bool ok = readAll(header, sizeof header);
    const std::uint32_t length = get<std::uint32_t>(header);
    // Checked before the payload is allocated, so a corrupt length cannot ask for more than the
    // limit.
    ok = ok && length >= 1 && length <= kMaxFrameLength;
    if (ok) {
        type = header[4];
        // The length counts the type byte, already read: 6 means 5 payload bytes, 1 means an empty
        // payload.
        payload.assign(length - 1, 0);
        ok = length < 2 || readAll(payload.data(), payload.size());
    }
    // The stream has no marker to find the next frame by, so a bad one ends the connection. type
    // and payload may already have been changed and mean nothing after false.
    if (!ok)
        connected_.store(false);
    return ok;
}

bool Pipe::send(std::uint8_t type, const void* head, std::size_t headSize, const void* body, std::size_t bodySize)
{
    if (!connected_.load() || closing_.load())
        return false;  // also once finished: connected_ is cleared then
    // With a head of 4 bytes and a body of 10 the length field says 15, while the frame takes 19
    // bytes, as the field does not count its own 4.
    const std::uint64_t total = std::uint64_t(headSize) + bodySize + 1;
    if (total > kMaxFrameLength)
        return false;
    // Built before the lock is taken, so copying a large picture does not hold up the writer or
    // other senders.
    std::vector<std::uint8_t> frame(5 + headSize + bodySize);
    put<std::uint32_t>(frame.data(), std::uint32_t(total));
    frame[4] = type;
    if (headSize > 0)
        std::memcpy(frame.data() + 5, head, headSize);
    if (bodySize > 0)
        std::memcpy(frame.data() + 5 + headSize, body, bodySize);
    {
        std::lock_guard lock(queueMutex_);
        // Tested under the lock that finish() sets it under, so no frame slips in behind the last
        // one.
        if (finishing_)
            return false;
        // The limit is 134221824 bytes, enough for two frames of the largest size, 67108868 bytes
        // each. Frames queued earlier stay for the writer.
        if (queuedBytes_ + frame.size() > kMaxQueuedBytes) {
            // The plug-in stopped reading long ago; the stall rule ends it.
            connected_.store(false);
            return false;
        }
        queuedBytes_ += frame.size();
        frames_.push_back(std::move(frame));
    }
    queued_.notify_one();
    return true;
}

void Pipe::close()
{
    closing_.store(true);
    connected_.store(false);
    stream_->close();
    // closing_ is not guarded by this mutex, so the lock is what keeps the wake-up from falling
    // between the writer's test of the flag and its sleep, where it would be lost.
    std::lock_guard lock(queueMutex_);
    queued_.notify_all();
}

void Pipe::finish()
{
    bool writing;
    {
        std::lock_guard lock(queueMutex_);
        finishing_ = true;
        writing = writer_.joinable();
    }
    queued_.notify_all();
    // Called after the lock is released, because close() takes the same mutex. With a writer
    // running, finish() returns at once and does not wait for the queue to drain.
    if (!writing)
        close();  // never connected: nothing to write
}

std::size_t Pipe::queuedBytes() const
{
    std::lock_guard lock(queueMutex_);
    return queuedBytes_;
}

// The writer thread: the queued frames, one whole frame at a time.
void Pipe::writerLoop()
{
    for (;;) {
        std::vector<std::uint8_t> frame;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return closing_.load() || finishing_ || !frames_.empty(); });
            // Tested before the queue, so close() drops waiting frames, whereas finish() has them
            // written first.
            if (closing_.load())
                break;
            if (frames_.empty()) {  // finishing, all written
                lock.unlock();
                connected_.store(false);
                stream_->finishWriting();
                break;
            }
            // Taken out under the lock but written after it, so senders can go on queueing during
            // a slow write.
            frame = std::move(frames_.front());
            frames_.pop_front();
        }
        bool written;
        {
            std::lock_guard lock(writeMutex);
            written = writeAll(frame.data(), frame.size());
        }
        // A frame counts as queued until it is written.
        if (written) {
            std::lock_guard lock(queueMutex_);
            queuedBytes_ -= frame.size();
        } else {
            // The write may have stopped inside a frame, so nothing that follows could be read
            // correctly; the remaining frames are dropped and the thread ends.
            connected_.store(false);
            std::lock_guard lock(queueMutex_);
            frames_.clear();
            queuedBytes_ = 0;
            break;
        }
    }
}

// ---- Shm

Shm::Shm(std::unique_ptr<SharedBlock> memory, std::string name, bool owner)
    : memory_(std::move(memory)), name_(std::move(name)), owner_(owner)
{
}

std::shared_ptr<Shm> Shm::create(const std::string& name, std::uint64_t size, std::string* error)
{
    const std::string path = shmPath(name);
    SharedBlockError failed;
    std::unique_ptr<SharedBlock> memory;
    if (path.empty())
        failed = {EACCES, false};
    else
        memory = createSharedBlock(path, size, &failed);
    if (!memory) {
        *error = failed.mapping ? std::string("MapViewOfFile failed")
                                : "CreateFileMapping failed (" + std::to_string(failed.code) + ")";
        return nullptr;
    }
    return std::shared_ptr<Shm>(new Shm(std::move(memory), name, true));
}

// The header is not written here; writeVideo() refuses until the memory holds one.
std::shared_ptr<Shm> Shm::over(std::unique_ptr<SharedBlock> memory, const std::string& name)
{
    return std::shared_ptr<Shm>(new Shm(std::move(memory), name, true));
}

void Shm::init()
{
    if (size() < kHeaderBytes)
        return;
    std::uint8_t* b = base();
    std::memset(b, 0, kHeaderBytes);
    // Rounded down to a multiple of 64, so the three slots fit: 1000 bytes leave 744, or 248 a
    // slot, which becomes 192.
    const std::uint64_t slotSize = (size() - kHeaderBytes) / kSlots / kSlotAlign * kSlotAlign;
    put<std::uint32_t>(b + 4, kVersion);
    put<std::uint32_t>(b + 8, kSlots);
    put<std::uint64_t>(b + 16, slotSize);
    for (std::uint32_t i = 0; i < kSlots; ++i)
        put<std::uint64_t>(b + kDescriptorAt + i * kDescriptorBytes + 24, kHeaderBytes + i * slotSize);
    // A reader that loads the magic with acquire order and finds it set also sees the fields
    // stored above.
    std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(b)).store(kMagic, std::memory_order_release);
}

bool Shm::writeVideo(const Picture& p, std::uint64_t sequence, std::uint32_t& slot)
{
    if (size() < kHeaderBytes || p.width <= 0 || p.height <= 0 || sequence == 0)
        return false;
    std::uint8_t* b = base();
    if (get<std::uint32_t>(b) != kMagic || get<std::uint64_t>(b + 16) < i420Size(p.width, p.height))
        return false;
    // Sequence 7 goes to slot 1, and that slot is not used again until 10, which leaves a reader
    // two more pictures' time.
    const std::uint32_t s = std::uint32_t(sequence % kSlots);
    std::uint8_t* descriptor = b + kDescriptorAt + s * kDescriptorBytes;
    const std::uint64_t offset = get<std::uint64_t>(descriptor + 24);
    // The offset is read back from memory another process maps as well, so it is checked against
    // the block's real size before anything is written.
    if (offset < kHeaderBytes || offset + i420Size(p.width, p.height) > size())
        return false;
    slot = s;
    sequenceAt(b, s).store(0, std::memory_order_release);
    put<std::int32_t>(descriptor + 8, p.width);
    put<std::int32_t>(descriptor + 12, p.height);
    put<std::uint64_t>(descriptor + 16, std::uint64_t(p.timestampUs));
    std::uint8_t* out = b + offset;
    const std::int32_t chromaWidth = (p.width + 1) / 2;
    const std::int32_t chromaHeight = (p.height + 1) / 2;
    const std::int32_t widths[3] = {p.width, chromaWidth, chromaWidth};
    const std::int32_t heights[3] = {p.height, chromaHeight, chromaHeight};
    for (int plane = 0; plane < 3; ++plane)
        for (std::int32_t row = 0; row < heights[plane]; ++row) {
            // Copies just the visible bytes of each row, so stride padding is left out and the
            // planes follow one another without gaps. The row offset is computed in 64 bits.
            std::memcpy(out, p.planes[plane] + std::int64_t(row) * p.strides[plane], std::size_t(widths[plane]));
            out += widths[plane];
        }
    sequenceAt(b, s).store(sequence, std::memory_order_release);
    return true;
}

// ---- Sizes and names

std::uint64_t i420Size(std::int64_t width, std::int64_t height)
{
    // Odd sizes round the chroma planes up: 5 × 3 gives 15 + 4 · 3 = 27, the same as two planes of
    // 3 × 2 after the luma.
    return std::uint64_t(width * height + ((height + 1) / 2 * 2) * ((width + 1) / 2));
}

std::uint64_t shmSizeFor(std::int64_t width, std::int64_t height)
{
    // For 5 × 3 each slot is 64 bytes and the block 3 · 64 + 256 = 448, from which init() works
    // out 64 again.
    return kSlots * roundUp(i420Size(width, height), kSlotAlign) + kHeaderBytes;
}

std::string shmName(const std::string& base, std::uint32_t stream, std::uint32_t serial)
{
    std::string name = "/" + base + "-" + std::to_string(stream) + "-" + std::to_string(serial);
    // The cut falls on the end, where stream and serial stand, so names stay distinct only with a
    // base short enough to leave room for both.
    if (name.size() > kNameLimit)
        name.resize(kNameLimit);
    return name;
}

std::string shmPath(const std::string& name)
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty() || name.empty())
        return {};
    // "/kz-2-7" becomes "kz-2-7"; a slash further in becomes "_", so "a/b" gives "a_b".
    std::string file = name.front() == '/' ? name.substr(1) : name;
    // A block name never leaves the folder.
    std::replace(file.begin(), file.end(), '/', '_');
    return QFile::encodeName(folder).toStdString() + "/" + file;
}

}  // namespace kvn::zipc
