/*
 * Provides the frame, audio, timecode and ancillary packet objects that pass between the simulated
 * driver and its client, and reads a client's frame back into plain data. Captured frames are
 * read-only views of a CapturedFrame, while output frames own a writable picture and a
 * mutex-guarded set of timecodes and packets. The factory functions near the end are the way to
 * create these objects, and the frame classes use them too for the timecodes and packets they hand
 * out. readFrame goes the other way: it copies from any IDeckLinkVideoFrame whatever the wire
 * rules let through, so its result no longer depends on the frame.
 */
#include "platform/decklink/sim/frames.h"

#include "platform/decklink/sim/clock.h"
#include "platform/decklink/sim/object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

namespace kvn::decklink::sim {

namespace {

// Upper bound on output frames alive at once, checked in newOutputFrame.
constexpr int kMaxOutputFrames = 1024;

// Holds its own copy of the value, so a later change to the frame it came from does not show here.
class Timecode final : public ComObject<IDeckLinkTimecode> {
public:
    explicit Timecode(const TimecodeValue& value) : ComObject(ObjectKind::Timecode), value_(value) {}
    HRESULT GetComponents(std::uint8_t* hours, std::uint8_t* minutes, std::uint8_t* seconds, std::uint8_t* frames) override
    {
        // Null pointers are skipped, so a caller may ask for just the components it wants.
        if (hours)
            *hours = value_.hours;
        if (minutes)
            *minutes = value_.minutes;
        if (seconds)
            *seconds = value_.seconds;
        if (frames)
            *frames = value_.frames;
        return S_OK;
    }
    std::uint32_t GetFlags() override { return value_.flags; }
    HRESULT GetTimecodeUserBits(std::uint32_t* userBits) override
    {
        if (!userBits)
            return E_POINTER;
        *userBits = value_.userBits;
        return S_OK;
    }

private:
    TimecodeValue value_;
};

class Packet final : public ComObject<IDeckLinkAncillaryPacket> {
public:
    explicit Packet(RigPacket packet) : ComObject(ObjectKind::Packet), packet_(std::move(packet)) {}
    // Only the 8-bit form is offered. The returned pointer refers to this packet's own storage, so
    // the caller must keep the packet while using it.
    HRESULT GetBytes(AncillaryFormat format, const void** data, std::uint32_t* size) override
    {
        if (format != AncillaryFormat::EightBit)
            return E_NOTIMPL;
        if (data)
            *data = packet_.bytes.data();
        if (size)
            *size = std::uint32_t(packet_.bytes.size());
        return S_OK;
    }
    std::uint8_t GetDID() override { return packet_.did; }
    std::uint8_t GetSDID() override { return packet_.sdid; }
    std::uint32_t GetLineNumber() override { return packet_.line; }
    std::uint8_t GetDataStreamIndex() override { return 0; }

private:
    RigPacket packet_;
};

// Iterates over a private list of references, which keeps the packets alive even if the frame
// drops them meanwhile.
class PacketIterator final : public ComObject<IDeckLinkAncillaryPacketIterator> {
public:
    explicit PacketIterator(std::vector<Ref<IDeckLinkAncillaryPacket>> packets)
        : ComObject(ObjectKind::PacketIterator), packets_(std::move(packets))
    {
    }
    HRESULT Next(IDeckLinkAncillaryPacket** packet) override
    {
        if (!packet)
            return E_POINTER;
        *packet = nullptr;
        if (next_ >= packets_.size())
            return S_FALSE;
        *packet = Ref<IDeckLinkAncillaryPacket>(packets_[next_++]).detach();
        return S_OK;
    }

protected:
    // Releases the packets on retirement, which also makes a later Next report the end.
    void retired() override { packets_.clear(); }

private:
    std::vector<Ref<IDeckLinkAncillaryPacket>> packets_;
    std::size_t next_ = 0;
};

// Carries interleaving-agnostic sample storage together with a separate count of sample frames;
// the count is passed in and is not derived from the vector's size.
class AudioPacket final : public ComObject<IDeckLinkAudioInputPacket> {
public:
    AudioPacket(std::vector<std::int32_t> samples, std::int32_t frames, std::int64_t timeUs)
        : ComObject(ObjectKind::AudioPacket), samples_(std::move(samples)), frames_(frames), timeUs_(timeUs)
    {
    }
    std::int32_t GetSampleFrameCount() override { return frames_; }
    HRESULT GetBytes(void** buffer) override
    {
        if (!buffer)
            return E_POINTER;
        *buffer = samples_.data();
        return S_OK;
    }
    HRESULT GetPacketTime(std::int64_t* packetTime, std::int64_t timeScale) override
    {
        // A time scale of zero or less cannot express a time, so it is refused before the
        // conversion.
        if (!packetTime || timeScale <= 0)
            return E_INVALIDARG;
        *packetTime = inTimeScale(timeUs_, timeScale);
        return S_OK;
    }

protected:
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    // Pointers obtained from GetBytes are invalid from here on.
    void retired() override { std::vector<std::int32_t>().swap(samples_); }

private:
    std::vector<std::int32_t> samples_;
    std::int32_t frames_;
    std::int64_t timeUs_;
};

// Presents one captured frame through three interfaces: picture, metadata and ancillary packets.
// Nothing the client calls changes the frame's contents.
class InputFrame final : public ComObject<IDeckLinkVideoInputFrame, IDeckLinkVideoFrameMetadataExtensions,
                                          IDeckLinkVideoFrameAncillaryPackets> {
public:
    explicit InputFrame(CapturedFrame frame) : ComObject(ObjectKind::InputFrame), frame_(std::move(frame)) {}

    std::int32_t GetWidth() override { return frame_.width; }
    std::int32_t GetHeight() override { return frame_.height; }
    std::int32_t GetRowBytes() override { return frame_.rowBytes; }
    PixelFormat GetPixelFormat() override { return frame_.pixelFormat; }
    std::uint32_t GetFlags() override { return frame_.flags; }
    HRESULT GetBytes(void** buffer) override
    {
        if (!buffer)
            return E_POINTER;
        *buffer = frame_.buffer ? frame_.buffer->data() : nullptr;
        // A frame without a picture buffer fails and leaves the caller's pointer null, so callers
        // must check the result before reading pixels.
        return *buffer ? S_OK : E_FAIL;
    }
    HRESULT GetTimecode(TimecodeFormat format, IDeckLinkTimecode** timecode) override
    {
        if (!timecode)
            return E_POINTER;
        *timecode = nullptr;
        // The first stored timecode of the requested format wins. S_FALSE with a null pointer
        // means the frame has none, which is distinct from an error.
        for (const TimecodeValue& value : frame_.timecodes) {
            if (value.format == format) {
                *timecode = newTimecode(value);
                return S_OK;
            }
        }
        return S_FALSE;
    }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        if (ancillary)
            *ancillary = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetHardwareReferenceTimestamp(std::int64_t timeScale, std::int64_t* frameTime, std::int64_t* frameDuration) override
    {
        // The configured refusal is tested before the arguments, so such a frame gives E_FAIL even
        // for null pointers.
        if (frame_.refuseTimestamp)
            return E_FAIL;
        if (!frameTime || !frameDuration || timeScale <= 0)
            return E_INVALIDARG;
        *frameTime = inTimeScale(frame_.hardwareTimeUs, timeScale);
        *frameDuration = inTimeScale(frame_.durationUs, timeScale);
        return S_OK;
    }

    // Metadata.
    HRESULT GetInt(FrameMetadataId id, std::int64_t* value) override
    {
        if (!value)
            return E_POINTER;
        // The colour space is answered for every frame, but the transfer function only when HDR
        // metadata is present.
        if (id == FrameMetadataId::ColourSpace) {
            *value = std::int64_t(frame_.colourSpace);
            return S_OK;
        }
        if (id == FrameMetadataId::Eotf && frame_.hdr) {
            *value = frame_.hdr->eotf;
            return S_OK;
        }
        return E_INVALIDARG;
    }
    HRESULT GetFloat(FrameMetadataId id, double* value) override
    {
        if (!value)
            return E_POINTER;
        if (!frame_.hdr)
            return E_INVALIDARG;
        // An item missing from the HDR metadata is refused rather than reported as 0, so a client
        // can tell the two apart.
        const auto found = frame_.hdr->items.find(id);
        if (found == frame_.hdr->items.end())
            return E_INVALIDARG;
        *value = found->second;
        return S_OK;
    }
    HRESULT GetFlag(FrameMetadataId, bool*) override { return E_INVALIDARG; }
    HRESULT GetString(FrameMetadataId, std::string*) override { return E_INVALIDARG; }
    HRESULT GetBytes(FrameMetadataId, void*, std::uint32_t*) override { return E_INVALIDARG; }

    // Packets: read only.
    HRESULT GetPacketIterator(IDeckLinkAncillaryPacketIterator** iterator) override
    {
        if (!iterator)
            return E_POINTER;
        std::vector<Ref<IDeckLinkAncillaryPacket>> packets;
        // Builds new packet objects on each call; adopt takes over the reference that newPacket
        // hands back. Two iterators over the same frame therefore give different pointers for the
        // same packet, so packets must be matched by content.
        for (const RigPacket& p : frame_.packets)
            packets.push_back(Ref<IDeckLinkAncillaryPacket>::adopt(newPacket(p)));
        *iterator = newPacketIterator(std::move(packets));
        return S_OK;
    }
    HRESULT GetFirstPacketByID(std::uint8_t did, std::uint8_t sdid, IDeckLinkAncillaryPacket** packet) override
    {
        if (!packet)
            return E_POINTER;
        *packet = nullptr;
        // Both identifiers must match, and the first match in stored order is returned, as a new
        // object.
        for (const RigPacket& p : frame_.packets) {
            if (p.did == did && p.sdid == sdid) {
                *packet = newPacket(p);
                return S_OK;
            }
        }
        return S_FALSE;
    }
    // The packets of a captured frame cannot be changed; the three modifying calls refuse without
    // looking at their argument.
    HRESULT AttachPacket(IDeckLinkAncillaryPacket*) override { return E_ACCESSDENIED; }
    HRESULT DetachPacket(IDeckLinkAncillaryPacket*) override { return E_ACCESSDENIED; }
    HRESULT DetachAllPackets() override { return E_ACCESSDENIED; }

protected:
    // Adds the base frame interface, which is not in the class's interface list. The cast goes
    // through IDeckLinkVideoInputFrame because that is the base through which this class has an
    // IDeckLinkVideoFrame.
    bool queryMore(const IID& iid, void** out) override
    {
        if (iid != IDeckLinkVideoFrame::iid)
            return false;
        *out = static_cast<IDeckLinkVideoFrame*>(static_cast<IDeckLinkVideoInputFrame*>(this));
        return true;
    }
    // Lets go of the picture on retirement, after which GetBytes takes its no-buffer path.
    void retired() override { frame_.buffer.reset(); }

private:
    CapturedFrame frame_;
};

// A frame for playout that the client fills. The mutex covers timecodes and packets, the flags are
// atomic, and the picture bytes are handed out as a raw pointer without locking.
class OutputFrame final : public ComObject<IDeckLinkMutableVideoFrame, IDeckLinkVideoFrameAncillaryPackets> {
public:
    // The picture is allocated at once and starts as zeros. Both factors are widened before
    // multiplying, so the size is not computed in 32 bits: 3840 row bytes by 1080 lines gives
    // 4147200 bytes.
    OutputFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes, PixelFormat format, std::uint32_t flags)
        : ComObject(ObjectKind::OutputFrame), width_(width), height_(height), rowBytes_(rowBytes), format_(format),
          flags_(flags), bytes_(std::size_t(rowBytes) * std::size_t(height))
    {
    }

