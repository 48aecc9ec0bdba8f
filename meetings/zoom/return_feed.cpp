/*
 * Turns each due NV12 read-back into an I420 picture in shared memory and has a separate thread
 * announce it. onFrame copies what set() left under the mutex, works on its own references without
 * it, then hands slot and sequence to note(), which fills a one-place mailbox. returnNotesLoop
 * empties that mailbox and does the pipe write, so a slow pipe delays notices and not rendering.
 * stop() clears the feed's references as well as a notice still waiting.
 */
#include "meetings/zoom/return_feed.h"

#include "meetings/zoom/zipc.h"
#include "sources/source.h"
#include "platform/thread_qos.h"

#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvn::zoom {

namespace {

constexpr double kMostPerSecond = 30.0;
const std::string kCaptureName = "zoom:return";

// One row of interleaved U, V pairs into the two planes, 16 pairs at a time.
void splitPairs(const std::uint8_t* in, std::uint8_t* u, std::uint8_t* v, int pairs)
{
    int j = 0;
#if defined(__SSE2__)
    // Loaded as little-endian 16-bit words, each pair has U in the low byte and V in the high one:
    // bytes 40 C0 form 0xC040, the mask leaves 0x40 and the shift 0xC0. Both results are at most
    // 255, so the saturating pack changes no value.
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; j + 16 <= pairs; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * j + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + j),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + j),
                         _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    }
#endif
    // Finishes what the vector loop left, or does the whole row without SSE2: of 37 pairs, 32 are
    // done above and 5 here.
    for (; j < pairs; ++j) {
        u[j] = in[2 * j];
        v[j] = in[2 * j + 1];
    }
}

}  // namespace

void returnNotesLoop(std::shared_ptr<ReturnNotes> notes)
{
    setThreadQos(ThreadWorker);
    for (;;) {
        std::array<std::uint8_t, 16> note;
        std::shared_ptr<zipc::Pipe> pipe;
        {
            std::unique_lock lock(notes->mutex);
            // The predicate is tested before sleeping, so a notice posted while this thread was
            // sending is found without another wake-up.
            notes->wake.wait(lock, [&] { return notes->pending; });
            notes->pending = false;
            note = notes->note;
            // Moving the pipe out leaves no reference in the mailbox, so an idle note thread does
            // not keep an old pipe alive.
            pipe = std::move(notes->pipe);
        }
        if (pipe)
            pipe->send(zipc::kPictureFrame, note.data(), note.size());
    }
}

ReturnFeed::ReturnFeed(meeting::ReturnPorts ports) : ports_(std::move(ports)) {}

void ReturnFeed::set(bool active, const ViewKind& view, int width, int height, std::shared_ptr<zipc::Shm> shm,
                     std::shared_ptr<zipc::Pipe> pipe)
{
    std::lock_guard lock(mutex_);
    active_ = active;
    view_ = view;
    width_ = width;
    height_ = height;
    shm_ = std::move(shm);
    pipe_ = std::move(pipe);
}

void ReturnFeed::stop()
{
    // Locals are destroyed in reverse order, so these, declared before the lock, drop their
    // references after it is released.
    std::shared_ptr<zipc::Shm> shm;  // let go outside the locks
    std::shared_ptr<zipc::Pipe> pipe, notePipe;
    std::lock_guard lock(mutex_);
    active_ = false;
    shm.swap(shm_);
    pipe.swap(pipe_);
    // A note not sent yet would announce a picture of the stopped feed.
    if (notes_) {
        std::lock_guard notesLock(notes_->mutex);
        notes_->pending = false;
        notePipe.swap(notes_->pipe);
    }
}

void ReturnFeed::resetCredit()
{
    std::lock_guard lock(mutex_);
    credit_.reset();
}

std::int64_t ReturnFeed::sequence() const
{
    std::lock_guard lock(mutex_);
    return sequence_;
}

