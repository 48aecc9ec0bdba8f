// What a page host sends the program, from any bytes: a packet as the
// program's reading thread reads it (no descriptor came with it), and a
// picture block the host wrote, read at the page's size (the block's
// length and the page's two sides taken from the input's first bytes).
// Nothing may crash or read outside the block; a picture read is of the
// size asked for, and each sequence is read once.
#include "platform/shared_block.h"
#include "sources/browser/page_wire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn;
    std::vector<int> none;
    const std::optional<pagewire::Packet> packet = pagewire::read(std::vector<std::uint8_t>(data, data + size), none);
    if (packet && packet->text.size() > pagewire::kMaxText)
        std::abort();
    if (size < 4)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    // As large as the rest of the input, or as the page needs: any read past
    // the block's end is the sanitizer's to see.
    const std::size_t bytes = std::max<std::size_t>(size - 2, data[2] & 1 ? pagewire::blockBytes(width, height) : 0);
    std::unique_ptr<SharedBlock> block = makeFakeSharedBlock(bytes);
    std::memcpy(block->data(), data + 2, size - 2);
    std::uint64_t after = 0;
    const std::optional<QImage> picture = pagewire::readPicture(*block, width, height, after);
    if (picture && (picture->width() != width || picture->height() != height))
        std::abort();
    if (picture && pagewire::readPicture(*block, width, height, after))
        std::abort();  // the same sequence twice
    return 0;
}
