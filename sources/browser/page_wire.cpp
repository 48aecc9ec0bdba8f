/*
 * Packs packets into a fixed head plus text and unpacks them with every length checked, and passes
 * pictures through a shared block of three slots. A long text goes as one more descriptor behind
 * the caller's own, which is why the reader takes the last one. For pictures, the writer zeroes a
 * slot's sequence number, draws, then stores the new number; the reader looks for the highest
 * number, copies that slot and checks the number again. Both sides work out slot positions from
 * the width and height they are given, so these must agree.
 */
#include "sources/browser/page_wire.h"

#include "platform/packet_channel.h"
#include "platform/shared_block.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unistd.h>

namespace kvn::pagewire {

namespace {

// Copied byte for byte between the processes, so the order and widths of the fields are the
// format: 8 bytes up to v, 48 of v, 16 for x and y, 8 for the last two, 80 in all with no padding.
struct Head {
    std::uint16_t kind;
    std::uint16_t flags;
    std::uint32_t id;
    std::int64_t v[kValues];
    double x;
    double y;
    std::uint32_t textBytes;
    std::uint32_t page;
};
static_assert(sizeof(Head) == 80);

constexpr std::uint16_t kTextInBlock = 1;
// The kinds form two runs with a gap between them, and read refuses numbers outside both. A kind
// added at the end of a run must become its bound here.
constexpr std::uint16_t kFirstKind = std::uint16_t(Kind::Load);
constexpr std::uint16_t kLastToHost = std::uint16_t(Kind::ProxyLogin);
constexpr std::uint16_t kFirstToProgram = std::uint16_t(Kind::Ready);
constexpr std::uint16_t kLastKind = std::uint16_t(Kind::FirstPicture);

// The picture block: a header, then one sequence number a slot, then the slots.
constexpr std::uint32_t kMagic = 0x5056564B;  // "KVVP"
constexpr std::uint32_t kSlots = 3;
constexpr std::uint64_t kSequencesAt = 64;
constexpr std::uint64_t kSlotsAt = 256;

// Rounded up to 64 bytes so that each slot starts on such a boundary: 5 by 5 pixels are 100 bytes
// and take 128.
std::uint64_t slotBytes(int width, int height)
{
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;
    return (bytes + 63) / 64 * 64;
}

// The numbers lie at bytes 64, 72 and 80, ahead of the pixels at 256, and each is aligned to 8 as
// atomic_ref needs.
std::atomic_ref<std::uint64_t> sequenceOf(std::uint8_t* base, std::uint32_t slot)
{
    return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(base + kSequencesAt + 8 * slot));
}

// The upper bound keeps the sums small: the largest slot is 16384 * 16384 * 4 bytes, 1 GiB, so
// three of them fit easily in 64 bits.
bool sizeFits(int width, int height) { return width > 0 && height > 0 && width <= 16384 && height <= 16384; }

// Whether every pixel of a row of premultiplied ARGB32 (B, G, R, A in
// memory) has alpha 255: eight bytes, two pixels, at a time.
bool opaqueRow(const std::uint8_t* pixels, int width)
{
    constexpr std::uint64_t kAlphas = 0xFF000000FF000000ull;
    std::uint64_t all = kAlphas;
    int x = 0;
    for (; x + 2 <= width; x += 2) {
        std::uint64_t two;
        std::memcpy(&two, pixels + std::size_t(x) * 4, sizeof two);
        all &= two;
    }
    // With an odd width one pixel is left over: at width 5 the loop takes pixels 0 to 3, and pixel
    // 4 is judged here by its alpha at byte 19.
    if (x < width && pixels[std::size_t(x) * 4 + 3] != 0xFF)
        return false;
    return (all & kAlphas) == kAlphas;
}

// Whether every byte of a row is 0: premultiplied, a clear pixel is.
bool clearRow(const std::uint8_t* pixels, int width)
{
    const std::size_t bytes = std::size_t(width) * 4;
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, pixels + i, sizeof eight);
        any |= eight;
    }
    for (; i < bytes; ++i)
        any |= pixels[i];
    return any == 0;
}

void closeAll(std::vector<int>& descriptors)
{
    for (const int fd : descriptors)
        ::close(fd);
    descriptors.clear();
}

}  // namespace

