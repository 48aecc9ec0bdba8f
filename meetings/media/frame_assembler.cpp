#include "meetings/media/frame_assembler.h"

#include <algorithm>

namespace kvn::telemost {
namespace {

constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
constexpr int kIdrSlice = 5;
constexpr int kStapA = 24;
constexpr int kFuA = 28;
constexpr size_t kLargestKeptUnit = size_t(2) << 20;

// Whether a VP9 frame's uncompressed header (its first byte) says key
// frame: frame marker 2, the profile, then show_existing_frame and
// frame_type, which is 0 for a key frame.
bool vp9HeaderSaysKey(const uint8_t* data, size_t length)
{
    if (length == 0 || (data[0] >> 6) != 2)
        return false;
    const int profile = (data[0] >> 5 & 1) | (data[0] >> 3 & 2);
    const int showExistingBit = profile == 3 ? 2 : 3;  // profile 3 has a reserved bit first
    const bool showExisting = data[0] >> showExistingBit & 1;
    const bool interFrame = data[0] >> (showExistingBit - 1) & 1;
    return !showExisting && !interFrame;
}

}  // namespace

VideoCodec videoCodecOf(const std::string& name)
{
    if (name == "vp9")
        return VideoCodec::Vp9;
    if (name == "vp8")
        return VideoCodec::Vp8;
    return VideoCodec::H264;
}

FrameAssembler::FrameAssembler(Emit emit) : emit_(std::move(emit)) {}

void FrameAssembler::reset()
{
    inFrame_ = haveLastSeq_ = gapPending_ = fuActive_ = false;
    overflowing_ = false;
    clearUnits();
    pictureBytes_ = 0;
}

void FrameAssembler::add(const RtpInfo& packet, VideoCodec codec)
{
    const uint16_t seq = packet.sequence;
    const bool inOrder = haveLastSeq_ && seq == uint16_t(lastSeq_ + 1);
    if (packet.payloadLength == 0) {
        // Padding only: the numbers are checked, nothing ends.
        if (haveLastSeq_ && !inOrder) {
            if (inFrame_)
                damaged_ = true;
            else
                gapPending_ = true;
        }
        lastSeq_ = seq;
        haveLastSeq_ = true;
        return;
    }
    if (overflowing_) {
        if (packet.timestamp == overflowTimestamp_) {
            lastSeq_ = seq;
            return;
        }
        overflowing_ = false;
    }
    startOrContinue(packet);
    switch (codec) {
    case VideoCodec::Vp9:
        addVp9(packet.payload, packet.payloadLength);
        break;
    case VideoCodec::Vp8:
        addVp8(packet.payload, packet.payloadLength);
        break;
    case VideoCodec::H264:
        addH264(packet.payload, packet.payloadLength);
        break;
    }
    if (pictureBytes_ > kMaxPictureBytes) {
        damaged_ = true;
        emit();
        overflowing_ = true;
        overflowTimestamp_ = frameTimestamp_;
        clearUnits();
        return;
    }
    if (packet.marker)
        emit();
}

void FrameAssembler::startOrContinue(const RtpInfo& packet)
{
    const uint16_t seq = packet.sequence;
    const bool inOrder = haveLastSeq_ && seq == uint16_t(lastSeq_ + 1);
    if (inFrame_ && packet.timestamp != frameTimestamp_) {
        // The previous picture lost its last packet.
        damaged_ = true;
        emit();
    }
    if (inFrame_) {
        if (!inOrder)
            damaged_ = true;
    } else {
        inFrame_ = true;
        frameTimestamp_ = packet.timestamp;
        clearUnits();
        pictureBytes_ = 0;
        fuActive_ = keyframe_ = startSeen_ = false;
        damaged_ = gapPending_ || (haveLastSeq_ && !inOrder);
        gapPending_ = false;
    }
    lastSeq_ = seq;
    haveLastSeq_ = true;
}

void FrameAssembler::addVp9(const uint8_t* p, size_t length)
{
    const uint8_t flags = p[0];
    const bool pictureId = flags & 0x80, interPicture = flags & 0x40, layers = flags & 0x20,
               flexible = flags & 0x10, layerStart = flags & 0x08, structure = flags & 0x02;
    size_t at = 1;
    int spatialId = 0;
    bool readable = true;
    // Takes `n` bytes of the descriptor; false (and nothing taken) past its end.
    auto take = [&](size_t n) {
        if (!readable || at + n > length)
            return readable = false;
        at += n;
        return true;
    };
    if (pictureId && take(1) && (p[at - 1] & 0x80))
        take(1);
    if (layers && take(1)) {
        spatialId = (p[at - 1] >> 1) & 7;
        if (!flexible)
            take(1);  // TL0PICIDX
    }
    if (flexible && interPicture)
        for (int i = 0; i < 3 && take(1) && (p[at - 1] & 0x01); ++i) {
        }
    if (structure && take(1)) {
        const uint8_t ss = p[at - 1];
        const int spatialLayers = ss >> 5;
        if (ss & 0x10)
            take(size_t(spatialLayers + 1) * 4);
        if ((ss & 0x08) && take(1)) {
            const int groups = p[at - 1];
            for (int g = 0; g < groups && take(1); ++g)
                take((p[at - 1] >> 2) & 3);
        }
    }
    if (!readable) {
        damaged_ = true;
        return;
    }
    if (layerStart) {
        newUnit();
        if (!startSeen_) {
            startSeen_ = true;
            // Some senders never set P: the frame's own header decides too.
            keyframe_ = !interPicture && spatialId == 0 && vp9HeaderSaysKey(p + at, length - at);
        }
    } else if (units_.empty()) {
        damaged_ = true;
        return;
    }
    append(p + at, length - at);
}

void FrameAssembler::addVp8(const uint8_t* p, size_t length)
{
    const bool extended = p[0] & 0x80, start = p[0] & 0x10;
    const int partition = p[0] & 0x07;
    size_t at = 1;
    if (extended) {
        if (length < 2) {
            damaged_ = true;
            return;
        }
        const uint8_t x = p[1];
        at = 2;
        if (x & 0x80) {
            if (at >= length) {
                damaged_ = true;
                return;
            }
            at += (p[at] & 0x80) ? 2 : 1;
        }
        if (x & 0x40)
            at += 1;  // TL0PICIDX
        if (x & 0x30)
            at += 1;  // TID and KEYIDX share a byte
    }
    if (at > length) {
        damaged_ = true;
        return;
    }
    if (at == length)
        return;
    if (start && partition == 0) {
        if (!startSeen_) {
            startSeen_ = true;
            newUnit();
            keyframe_ = (p[at] & 0x01) == 0;  // the inverse key-frame flag
        }
    } else if (!startSeen_) {
        damaged_ = true;
        return;
    }
    append(p + at, length - at);
}

void FrameAssembler::addH264(const uint8_t* p, size_t length)
{
    const int type = p[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        if (fuActive_) {
            damaged_ = true;
            fuActive_ = false;
        }
        appendNal(p, length);
        if (type == kIdrSlice)
            keyframe_ = true;
        return;
    }
    if (type == kStapA) {
        if (fuActive_) {
            damaged_ = true;
            fuActive_ = false;
        }
        if (length < 3)
            return;
        for (size_t at = 1; at + 2 <= length;) {
            const size_t size = size_t(p[at]) << 8 | p[at + 1];
            at += 2;
            if (at + size > length) {
                damaged_ = true;
                return;
            }
            if (size == 0)
                continue;
            appendNal(p + at, size);
            if ((p[at] & 0x1F) == kIdrSlice)
                keyframe_ = true;
            at += size;
        }
        return;
    }
    if (type == kFuA && length >= 2) {
        const uint8_t header = p[1];
        if (header & 0x80) {
            if (fuActive_)
                damaged_ = true;
            const uint8_t nal = uint8_t((p[0] & 0xE0) | (header & 0x1F));
            append(kStartCode, sizeof kStartCode);
            append(&nal, 1);
            fuActive_ = true;
            if ((header & 0x1F) == kIdrSlice)
                keyframe_ = true;
        } else if (!fuActive_) {
            damaged_ = true;
            return;
        }
        append(p + 2, length - 2);
        if (header & 0x40)
            fuActive_ = false;
        return;
    }
    damaged_ = true;  // reserved, STAP-B, MTAP, FU-B, or FU-A without its header
}

void FrameAssembler::appendNal(const uint8_t* data, size_t length)
{
    append(kStartCode, sizeof kStartCode);
    append(data, length);
}

void FrameAssembler::append(const uint8_t* data, size_t length)
{
    if (units_.empty())
        newUnit();
    units_.back().insert(units_.back().end(), data, data + length);
    pictureBytes_ += length;
}

void FrameAssembler::clearUnits()
{
    // The buffers are kept for the next pictures: a stream's pictures are
    // alike in size, so assembly stops allocating after the first ones.
    for (std::vector<uint8_t>& unit : units_) {
        if (unit.capacity() > kLargestKeptUnit)
            continue;  // an oversized picture's buffer goes
        unit.clear();
        spare_.push_back(std::move(unit));
    }
    units_.clear();
}

void FrameAssembler::newUnit()
{
    if (spare_.empty()) {
        units_.emplace_back();
        return;
    }
    units_.push_back(std::move(spare_.back()));
    spare_.pop_back();
}

void FrameAssembler::emit()
{
    if (fuActive_) {
        damaged_ = true;
        fuActive_ = false;
    }
    inFrame_ = false;
    const auto empty = std::remove_if(units_.begin(), units_.end(), [](const auto& unit) { return unit.empty(); });
    for (auto unit = empty; unit != units_.end(); ++unit)
        spare_.push_back(std::move(*unit));
    units_.erase(empty, units_.end());
    if (units_.empty() && !damaged_)
        return;
    emit_(units_, damaged_, keyframe_, frameTimestamp_);
}

}  // namespace kvn::telemost