    std::int32_t GetWidth() override { return width_; }
    std::int32_t GetHeight() override { return height_; }
    std::int32_t GetRowBytes() override { return rowBytes_; }
    PixelFormat GetPixelFormat() override { return format_; }
    std::uint32_t GetFlags() override { return flags_; }
    HRESULT GetBytes(void** buffer) override
    {
        if (!buffer)
            return E_POINTER;
        *buffer = bytes_.data();
        return S_OK;
    }
    HRESULT GetTimecode(TimecodeFormat format, IDeckLinkTimecode** timecode) override
    {
        if (!timecode)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        const auto found = timecodes_.find(format);
        *timecode = found == timecodes_.end() ? nullptr : newTimecode(found->second);
        return *timecode ? S_OK : S_FALSE;
    }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        if (ancillary)
            *ancillary = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetFlags(std::uint32_t flags) override
    {
        flags_ = flags;
        return S_OK;
    }
    HRESULT SetTimecodeFromComponents(TimecodeFormat format, std::uint8_t hours, std::uint8_t minutes,
                                      std::uint8_t seconds, std::uint8_t frames, std::uint32_t flags) override
    {
        // The frame number may go up to 119, enough for 120 frames in a second; 23:59:59:119 is
        // the largest value accepted. A rejected call leaves the stored timecode unchanged.
        if (hours > 23 || minutes > 59 || seconds > 59 || frames > 119)
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        TimecodeValue& value = timecodes_[format];
        // Replaces the components and flags but carries over user bits set earlier for this
        // format, so updating the time does not lose them.
        value = {format, hours, minutes, seconds, frames, flags, value.userBits};
        return S_OK;
    }
    HRESULT SetTimecodeUserBits(TimecodeFormat format, std::uint32_t userBits) override
    {
        std::lock_guard lock(mutex_);
        const auto found = timecodes_.find(format);
        // Components must be set first. Creating an entry here would make GetTimecode return a
        // time that nobody set.
        if (found == timecodes_.end())
            return E_FAIL;  // no timecode of that format to carry them
        found->second.userBits = userBits;
        return S_OK;
    }