// Leaves the caller's descriptors open. The text's block lives to the end of the function, so its
// descriptor is still valid while the channel sends it.
bool send(PacketChannel& channel, const Packet& packet, const std::vector<int>& descriptors)
{
    if (packet.text.size() > kMaxText)
        return false;
    Head head{};
    head.kind = std::uint16_t(packet.kind);
    head.id = packet.id;
    head.page = packet.page;
    std::memcpy(head.v, packet.v, sizeof head.v);
    head.x = packet.x;
    head.y = packet.y;
    head.textBytes = std::uint32_t(packet.text.size());
    std::vector<std::uint8_t> bytes(sizeof head);
    std::vector<int> handed = descriptors;
    std::unique_ptr<SharedBlock> textBlock;
    if (sizeof head + std::size_t(packet.text.size()) <= PacketChannel::kMaxPacket) {
        bytes.insert(bytes.end(), packet.text.begin(), packet.text.end());
    } else {
        SharedBlockError error;
        textBlock = createSealedSharedBlock(std::uint64_t(packet.text.size()), &error);
        if (!textBlock)
            return false;
        std::memcpy(textBlock->data(), packet.text.constData(), std::size_t(packet.text.size()));
        head.flags |= kTextInBlock;
        handed.push_back(textBlock->descriptor());
    }
    // The head goes in last, because the choice of where the text travels may have set a flag in
    // it.
    std::memcpy(bytes.data(), &head, sizeof head);
    return channel.send(bytes.data(), bytes.size(), handed);
}

// On success the descriptors still in the list are the caller's to close; on failure the list
// comes back empty.
std::optional<Packet> read(const std::vector<std::uint8_t>& bytes, std::vector<int>& descriptors, qsizetype mostText)
{
    Head head;
    if (bytes.size() < sizeof head) {
        closeAll(descriptors);
        return std::nullopt;
    }
    std::memcpy(&head, bytes.data(), sizeof head);
    const bool known = (head.kind >= kFirstKind && head.kind <= kLastToHost) ||
                       (head.kind >= kFirstToProgram && head.kind <= kLastKind);
    const bool inBlock = head.flags & kTextInBlock;
    const std::size_t inline_ = bytes.size() - sizeof head;
    // A text in a block needs a descriptor and no bytes after the head; an inline one must fill
    // the rest of the packet exactly. The limit is checked before anything is allocated or mapped
    // for the text.
    if (!known || (head.flags & ~kTextInBlock) || head.textBytes > std::uint64_t(std::min(mostText, kMaxText)) ||
        (inBlock ? inline_ != 0 || descriptors.empty() : inline_ != head.textBytes)) {
        closeAll(descriptors);
        return std::nullopt;
    }
    Packet packet;
    packet.kind = Kind(head.kind);
    packet.id = head.id;
    packet.page = head.page;
    std::memcpy(packet.v, head.v, sizeof packet.v);
    packet.x = head.x;
    packet.y = head.y;
    if (!inBlock) {
        packet.text = QByteArray(reinterpret_cast<const char*>(bytes.data()) + sizeof head, qsizetype(inline_));
        return packet;
    }
    const int fd = descriptors.back();
    // Taken off the list before mapping, so neither closeAll below nor the caller closes the
    // text's descriptor as one of the others.
    descriptors.pop_back();
    const std::unique_ptr<SharedBlock> block = mapSealedSharedBlock(fd);
    // The size must match exactly, or the copy below could read past the mapping.
    if (!block || block->size() != head.textBytes) {
        closeAll(descriptors);
        return std::nullopt;
    }
    packet.text = QByteArray(reinterpret_cast<const char*>(block->data()), qsizetype(head.textBytes));
    return packet;
}

// For 1280 by 720 a slot is 3686400 bytes, so the block takes 256 + 3 * 3686400 = 11059456. A size
// out of range gives 0, which is why callers test sizeFits as well as the block's size.
std::uint64_t blockBytes(int width, int height)
{
    return sizeFits(width, height) ? kSlotsAt + kSlots * slotBytes(width, height) : 0;
}

