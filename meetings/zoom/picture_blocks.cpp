/*
 * Hands pictures between the program and the plug-in through shared memory. A new block is entered
 * by name until the plug-in reports it mapped, and a participant's block also by stream, where the
 * reader looks it up. The copy uses neither table: it works on a block the caller holds, checks
 * what the slot describes, and accepts the pixels only if the slot's sequence is the same before
 * and after.
 */
#include "meetings/zoom/picture_blocks.h"

#include "meetings/zoom/zipc.h"
#include "sources/source.h"
#include "sources/copy_rows.h"
#include "sources/frame_conv.h"

#include <atomic>
#include <cstring>

namespace kvn::zoom {

namespace {

// Copies the bytes instead of casting the pointer, so the address needs no alignment; T must be
// trivially copyable.
template <class T>
T readAt(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The slot's sequence, written last by the plug-in (release).
std::uint64_t sequenceOf(std::uint8_t* descriptor)
{
    // Acquire pairs with the plug-in's release: once the number is seen, the fields and pixels
    // written before it are visible too. The descriptor must be aligned as atomic_ref requires.
    return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(descriptor))
        .load(std::memory_order_acquire);
}

}  // namespace

PictureBlocks::PictureBlocks(std::string base) : ipcBase_(std::move(base)) {}

std::shared_ptr<zipc::Shm> PictureBlocks::make(std::uint32_t stream, std::uint64_t bytes, std::string* error)
{
    // Counted before the creation, so a failed one uses up its number too. The counter is outside
    // the mutex, hence the single making thread.
    ++blockSerial_;
    const std::string name = zipc::shmName(ipcBase_, stream, std::uint32_t(blockSerial_));
    std::shared_ptr<zipc::Shm> block = zipc::Shm::create(name, bytes, error);
    if (!block)
        return nullptr;
    block->init();
    std::lock_guard lock(streamsMutex_);
    // A replaced block leaves this table but lives on in pendingBlocks_ until it is mapped. Stream
    // 0 is entered there alone.
    if (stream != 0)
        videoBlocks_[stream] = block;
    pendingBlocks_[name] = block;
    return block;
}

void PictureBlocks::mapped(const std::string& name)
{
    std::shared_ptr<zipc::Shm> block;
    {
        std::lock_guard lock(streamsMutex_);
        const auto found = pendingBlocks_.find(name);
        // An unknown name, or a second report of the same one, changes nothing.
        if (found == pendingBlocks_.end())
            return;
        block = std::move(found->second);
        pendingBlocks_.erase(found);
    }
    block->unlinkName();
}

std::shared_ptr<zipc::Shm> PictureBlocks::videoBlock(std::uint32_t stream) const
{
    std::lock_guard lock(streamsMutex_);
    const auto found = videoBlocks_.find(stream);
    return found == videoBlocks_.end() ? nullptr : found->second;
}

void PictureBlocks::drop(std::uint32_t stream)
{
    std::shared_ptr<zipc::Shm> gone;  // released outside the lock
    // Declared after `gone` and so destroyed before it: the mutex is free again when the block's
    // last reference may go.
    std::lock_guard lock(streamsMutex_);
    if (const auto found = videoBlocks_.find(stream); found != videoBlocks_.end()) {
        gone = std::move(found->second);
        videoBlocks_.erase(found);
    }
}

void PictureBlocks::clear()
{
    std::map<std::uint32_t, std::shared_ptr<zipc::Shm>> video;
    std::map<std::string, std::shared_ptr<zipc::Shm>> pending;
    std::lock_guard lock(streamsMutex_);
    video.swap(videoBlocks_);
    pending.swap(pendingBlocks_);
}

std::size_t PictureBlocks::pending() const
{
    std::lock_guard lock(streamsMutex_);
    return pendingBlocks_.size();
}

// Every value read from the block is the plug-in's and is checked in 64
// bits before it is used: the offset within the block, each side at most
// kLargestSide, and the picture within the block after its offset, so no
// sum can wrap into a read outside the block.
std::shared_ptr<VideoFrame> copySlotPicture(zipc::Shm& block, std::uint32_t slot, std::uint64_t sequence)
{
    const std::uint64_t size = block.size();
    if (size < zipc::kHeaderBytes || slot >= zipc::kSlots || sequence == 0)
        return nullptr;
    std::uint8_t* base = block.base();
    if (readAt<std::uint32_t>(base) != zipc::kMagic)
        return nullptr;
    std::uint8_t* descriptor = base + zipc::kDescriptorAt + slot * zipc::kDescriptorBytes;
    if (sequenceOf(descriptor) != sequence)
        return nullptr;
    const std::int64_t width = readAt<std::int32_t>(descriptor + 8);
    const std::int64_t height = readAt<std::int32_t>(descriptor + 12);
    const std::uint64_t offset = readAt<std::uint64_t>(descriptor + 24);
    // The offset is compared first because size - offset would wrap for a larger one.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || offset > size ||
        zipc::i420Size(width, height) > size - offset)
        return nullptr;
    auto frame = VideoFrame::allocate(I420, int(width), int(height));
    if (!frame || !frame->planes[0])
        return nullptr;
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    // Odd sides round up: 1919 x 1079 has chroma planes of 960 x 540, and i420Size must count them
    // likewise for the check to cover the copy.
    const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    const std::uint8_t* y = base + offset;
    const std::uint8_t* u = y + w * h;
    const std::uint8_t* v = u + cw * ch;
    copyRows(frame->planes[0], std::size_t(frame->strides[0]), y, w, w, h);
    copyRows(frame->planes[1], std::size_t(frame->strides[1]), u, cw, cw, ch);
    copyRows(frame->planes[2], std::size_t(frame->strides[2]), v, cw, cw, ch);
    frame->fullRange = false;
    frame->colourSpace = untaggedColourSpace(int(height));
    frame->ptsUs = Source::steadyUs();
    std::atomic_thread_fence(std::memory_order_acquire);  // the copy is done before the second look
    if (sequenceOf(descriptor) != sequence)
        return nullptr;  // the plug-in reused the slot meanwhile
    return frame;
}

}  // namespace kvn::zoom
