#pragma once
// The card frames of DeckLink playout: the 8-to-10-bit row conversion,
// straight alpha from the compositor's premultiplied pictures, and the two
// small objects the driver asks data of: HdrFrame (a frame with the HDR
// metadata the SDI data module wants embedded) and AncPacket (one
// ancillary packet). The frame pool, black frames, filling a frame and
// dressing it (timecode, packets, HDR) are the Runner's (output_frames.cpp).
// Reference counts are atomic: the driver releases on its own threads.
#include "devices/decklink/sdi_hooks.h"
#include "platform/decklink/api.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::decklink {

// Row bytes of a 10-bit 'v210' row: ((width + 47) / 48) × 128.
std::int32_t v210RowBytes(std::int32_t width);

// One 8-bit UYVY row (2 × width bytes, Cb Y Cr Y …) into a 'v210' row of
// `rowBytes` bytes: each three bytes b0 b1 b2 become the word
// b0 × 4 | b1 × 4 << 10 | b2 × 4 << 20; one or two bytes left make a last
// word with the missing components 0; the rest of the row is 0.
void uyvyToV210Row(const std::uint8_t* row, std::uint32_t* words, int width, int rowBytes);

// Premultiplied BGRA (or RGBA) to straight alpha, in place: each colour c
// of a pixel whose alpha a is 1 … 254 becomes min(255, c × 255 / a).
void unpremultiply(std::uint8_t* pixels, std::size_t pixelCount);

// A played frame with HDR metadata; everything but the metadata is the wrapped frame's.
class HdrFrame final : public IDeckLinkVideoFrame, public IDeckLinkVideoFrameMetadataExtensions {
public:
    // Takes a reference to `frame`; the count starts at 1 for the caller.
    HdrFrame(IDeckLinkVideoFrame* frame, const sdi::OutputFrameData& data);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    std::int32_t GetWidth() override { return frame_->GetWidth(); }
    std::int32_t GetHeight() override { return frame_->GetHeight(); }
    std::int32_t GetRowBytes() override { return frame_->GetRowBytes(); }
    PixelFormat GetPixelFormat() override { return frame_->GetPixelFormat(); }
    std::uint32_t GetFlags() override { return frame_->GetFlags() | FrameContainsHdrMetadata; }
    HRESULT GetBytes(void** buffer) override { return frame_->GetBytes(buffer); }
    HRESULT GetTimecode(TimecodeFormat format, IDeckLinkTimecode** timecode) override
    {
        return frame_->GetTimecode(format, timecode);
    }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        return frame_->GetAncillaryData(ancillary);
    }

    HRESULT GetInt(FrameMetadataId id, std::int64_t* value) override;
    HRESULT GetFloat(FrameMetadataId id, double* value) override;
    HRESULT GetFlag(FrameMetadataId id, bool* value) override;
    HRESULT GetString(FrameMetadataId id, std::string* value) override;
    HRESULT GetBytes(FrameMetadataId id, void* buffer, std::uint32_t* size) override;

private:
    ~HdrFrame() override = default;

    const Ref<IDeckLinkVideoFrame> frame_;
    const sdi::OutputFrameData data_;  // the HDR members are read
    std::atomic<std::int32_t> refs_{1};
};

// One ancillary packet the program attaches to a played frame.
class AncPacket final : public IDeckLinkAncillaryPacket {
public:
    explicit AncPacket(sdi::AncPacketData&& packet);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Only the 8-bit format; each out value is written when its pointer is given.
    HRESULT GetBytes(AncillaryFormat format, const void** data, std::uint32_t* size) override;
    std::uint8_t GetDID() override { return packet_.did; }
    std::uint8_t GetSDID() override { return packet_.sdid; }
    std::uint32_t GetLineNumber() override { return packet_.line; }
    std::uint8_t GetDataStreamIndex() override { return 0; }

private:
    ~AncPacket() override = default;

    const sdi::AncPacketData packet_;
    std::atomic<std::int32_t> refs_{1};
};

}  // namespace kvn::decklink