    HRESULT GetPacketIterator(IDeckLinkAncillaryPacketIterator** iterator) override
    {
        if (!iterator)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        *iterator = newPacketIterator(packets_);
        return S_OK;
    }
    HRESULT GetFirstPacketByID(std::uint8_t did, std::uint8_t sdid, IDeckLinkAncillaryPacket** packet) override
    {
        if (!packet)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        for (const auto& p : packets_) {
            if (p->GetDID() == did && p->GetSDID() == sdid) {
                *packet = Ref<IDeckLinkAncillaryPacket>(p).detach();
                return S_OK;
            }
        }
        *packet = nullptr;
        return S_FALSE;
    }
    HRESULT AttachPacket(IDeckLinkAncillaryPacket* packet) override
    {
        if (!packet)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        // The 256th packet is refused; readFrame stops at the same count of 255.
        if (packets_.size() >= 255)
            return E_OUTOFMEMORY;
        // Uses share, not adopt, because the caller keeps the reference it passed in. The list is
        // not checked for duplicates, so a packet attached twice is listed twice.
        packets_.push_back(Ref<IDeckLinkAncillaryPacket>::share(packet));
        return S_OK;
    }
    HRESULT DetachPacket(IDeckLinkAncillaryPacket* packet) override
    {
        std::lock_guard lock(mutex_);
        // Matches by object identity, not by identifiers or content. A packet attached twice loses
        // only its first entry, and null finds nothing, as AttachPacket never stores it.
        const auto found = std::find_if(packets_.begin(), packets_.end(), [&](const auto& p) { return p.get() == packet; });
        if (found == packets_.end())
            return E_INVALIDARG;
        packets_.erase(found);
        return S_OK;
    }
    HRESULT DetachAllPackets() override
    {
        // Declared before the lock so that it is destroyed after the unlock. The packets are then
        // released outside the mutex, and a client's own packet class can run code in its release
        // without deadlocking on this frame.
        std::vector<Ref<IDeckLinkAncillaryPacket>> gone;
        std::lock_guard lock(mutex_);
        gone.swap(packets_);
        return S_OK;
    }

protected:
    bool queryMore(const IID& iid, void** out) override
    {
        if (iid != IDeckLinkVideoFrame::iid)
            return false;
        *out = static_cast<IDeckLinkVideoFrame*>(static_cast<IDeckLinkMutableVideoFrame*>(this));
        return true;
    }
    // Frees the picture by swapping, and empties the packet list in the same order as
    // DetachAllPackets, so the releases again happen after the unlock.
    void retired() override
    {
        std::vector<std::uint8_t>().swap(bytes_);
        std::vector<Ref<IDeckLinkAncillaryPacket>> gone;
        std::lock_guard lock(mutex_);
        gone.swap(packets_);
        timecodes_.clear();
    }

private:
    std::int32_t width_, height_, rowBytes_;
    PixelFormat format_;
    std::atomic<std::uint32_t> flags_;
    std::vector<std::uint8_t> bytes_;
    std::mutex mutex_;
    // Keyed by format, so a frame has at most one timecode of each.
    std::map<TimecodeFormat, TimecodeValue> timecodes_;
    std::vector<Ref<IDeckLinkAncillaryPacket>> packets_;
};

}  // namespace

