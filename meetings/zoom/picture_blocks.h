#pragma once
// The picture blocks of the participant streams: the newest block of each
// stream, and the blocks announced to the plug-in that it has not mapped
// yet (kept so that a block dropped at once still exists when the plug-in
// opens it). And the copy of one noticed picture out of its block.
//
// Threads: the GUI thread makes and drops blocks; the reader thread looks
// blocks up and hears "mapped". The mutex guards only the tables, never a
// copy: a reader holds its own reference to the block while it copies.
#include "sources/video_frame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kvn::zipc {
class Shm;
}

namespace kvn::zoom {

class PictureBlocks {
public:
    // Blocks are named "/<base>-<stream>-<serial>".
    explicit PictureBlocks(std::string base);

    const std::string& ipcBase() const { return ipcBase_; }
    int blockSerial() const { return blockSerial_; }

    // GUI thread: a new block of `bytes` for `stream` (0: the return
    // picture), its header written; the newest of a participant stream
    // replaces the one before. Null with the block's error text.
    std::shared_ptr<zipc::Shm> make(std::uint32_t stream, std::uint64_t bytes, std::string* error);
    // Reader thread: the plug-in opened the block; its name goes.
    void mapped(const std::string& name);
    // Any thread: the stream's newest block, or null.
    std::shared_ptr<zipc::Shm> videoBlock(std::uint32_t stream) const;
    // GUI thread: the stream ended.
    void drop(std::uint32_t stream);
    // GUI thread: every block let go (the plug-in stopped).
    void clear();
    // Blocks the plug-in has not mapped yet.
    std::size_t pending() const;

private:
    const std::string ipcBase_;
    int blockSerial_ = 0;  // blocks made so far
    mutable std::mutex streamsMutex_;
    std::map<std::uint32_t, std::shared_ptr<zipc::Shm>> videoBlocks_;   // by stream, under streamsMutex_
    std::map<std::string, std::shared_ptr<zipc::Shm>> pendingBlocks_;   // by name, under streamsMutex_
};

// The largest picture side a slot may describe.
inline constexpr std::int64_t kLargestSide = 8192;

// Reader thread: the picture in `slot` of `block` as `sequence`, copied
// into a frame of its own (I420, limited range, BT.601 below 720 rows,
// else BT.709, stamped with the receiver's clock). Null when the slot does
// not hold that sequence, its geometry does not fit the block, or the
// plug-in rewrote the slot while it was copied.
std::shared_ptr<VideoFrame> copySlotPicture(zipc::Shm& block, std::uint32_t slot, std::uint64_t sequence);

}  // namespace kvn::zoom
