/*
 * Prepares the pictures the card plays. Runner takes a frame from its pool, fills it from a
 * read-back picture or with black, and buildFrame then adds timecodes, ancillary packets and, if
 * wanted, an HDR wrapper. Pooled frames are used again once the pool holds the only reference, so
 * the reference counts of the frames and their wrappers decide when a buffer may be overwritten.
 * The row functions convert 8-bit 4:2:2 to 10-bit v210 and premultiplied colour to straight alpha.
 */
#include "devices/decklink/output_frames.h"

#include "devices/decklink/playout_runner.h"

#include <algorithm>
#include <cstring>

namespace kvn::decklink {

namespace {

// Upper bound of the pool; with all of them in use takeFrame returns an empty reference, which
// callers have to expect.
constexpr std::size_t kMostPooledFrames = 12;
constexpr double kFieldPairRate = 30.5;  // above it timecodes count frame pairs

// The HDR items the metadata interface answers, with the member of the frame data.
struct HdrItem {
    FrameMetadataId id;
    double sdi::OutputFrameData::*value;
};
// GetFloat searches this table, so another floating-point item needs only a row here. The transfer
// function and colour space are integers and are handled in GetInt.
constexpr HdrItem kPlayedHdrItems[] = {
    {FrameMetadataId::DisplayPrimariesRedX, &sdi::OutputFrameData::redX},
    {FrameMetadataId::DisplayPrimariesRedY, &sdi::OutputFrameData::redY},
    {FrameMetadataId::DisplayPrimariesGreenX, &sdi::OutputFrameData::greenX},
    {FrameMetadataId::DisplayPrimariesGreenY, &sdi::OutputFrameData::greenY},
    {FrameMetadataId::DisplayPrimariesBlueX, &sdi::OutputFrameData::blueX},
    {FrameMetadataId::DisplayPrimariesBlueY, &sdi::OutputFrameData::blueY},
    {FrameMetadataId::WhitePointX, &sdi::OutputFrameData::whiteX},
    {FrameMetadataId::WhitePointY, &sdi::OutputFrameData::whiteY},
    {FrameMetadataId::MaxDisplayMasteringLuminance, &sdi::OutputFrameData::maxMasteringLuminance},
    {FrameMetadataId::MinDisplayMasteringLuminance, &sdi::OutputFrameData::minMasteringLuminance},
    {FrameMetadataId::MaximumContentLightLevel, &sdi::OutputFrameData::maxContentLightLevel},
    {FrameMetadataId::MaximumFrameAverageLightLevel, &sdi::OutputFrameData::maxFrameAverageLightLevel},
};

// The timecode formats a played frame carries, in the order they are set.
struct TimecodeSlot {
    TimecodeFormat format;
    bool onlyUpTo576Lines;
};
constexpr TimecodeSlot kPlayedTimecodes[] = {
    {TimecodeFormat::Rp188Vitc1, false},
    {TimecodeFormat::Rp188Ltc, false},
    {TimecodeFormat::Vitc, true},
};

}  // namespace

// --- Rows ---

std::int32_t v210RowBytes(std::int32_t width) { return (width + 47) / 48 * 128; }

// Written as whole three-byte groups so that the compiler vectorises the
// loop (clang does at -O2; GCC is asked to).
#if defined(__clang__)
#define KVN_VECTORISED
#else
#define KVN_VECTORISED __attribute__((optimize("tree-vectorize")))
#endif
// Packs three 8-bit samples into each 32-bit word as 10-bit values at bits 0, 10 and 20. The extra
// shift by two scales 8 to 10 bits: 16 becomes 64 and 128 becomes 512.
KVN_VECTORISED void uyvyToV210Row(const std::uint8_t* row, std::uint32_t* words, int width, int rowBytes)
{
    const int bytes = width * 2;
    const int wordCount = rowBytes / 4;
    // Bounded by the destination too, so a short row is cut off rather than overrun. A width of
    // 1280 gives 2560 bytes, hence 853 whole groups in a row of 864 words.
    const int groups = std::min(bytes / 3, wordCount);
    for (int w = 0; w < groups; ++w) {
        const std::uint8_t* b = row + 3 * w;
        words[w] = std::uint32_t(b[0]) << 2 | std::uint32_t(b[1]) << 12 | std::uint32_t(b[2]) << 22;
    }
    int w = groups;
    const int left = bytes - 3 * groups;
    // One or two samples may remain; at width 1280 it is one, which goes into word 853.
    if (left > 0 && w < wordCount) {
        const std::uint8_t* b = row + 3 * groups;
        words[w++] = std::uint32_t(b[0]) << 2 | (left > 1 ? std::uint32_t(b[1]) << 12 : 0u);
    }
    // Clears the padding up to the row's end, since a reused buffer still holds older data there.
    for (; w < wordCount; ++w)
        words[w] = 0;
}

void unpremultiply(std::uint8_t* pixels, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i) {
        std::uint8_t* p = pixels + i * 4;
        const unsigned a = p[3];
        // Alpha 0 would divide by zero, and at 255 the colour is already straight.
        if (a == 0 || a == 255)
            continue;
        // At alpha 128 a colour of 64 becomes 127, rounded down. The cap catches colours larger
        // than their alpha: 200 at alpha 100 would give 510 and wrap round in a byte.
        for (int c = 0; c < 3; ++c)
            p[c] = std::uint8_t(std::min(255u, unsigned(p[c]) * 255u / a));
    }
}

