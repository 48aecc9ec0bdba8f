// A picture the Zoom plug-in announces, from any bytes: the notice (its
// first 16 bytes) and the block it points into (the rest: the header and
// slots the plug-in writes), copied as the reader thread copies it. Nothing
// may crash or read outside the block; a picture copied is I420 of the
// slot's size within the largest side.
#include "meetings/zoom/picture_blocks.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "platform/shared_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::zoom;
    const std::optional<PictureNotice> notice = readPictureNotice(std::vector<std::uint8_t>(data, data + size));
    if (!notice)
        return 0;
    // The block exactly as large as what follows the notice, so that any
    // read past its end is the sanitizer's to see.
    std::unique_ptr<kvn::SharedBlock> memory = kvn::makeFakeSharedBlock(size - 16);
    if (size > 16)
        std::memcpy(memory->data(), data + 16, size - 16);
    const std::shared_ptr<kvn::zipc::Shm> block = kvn::zipc::Shm::over(std::move(memory), "/kz-fuzz");
    const std::shared_ptr<kvn::VideoFrame> frame = copySlotPicture(*block, notice->slot, notice->sequence);
    if (frame && (frame->width <= 0 || frame->height <= 0 || frame->width > kLargestSide || frame->height > kLargestSide))
        std::abort();
    return 0;
}