// Sequence 0 marks a slot with nothing to show, so pictures count from 1. The image returned
// borrows the block's memory and must not outlive it; drawing into a copy of it would detach and
// leave the block unchanged.
QImage openPicture(SharedBlock& block, int width, int height, std::uint64_t sequence)
{
    if (sequence == 0 || !sizeFits(width, height) || block.size() < blockBytes(width, height))
        return {};
    std::uint8_t* base = block.data();
    std::memcpy(base, &kMagic, sizeof kMagic);
    // Pictures take the slots in turn, so picture 7 goes to slot 1, where 4 was, and 5 and 6 stay
    // readable meanwhile.
    const std::uint32_t slot = std::uint32_t(sequence % kSlots);
    sequenceOf(base, slot).store(0, std::memory_order_release);
    return QImage(base + kSlotsAt + slot * slotBytes(width, height), width, height, qsizetype(width) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

void closePicture(SharedBlock& block, std::uint64_t sequence)
{
    // The release store makes the finished pixels visible to a reader that loads this number with
    // acquire. It checks nothing: call it with the sequence that openPicture accepted.
    sequenceOf(block.data(), std::uint32_t(sequence % kSlots)).store(sequence, std::memory_order_release);
}

bool writePicture(SharedBlock& block, int width, int height, const QImage& picture, std::uint64_t sequence)
{
    if (picture.width() != width || picture.height() != height)
        return false;
    QImage slot = openPicture(block, width, height, sequence);
    if (slot.isNull())
        return false;
    const QImage pixels = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::size_t row = std::size_t(width) * 4;
    // Row by row, since the source picture's lines may be padded while a slot's are not.
    for (int y = 0; y < height; ++y)
        std::memcpy(slot.scanLine(y), pixels.constScanLine(y), row);
    closePicture(block, sequence);
    return true;
}

// With 6, 4 and 5 in the slots and `after` 4, this gives 6; while slot 0 is being redrawn and
// reads 0, it gives 5.
std::uint64_t newestPicture(const SharedBlock& block, int width, int height, std::uint64_t after)
{
    if (!sizeFits(width, height) || block.size() < blockBytes(width, height))
        return 0;
    auto* base = const_cast<SharedBlock&>(block).data();
    std::uint64_t newest = 0;
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        const std::uint64_t sequence = sequenceOf(base, slot).load(std::memory_order_acquire);
        if (sequence > after && sequence > newest)
            newest = sequence;
    }
    return newest;
}

bool copyPicture(const SharedBlock& block, int width, int height, std::uint64_t sequence, std::uint8_t* out,
                 std::size_t stride, bool* opaque, bool* clear)
{
    if (sequence == 0 || !sizeFits(width, height) || block.size() < blockBytes(width, height))
        return false;
    auto* base = const_cast<SharedBlock&>(block).data();
    const std::uint32_t slot = std::uint32_t(sequence % kSlots);
    // The slot may by now belong to a later picture: 4 and 7 share one.
    if (sequenceOf(base, slot).load(std::memory_order_acquire) != sequence)
        return false;
    const std::uint8_t* in = base + kSlotsAt + slot * slotBytes(width, height);
    const std::size_t row = std::size_t(width) * 4;
    // The copy's own alphas are judged (the block may change meanwhile),
    // each row while it is at hand.
    bool allOpaque = true;
    bool allClear = true;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* copied = out + std::size_t(y) * stride;
        std::memcpy(copied, in + std::size_t(y) * row, row);
        // Once a row has settled the answer, later rows are no longer examined.
        if (opaque && allOpaque)
            allOpaque = opaqueRow(copied, width);
        if (clear && allClear)
            allClear = clearRow(copied, width);
    }
    if (opaque)
        *opaque = allOpaque;
    if (clear)
        *clear = allClear;
    // Keeps the pixel reads above ahead of the second look at the number. When that differs, `out`
    // may hold parts of two pictures and must be dropped.
    std::atomic_thread_fence(std::memory_order_acquire);
    // Written over while it was copied: the next one is whole.
    return sequenceOf(base, slot).load(std::memory_order_relaxed) == sequence;
}

// `after` moves on only after a whole copy, so a failed one is tried again at the next call.
std::optional<QImage> readPicture(const SharedBlock& block, int width, int height, std::uint64_t& after)
{
    const std::uint64_t sequence = newestPicture(block, width, height, after);
    if (sequence == 0)
        return std::nullopt;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!copyPicture(block, width, height, sequence, picture.bits(), std::size_t(picture.bytesPerLine())))
        return std::nullopt;
    after = sequence;
    return picture;
}

}  // namespace kvn::pagewire