// --- HdrFrame ---

HdrFrame::HdrFrame(IDeckLinkVideoFrame* frame, const sdi::OutputFrameData& data)
    : frame_(Ref<IDeckLinkVideoFrame>::share(frame)), data_(data)
{
}

// The wrapper answers for the frame and metadata interfaces itself and passes other requests to
// the wrapped frame. Interfaces obtained that way belong to the inner frame and count references
// there, not on the wrapper.
HRESULT HdrFrame::QueryInterface(const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IUnknown::iid || iid == IDeckLinkVideoFrame::iid) {
        AddRef();
        *out = static_cast<IDeckLinkVideoFrame*>(this);
        return S_OK;
    }
    if (iid == IDeckLinkVideoFrameMetadataExtensions::iid) {
        AddRef();
        *out = static_cast<IDeckLinkVideoFrameMetadataExtensions*>(this);
        return S_OK;
    }
    // The driver finds the mutable frame and its packets through the wrapper.
    return frame_->QueryInterface(iid, out);
}

ULONG HdrFrame::AddRef() { return ULONG(++refs_); }

ULONG HdrFrame::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    const std::int32_t left = --refs_;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT HdrFrame::GetInt(FrameMetadataId id, std::int64_t* value)
{
    if (!value)
        return E_POINTER;
    if (id == FrameMetadataId::Eotf) {
        *value = data_.eotf;
        return S_OK;
    }
    if (id == FrameMetadataId::ColourSpace) {
        // Any text other than the two named ones, an empty one included, is reported as Rec.709.
        const ColourSpace space = data_.colourSpace == "Rec.2020" ? ColourSpace::Rec2020
                                  : data_.colourSpace == "Rec.601" ? ColourSpace::Rec601
                                                                   : ColourSpace::Rec709;
        *value = std::int64_t(space);
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT HdrFrame::GetFloat(FrameMetadataId id, double* value)
{
    if (!value)
        return E_POINTER;
    // The pointer to member picks the field out of data_; an id without a row is refused and
    // leaves the caller's value untouched.
    for (const HdrItem& item : kPlayedHdrItems)
        if (item.id == id) {
            *value = data_.*item.value;
            return S_OK;
        }
    return E_INVALIDARG;
}

HRESULT HdrFrame::GetFlag(FrameMetadataId, bool*) { return E_INVALIDARG; }
HRESULT HdrFrame::GetString(FrameMetadataId, std::string*) { return E_INVALIDARG; }
HRESULT HdrFrame::GetBytes(FrameMetadataId, void*, std::uint32_t*) { return E_INVALIDARG; }

// --- AncPacket ---

AncPacket::AncPacket(sdi::AncPacketData&& packet) : packet_(std::move(packet)) {}

HRESULT AncPacket::QueryInterface(const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IUnknown::iid || iid == IDeckLinkAncillaryPacket::iid) {
        AddRef();
        *out = static_cast<IDeckLinkAncillaryPacket*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG AncPacket::AddRef() { return ULONG(++refs_); }

ULONG AncPacket::Release()
{
    const std::int32_t left = --refs_;
    if (left == 0)
        delete this;
    return ULONG(left);
}

// Hands out a pointer into the packet's own payload, without copying, so it is valid only while
// the caller keeps a reference to the packet. Either out pointer may be null when just the other
// value is wanted.
HRESULT AncPacket::GetBytes(AncillaryFormat format, const void** data, std::uint32_t* size)
{
    if (format != AncillaryFormat::EightBit)
        return E_NOTIMPL;
    if (data)
        *data = packet_.payload.data();
    if (size)
        *size = std::uint32_t(packet_.payload.size());
    return S_OK;
}

// --- The runner's card frames (playout thread; the preroll on the GUI thread) ---

// A pooled frame only the pool holds (the card let go of it), else a new
// one while the pool has room; the caller gets a reference of its own.
Ref<IDeckLinkMutableVideoFrame> Runner::takeFrame()
{
    // Held through search and creation, so two threads cannot pick the same free frame.
    std::lock_guard lock(poolMutex_);
    for (const Ref<IDeckLinkMutableVideoFrame>& frame : pool_) {
        // Release returns the remaining count, so this pair of calls reads it: 1 means the pool
        // alone holds the frame, 2 or more that the card, a wrapper or a caller still does.
        frame->AddRef();
        if (frame->Release() == 1)
            return frame;  // the copy adds the caller's reference
    }
    if (pool_.size() >= kMostPooledFrames || !output_)
        return {};
    Ref<IDeckLinkMutableVideoFrame> made;
    if (output_->CreateVideoFrame(width_, height_, cardRowBytes_, cardFormat_, FrameFlagDefault, made.out()) != S_OK ||
        !made)
        return {};
    // The pool keeps one reference and the caller gets another, so the new frame counts as taken
    // until the caller's goes.
    pool_.push_back(made);
    return made;
}

Ref<IDeckLinkMutableVideoFrame> Runner::blackFrame()
{
    Ref<IDeckLinkMutableVideoFrame> frame = takeFrame();
    void* buffer = nullptr;
    // May return an empty reference, or a frame whose content was not written; the caller has to
    // check for the first.
    if (!frame || frame->GetBytes(&buffer) != S_OK || !buffer)
        return frame;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    if (keying_) {
        std::memset(bytes, 0, std::size_t(height_) * std::size_t(readBackRowBytes_));  // transparent black
        return frame;
    }
    // One row of UYVY black is built and then repeated: even bytes are chroma at the neutral 128,
    // odd bytes luma at the video black level 16.
    std::vector<std::uint8_t> black(std::size_t(width_) * 2);
    for (std::size_t i = 0; i < black.size(); i += 2) {
        black[i] = 0x80;
        black[i + 1] = 0x10;
    }
    for (int y = 0; y < height_; ++y) {
        // Ten-bit rows are spaced by the card's row size, 8-bit ones by that of the read-back.
        std::uint8_t* row = bytes + std::size_t(y) * std::size_t(tenBitFrames_ ? cardRowBytes_ : readBackRowBytes_);
        if (tenBitFrames_)
            uyvyToV210Row(black.data(), reinterpret_cast<std::uint32_t*>(row), width_, cardRowBytes_);
        else
            std::memcpy(row, black.data(), std::size_t(width_ / 2) * 4);
    }
    return frame;
}

void Runner::fillFrame(IDeckLinkMutableVideoFrame* frame, std::vector<std::uint8_t>& picture)
{
    // Changes the caller's picture in place, so the same picture must not be passed twice: the
    // second pass would divide by alpha again. It needs four bytes per pixel, alpha last.
    if (straightAlpha_)
        unpremultiply(picture.data(), std::size_t(width_) * std::size_t(height_));
    void* buffer = nullptr;
    if (frame->GetBytes(&buffer) != S_OK || !buffer)
        return;  // handed over unfilled
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    if (tenBitFrames_) {
        for (int y = 0; y < height_; ++y)
            uyvyToV210Row(picture.data() + std::size_t(y) * std::size_t(readBackRowBytes_),
                          reinterpret_cast<std::uint32_t*>(bytes + std::size_t(y) * std::size_t(cardRowBytes_)), width_,
                          cardRowBytes_);
        return;
    }
    const std::int32_t frameRowBytes = frame->GetRowBytes();
    // With equal row sizes the whole picture goes in one copy. Otherwise each row is copied to its
    // own offset, limited to the shorter of the two sizes so that neither buffer is overrun.
    if (frameRowBytes == readBackRowBytes_) {
        std::memcpy(bytes, picture.data(), std::size_t(height_) * std::size_t(readBackRowBytes_));
        return;
    }
    const std::size_t row = std::size_t(std::min(frameRowBytes, readBackRowBytes_));
    for (int y = 0; y < height_; ++y)
        std::memcpy(bytes + std::size_t(y) * std::size_t(frameRowBytes),
                    picture.data() + std::size_t(y) * std::size_t(readBackRowBytes_), row);
}

// The frame with what the SDI data module wants it to carry: its
// timecodes, its packets, and HDR metadata in a wrapper around it.
Ref<IDeckLinkVideoFrame> Runner::buildFrame(IDeckLinkMutableVideoFrame* frame, std::int64_t slot)
{
    const sdi::OutputDesc desc = outputDesc();
    // Advances once per built frame, whether or not timecode or packets are switched on.
    const std::uint64_t sequence = frameSequence_++;
    sdi::OutputFrameData data = sdi::prepareOutputFrame(index_, desc, sequence, slot);

    if (timecode_ && data.hasTimecode) {
        // The triggered bit is set only together with the trigger bit; recording alone sets
        // neither.
        std::uint32_t flags = (data.dropFrame ? TimecodeIsDropFrame : 0) |
                              (data.recordTrigger ? TimecodeEmbedRecordingTrigger : 0) |
                              (data.recordTrigger && data.recording ? TimecodeRecordingTriggered : 0);
        // Above 30.5 frames per second the number counts pairs and the field mark tells the two
        // frames apart: frame 37 goes out as 18 with the mark, frame 36 as 18 without it. At lower
        // rates the number passes unchanged.
        const bool pairs = modeRate_ > kFieldPairRate;
        const int frameNumber = pairs ? data.frames / 2 : data.frames;
        const std::uint32_t fieldMark = pairs && (data.frames % 2) ? TimecodeFieldMark : 0;
        for (const TimecodeSlot& slotted : kPlayedTimecodes) {
            // Leaves VITC out for taller pictures; the two RP188 formats are set at every height.
            if (slotted.onlyUpTo576Lines && height_ > 576)
                continue;
            frame->SetTimecodeFromComponents(slotted.format, data.hours, data.minutes, data.seconds,
                                             std::uint8_t(frameNumber), flags | fieldMark);
            if (data.userBits != 0)
                frame->SetTimecodeUserBits(slotted.format, data.userBits);
        }
        // This format takes the full frame count, 37 in the example above, and so needs no field
        // mark.
        if (highFrameRateTimecode_ && pairs)
            frame->SetTimecodeFromComponents(TimecodeFormat::Rp188HighFrameRate, data.hours, data.minutes, data.seconds,
                                             std::uint8_t(data.frames), flags);
    }
    if (ancillary_)
        if (const Ref<IDeckLinkVideoFrameAncillaryPackets> packets =
                queryInterface<IDeckLinkVideoFrameAncillaryPackets>(frame)) {
            // A pooled frame still carries the packets of its previous use, which would otherwise
            // be sent again with the new picture.
            packets->DetachAllPackets();
            for (sdi::AncPacketData& packet : data.packets) {
                const Ref<IDeckLinkAncillaryPacket> attached =
                    Ref<IDeckLinkAncillaryPacket>::adopt(new AncPacket(std::move(packet)));
                packets->AttachPacket(attached.get());
            }
            // The loop moved the packets' contents out but left the vector's length, so the count
            // is still right here.
            packets_ += std::int64_t(data.packets.size());
        }
    // The wrapper comes last, around a frame that already has its timecodes and packets. It holds
    // a reference to that frame, which keeps takeFrame from reusing the buffer until the wrapper
    // is released.
    if (data.hdr && hdrMetadata_)
        return Ref<IDeckLinkVideoFrame>::adopt(new HdrFrame(frame, data));
    return Ref<IDeckLinkVideoFrame>::share(frame);
}

void Runner::releasePool()
{
    // Drops the pool's references only; a frame still held elsewhere lives until its last holder
    // releases it.
    std::lock_guard lock(poolMutex_);
    pool_.clear();
}

}  // namespace kvn::decklink