IDeckLinkVideoInputFrame* newInputFrame(CapturedFrame frame) { return new InputFrame(std::move(frame)); }

IDeckLinkAudioInputPacket* newAudioPacket(std::vector<std::int32_t> samples, std::int32_t sampleFrames,
                                          std::int64_t packetTimeUs)
{
    return new AudioPacket(std::move(samples), sampleFrames, packetTimeUs);
}

IDeckLinkTimecode* newTimecode(const TimecodeValue& value) { return new Timecode(value); }

IDeckLinkAncillaryPacket* newPacket(const RigPacket& packet) { return new Packet(packet); }

IDeckLinkAncillaryPacketIterator* newPacketIterator(std::vector<Ref<IDeckLinkAncillaryPacket>> packets)
{
    return new PacketIterator(std::move(packets));
}

IDeckLinkMutableVideoFrame* newOutputFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                                           PixelFormat format, std::uint32_t flags)
{
    // Returns null once the limit of live frames is reached, so callers must test for it. A client
    // that never releases its frames meets this on the request after the 1024th.
    if (liveObjects(ObjectKind::OutputFrame) >= kMaxOutputFrames)
        return nullptr;
    return new OutputFrame(width, height, rowBytes, format, flags);
}

// Works through the public interfaces alone, so the frame need not be an OutputFrame. The pointer
// must not be null. A part that the rules exclude or the frame does not supply is left empty in
// the result instead of making the read fail.
std::shared_ptr<ShownFrame> readFrame(IDeckLinkVideoFrame* frame, const WireRules& rules)
{
    auto shown = std::make_shared<ShownFrame>();
    shown->width = frame->GetWidth();
    shown->height = frame->GetHeight();
    shown->rowBytes = frame->GetRowBytes();
    shown->pixelFormat = frame->GetPixelFormat();
    void* bytes = nullptr;
    if (rules.withPicture && frame->GetBytes(&bytes) == S_OK && bytes) {
        const auto* start = static_cast<const std::uint8_t*>(bytes);
        // Copies the full rows, padding included, so the frame must provide at least rowBytes
        // times height bytes.
        shown->bytes.assign(start, start + std::size_t(shown->rowBytes) * std::size_t(shown->height));
    }
    for (const TimecodeFormat format : kTimecodeFormats) {
        const bool rp188 = format == TimecodeFormat::Rp188Vitc1 || format == TimecodeFormat::Rp188Ltc ||
                           format == TimecodeFormat::Rp188Vitc2;
        const bool vitc = format == TimecodeFormat::Vitc || format == TimecodeFormat::VitcField2;
        // Decides whether the wire would carry this format. VITC needs a picture of at most 576
        // lines: with both vitc and rp188 set, a 1080-line frame keeps its RP188 timecodes and
        // loses its VITC ones. The high frame rate format needs rp188 as well as highFrameRate.
        const bool carried = (rp188 && rules.rp188) || (vitc && rules.vitc && shown->height <= 576) ||
                             (format == TimecodeFormat::Rp188HighFrameRate && rules.rp188 && rules.highFrameRate);
        Ref<IDeckLinkTimecode> timecode;
        // The frame is not asked at all for a format that is not carried, since the test stops at
        // the first true condition.
        if (!carried || frame->GetTimecode(format, timecode.out()) != S_OK || !timecode)
            continue;
        TimecodeValue value{.format = format};
        timecode->GetComponents(&value.hours, &value.minutes, &value.seconds, &value.frames);
        value.flags = timecode->GetFlags();
        timecode->GetTimecodeUserBits(&value.userBits);
        shown->timecodes.push_back(value);
    }
    // Under packetsOnlyIn10Bit, a frame in any format but 10-bit YUV yields no packets, even if
    // some are attached.
    if (rules.withPackets && (!rules.packetsOnlyIn10Bit || shown->pixelFormat == PixelFormat::Yuv10Bit)) {
        const auto packets = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(frame);
        Ref<IDeckLinkAncillaryPacketIterator> iterator;
        if (packets && packets->GetPacketIterator(iterator.out()) == S_OK && iterator) {
            Ref<IDeckLinkAncillaryPacket> packet;
            // The count is tested before Next, so no packet is fetched and then dropped. It also
            // ends the loop for an iterator that never reports its end.
            while (shown->packets.size() < 255 && iterator->Next(packet.out()) == S_OK && packet) {
                RigPacket p{packet->GetDID(), packet->GetSDID(), packet->GetLineNumber(), {}};
                const void* data = nullptr;
                std::uint32_t size = 0;
                // A packet that cannot give 8-bit data is still recorded, with its identifiers and
                // an empty payload. A longer payload is cut: of 300 bytes the first 255 are kept.
                if (packet->GetBytes(AncillaryFormat::EightBit, &data, &size) == S_OK && data)
                    p.bytes.assign(static_cast<const std::uint8_t*>(data),
                                   static_cast<const std::uint8_t*>(data) + std::min<std::uint32_t>(size, 255));
                shown->packets.push_back(std::move(p));
            }
        }
    }
    // The flag is required as well as the interface, so metadata on a frame whose flags lack it is
    // ignored.
    if (rules.withHdr && (frame->GetFlags() & FrameContainsHdrMetadata)) {
        const auto metadata = queryInterface<IDeckLinkVideoFrameMetadataExtensions>(frame);
        if (metadata) {
            RigHdr hdr;
            std::int64_t value = 0;
            if (metadata->GetInt(FrameMetadataId::Eotf, &value) == S_OK)
                hdr.eotf = value;
            // A value other than Rec.2020 or Rec.601 is recorded as Rec.709. If the frame does not
            // answer, hdr keeps its initial colour space.
            if (metadata->GetInt(FrameMetadataId::ColourSpace, &value) == S_OK)
                hdr.colourSpace = value == std::int64_t(ColourSpace::Rec2020) ? "Rec.2020"
                                  : value == std::int64_t(ColourSpace::Rec601) ? "Rec.601"
                                                                               : "Rec.709";
            for (const FrameMetadataId id : kHdrItems) {
                double item = 0;
                // Only items the frame answers are stored, so an absent entry means not supplied
                // and is not confused with 0.
                if (metadata->GetFloat(id, &item) == S_OK)
                    hdr.items[id] = item;
            }
            shown->hdr = std::move(hdr);
        }
    }
    return shown;
}

}  // namespace kvn::decklink::sim