// One pass over the read-back: luma rows to their place, the interleaved
// chroma pairs to the two chroma planes; black around a capture that does
// not fill the picture. No allocation once the buffers have their size.
// The mutex is held only to read and pace, never while a picture is
// captured, converted or written, so the GUI thread never waits for that.
void ReturnFeed::onFrame(double fps)
{
    ViewKind view;
    int W = 0, H = 0;
    std::shared_ptr<zipc::Shm> shm;
    std::shared_ptr<zipc::Pipe> pipe;
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        if (!active_ || !shm_ || !ports_.pollCapture)
            return;
        credit_.earn(kMostPerSecond, fps);
        due = credit_.due();
        view = view_;
        W = width_;
        H = height_;
        shm = shm_;
        pipe = pipe_;
    }
    // poll() stands left of !due, so it runs on every active frame, also when pacing lets no
    // picture out.
    if (!capture_.poll(ports_, kCaptureName, view, W, H, meeting::ReturnFit::Shape, nv12_) || !due)
        return;
    const int cw = capture_.width();
    const int ch = capture_.height();
    const bool whole = capture_.whole(nv12_);
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(mutex_);
        // A due read-back that is not whole still spends credit but takes no sequence number; the
        // first whole one gets 1.
        credit_.spend();
        if (whole)
            sequence = std::uint64_t(++sequence_);
    }
    if (!whole)
        return;
    const std::size_t lumaBytes = std::size_t(W) * std::size_t(H);
    const std::size_t chromaBytes = std::size_t(W / 2) * std::size_t(H / 2);
    picture_.resize(lumaBytes + 2 * chromaBytes);
    std::uint8_t* y = picture_.data();
    std::uint8_t* u = y + lumaBytes;
    std::uint8_t* v = u + chromaBytes;
    // Halving and doubling makes the offsets even, so luma and half-size chroma line up: W 1280
    // and cw 958 give 161, then 160, and chroma starts at column 80.
    const int x0 = (W - cw) / 2 / 2 * 2;
    const int y0 = (H - ch) / 2 / 2 * 2;
    if (cw < W || ch < H) {
        // Luma 16 with chroma 128 is black in limited-range video. The V plane directly follows U,
        // so one fill covers both.
        std::memset(y, 16, lumaBytes);
        std::memset(u, 128, 2 * chromaBytes);
    }
    const std::uint8_t* luma = nv12_.data();
    for (int row = 0; row < ch; ++row)
        std::memcpy(y + std::size_t(y0 + row) * std::size_t(W) + std::size_t(x0),
                    luma + std::size_t(row) * std::size_t(cw), std::size_t(cw));
    // The read-back is tightly packed: chroma follows cw * ch luma bytes, and a row of cw / 2
    // pairs is again cw bytes long.
    const std::uint8_t* pairs = luma + std::size_t(cw) * std::size_t(ch);
    const int chromaWidth = W / 2;
    for (int row = 0; row < ch / 2; ++row)
        splitPairs(pairs + std::size_t(row) * std::size_t(cw),
                   u + std::size_t(y0 / 2 + row) * std::size_t(chromaWidth) + std::size_t(x0 / 2),
                   v + std::size_t(y0 / 2 + row) * std::size_t(chromaWidth) + std::size_t(x0 / 2), cw / 2);
    const zipc::Picture picture{W, H, {y, u, v}, {W, chromaWidth, chromaWidth}, Source::steadyUs()};
    std::uint32_t slot = 0;
    // Without a pipe the picture is still written to the block; only the notice is left out.
    if (!shm->writeVideo(picture, sequence, slot) || !pipe)
        return;
    note(slot, sequence, std::move(pipe));
}

void ReturnFeed::note(std::uint32_t slot, std::uint64_t sequence, std::shared_ptr<zipc::Pipe> pipe)
{
    if (!notes_) {
        // The thread gets its own shared reference, so the mailbox outlives the feed; it is
        // detached because its loop never returns to be joined.
        notes_ = std::make_shared<ReturnNotes>();
        std::thread(returnNotesLoop, notes_).detach();
    }
    {
        std::lock_guard lock(notes_->mutex);
        const std::uint32_t stream = 0;
        // Layout of the 16 bytes: stream at 0, slot at 4, sequence at 8, in the machine's own byte
        // order.
        std::memcpy(notes_->note.data(), &stream, 4);
        std::memcpy(notes_->note.data() + 4, &slot, 4);
        std::memcpy(notes_->note.data() + 8, &sequence, 8);
        notes_->pipe = std::move(pipe);
        notes_->pending = true;
    }
    notes_->wake.notify_one();
}

const std::vector<std::string>& resolutionChoices()
{
    static const std::vector<std::string> choices{"90P", "180P", "360P", "720P", "1080P"};
    return choices;
}

}  // namespace kvn::zoom
