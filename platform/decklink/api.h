#pragma once
// The DeckLink API as this program uses it: the driver's interfaces
// (devices, their attributes, status and configuration, display modes,
// capture, playout, frames, timecodes, ancillary packets, the keyer) and
// the callbacks the program implements. Names follow the vendor's API one
// to one; texts are UTF-8 std::string, integers fixed-size. Every call
// that returns a result has failed unless it returns S_OK. Outputs named
// `IDeckLinkX** out` hand the caller a reference of its own.
#include "platform/decklink/api_base.h"
#include "platform/decklink/codes.h"

#include <cstdint>
#include <string>

namespace kvn::decklink {

class IDeckLink;
class IDeckLinkDisplayMode;
class IDeckLinkAncillaryPacket;

class IDeckLinkIterator : public IUnknown {
public:
    static constexpr IID iid{0x50FB36CD, 0x3063, 0x4B73, {0xBD, 0xBB, 0x95, 0x80, 0x87, 0xF2, 0xD8, 0xBA}};
    static constexpr std::string_view name = "IDeckLinkIterator";
    // The next device; S_FALSE after the last.
    virtual HRESULT Next(IDeckLink** device) = 0;
};

// Asked of the iterator.
class IDeckLinkAPIInformation : public IUnknown {
public:
    static constexpr IID iid{0x5C6B50EA, 0x6920, 0x5E06, {0x83, 0x8E, 0xB4, 0x14, 0xD6, 0xFA, 0x5C, 0x00}};
    static constexpr std::string_view name = "IDeckLinkAPIInformation";
    virtual HRESULT GetFlag(ApiInformationId id, bool* value) = 0;
    virtual HRESULT GetInt(ApiInformationId id, std::int64_t* value) = 0;
    virtual HRESULT GetFloat(ApiInformationId id, double* value) = 0;
    virtual HRESULT GetString(ApiInformationId id, std::string* value) = 0;
};

// One device (one connector group of a card); asked for the interfaces below.
class IDeckLink : public IUnknown {
public:
    static constexpr IID iid{0x1DFB2E7E, 0xA322, 0x56B1, {0x9C, 0xE4, 0xBB, 0x02, 0xE9, 0x98, 0x91, 0xF9}};
    static constexpr std::string_view name = "IDeckLink";
    virtual HRESULT GetModelName(std::string* name) = 0;
    virtual HRESULT GetDisplayName(std::string* name) = 0;
};

class IDeckLinkProfileAttributes : public IUnknown {
public:
    static constexpr IID iid{0x1D1A3E68, 0x4D6D, 0x5543, {0xBB, 0x6F, 0x8F, 0x4A, 0x2F, 0x54, 0x21, 0x1D}};
    static constexpr std::string_view name = "IDeckLinkProfileAttributes";
    virtual HRESULT GetFlag(AttributeId id, bool* value) = 0;
    virtual HRESULT GetInt(AttributeId id, std::int64_t* value) = 0;
    virtual HRESULT GetFloat(AttributeId id, double* value) = 0;
    virtual HRESULT GetString(AttributeId id, std::string* value) = 0;
};

class IDeckLinkStatus : public IUnknown {
public:
    static constexpr IID iid{0x0C305895, 0x86D5, 0x5F1D, {0xBA, 0xAD, 0xCE, 0xCD, 0x53, 0x43, 0x42, 0x24}};
    static constexpr std::string_view name = "IDeckLinkStatus";
    virtual HRESULT GetFlag(StatusId id, bool* value) = 0;
    virtual HRESULT GetInt(StatusId id, std::int64_t* value) = 0;
    // With a null buffer only `*size` is set; otherwise up to `*size` bytes
    // are copied and `*size` becomes the item's size.
    virtual HRESULT GetBytes(StatusId id, void* buffer, std::uint32_t* size) = 0;
};

class IDeckLinkConfiguration : public IUnknown {
public:
    static constexpr IID iid{0x7057097B, 0x68C9, 0x5460, {0xAD, 0xE6, 0xCF, 0xB1, 0x18, 0x85, 0x7C, 0x48}};
    static constexpr std::string_view name = "IDeckLinkConfiguration";
    virtual HRESULT GetFlag(ConfigurationId id, bool* value) = 0;
    virtual HRESULT GetInt(ConfigurationId id, std::int64_t* value) = 0;
    virtual HRESULT SetFlag(ConfigurationId id, bool value) = 0;
    virtual HRESULT SetInt(ConfigurationId id, std::int64_t value) = 0;
};

class IDeckLinkDisplayMode : public IUnknown {
public:
    static constexpr IID iid{0x664EC0D0, 0xC76C, 0x5F78, {0x92, 0x75, 0xAB, 0x31, 0xDD, 0xC0, 0x91, 0x45}};
    static constexpr std::string_view name = "IDeckLinkDisplayMode";
    virtual HRESULT GetName(std::string* name) = 0;
    virtual DisplayMode GetDisplayMode() = 0;
    virtual std::int32_t GetWidth() = 0;
    virtual std::int32_t GetHeight() = 0;
    // Frames per second = timeScale / frameDuration.
    virtual HRESULT GetFrameRate(std::int64_t* frameDuration, std::int64_t* timeScale) = 0;
    virtual FieldDominance GetFieldDominance() = 0;
};

class IDeckLinkDisplayModeIterator : public IUnknown {
public:
    static constexpr IID iid{0x69AE6034, 0xDCFB, 0x57E2, {0xA0, 0x43, 0x6E, 0x65, 0xBD, 0xA8, 0xB2, 0xFF}};
    static constexpr std::string_view name = "IDeckLinkDisplayModeIterator";
    virtual HRESULT Next(IDeckLinkDisplayMode** mode) = 0;  // S_FALSE after the last
};

class IDeckLinkTimecode : public IUnknown {
public:
    static constexpr IID iid{0xCEB4DD95, 0x059A, 0x578D, {0xAC, 0x5D, 0x66, 0x97, 0x90, 0x41, 0x21, 0x0A}};
    static constexpr std::string_view name = "IDeckLinkTimecode";
    virtual HRESULT GetComponents(std::uint8_t* hours, std::uint8_t* minutes, std::uint8_t* seconds,
                                  std::uint8_t* frames) = 0;
    virtual std::uint32_t GetFlags() = 0;  // TimecodeFlags
    virtual HRESULT GetTimecodeUserBits(std::uint32_t* userBits) = 0;
};

// The older whole-VANC buffer of a frame; frames pass it on, the program does not read it.
class IDeckLinkVideoFrameAncillary : public IUnknown {
public:
    static constexpr IID iid{0x4E98A036, 0x92E1, 0x5A1C, {0x9C, 0x52, 0xAE, 0xAC, 0xD8, 0x4A, 0x20, 0xA9}};
    static constexpr std::string_view name = "IDeckLinkVideoFrameAncillary";
};

class IDeckLinkVideoFrame : public IUnknown {
public:
    static constexpr IID iid{0xA934D326, 0x1D47, 0x53FE, {0xAE, 0xCA, 0x52, 0x86, 0xFD, 0x42, 0xAA, 0x7A}};
    static constexpr std::string_view name = "IDeckLinkVideoFrame";
    virtual std::int32_t GetWidth() = 0;
    virtual std::int32_t GetHeight() = 0;
    virtual std::int32_t GetRowBytes() = 0;
    virtual PixelFormat GetPixelFormat() = 0;
    virtual std::uint32_t GetFlags() = 0;  // FrameFlags
    virtual HRESULT GetBytes(void** buffer) = 0;
    virtual HRESULT GetTimecode(TimecodeFormat format, IDeckLinkTimecode** timecode) = 0;
    virtual HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) = 0;
};

// A frame made by IDeckLinkOutput::CreateVideoFrame.
class IDeckLinkMutableVideoFrame : public IDeckLinkVideoFrame {
public:
    static constexpr IID iid{0x908D7008, 0x7099, 0x541D, {0xAA, 0x59, 0x7A, 0xA0, 0x01, 0x48, 0xF3, 0x47}};
    static constexpr std::string_view name = "IDeckLinkMutableVideoFrame";
    virtual HRESULT SetFlags(std::uint32_t flags) = 0;
    virtual HRESULT SetTimecodeFromComponents(TimecodeFormat format, std::uint8_t hours, std::uint8_t minutes,
                                              std::uint8_t seconds, std::uint8_t frames, std::uint32_t flags) = 0;
    virtual HRESULT SetTimecodeUserBits(TimecodeFormat format, std::uint32_t userBits) = 0;
};

class IDeckLinkVideoInputFrame : public IDeckLinkVideoFrame {
public:
    static constexpr IID iid{0x3ED4AFEF, 0xEFBB, 0x5981, {0x84, 0xF2, 0xAA, 0x01, 0x66, 0xF8, 0x72, 0xCB}};
    static constexpr std::string_view name = "IDeckLinkVideoInputFrame";
    // When the frame was captured on the device's hardware clock, in `timeScale` units a second.
    virtual HRESULT GetHardwareReferenceTimestamp(std::int64_t timeScale, std::int64_t* frameTime,
                                                  std::int64_t* frameDuration) = 0;
};

// Asked of a frame: its colour space and HDR metadata.
class IDeckLinkVideoFrameMetadataExtensions : public IUnknown {
public:
    static constexpr IID iid{0x00CD63D3, 0xD1C2, 0x5FC0, {0x8E, 0xB4, 0xBA, 0x26, 0xC3, 0x80, 0xB7, 0x83}};
    static constexpr std::string_view name = "IDeckLinkVideoFrameMetadataExtensions";
    virtual HRESULT GetInt(FrameMetadataId id, std::int64_t* value) = 0;
    virtual HRESULT GetFloat(FrameMetadataId id, double* value) = 0;
    virtual HRESULT GetFlag(FrameMetadataId id, bool* value) = 0;
    virtual HRESULT GetString(FrameMetadataId id, std::string* value) = 0;
    virtual HRESULT GetBytes(FrameMetadataId id, void* buffer, std::uint32_t* size) = 0;
};

class IDeckLinkAncillaryPacket : public IUnknown {
public:
    static constexpr IID iid{0xB562283F, 0x9EC7, 0x50AD, {0x82, 0x83, 0x63, 0x25, 0xB3, 0xC7, 0x57, 0xC4}};
    static constexpr std::string_view name = "IDeckLinkAncillaryPacket";
    // The user data words; each out value is written when its pointer is given.
    virtual HRESULT GetBytes(AncillaryFormat format, const void** data, std::uint32_t* size) = 0;
    virtual std::uint8_t GetDID() = 0;
    virtual std::uint8_t GetSDID() = 0;
    virtual std::uint32_t GetLineNumber() = 0;
    virtual std::uint8_t GetDataStreamIndex() = 0;
};

class IDeckLinkAncillaryPacketIterator : public IUnknown {
public:
    static constexpr IID iid{0xA2486470, 0xFEEB, 0x54D7, {0x87, 0xDF, 0x0A, 0xBD, 0x85, 0xD7, 0xDD, 0xA1}};
    static constexpr std::string_view name = "IDeckLinkAncillaryPacketIterator";
    virtual HRESULT Next(IDeckLinkAncillaryPacket** packet) = 0;  // S_FALSE after the last
};

// Asked of a frame: its ancillary packets (read on input, attached on output).
class IDeckLinkVideoFrameAncillaryPackets : public IUnknown {
public:
    static constexpr IID iid{0x7EBC51B5, 0xAA7C, 0x5BFD, {0x85, 0xAA, 0xBA, 0x06, 0x0C, 0x91, 0xBA, 0xFB}};
    static constexpr std::string_view name = "IDeckLinkVideoFrameAncillaryPackets";
    virtual HRESULT GetPacketIterator(IDeckLinkAncillaryPacketIterator** iterator) = 0;
    virtual HRESULT GetFirstPacketByID(std::uint8_t did, std::uint8_t sdid, IDeckLinkAncillaryPacket** packet) = 0;
    virtual HRESULT AttachPacket(IDeckLinkAncillaryPacket* packet) = 0;  // the frame adds a reference
    virtual HRESULT DetachPacket(IDeckLinkAncillaryPacket* packet) = 0;
    virtual HRESULT DetachAllPackets() = 0;
};

class IDeckLinkAudioInputPacket : public IUnknown {
public:
    static constexpr IID iid{0x1ED004C5, 0xDB5E, 0x5D37, {0x85, 0x18, 0x55, 0x6A, 0xF6, 0x1F, 0xC7, 0xC6}};
    static constexpr std::string_view name = "IDeckLinkAudioInputPacket";
    virtual std::int32_t GetSampleFrameCount() = 0;
    virtual HRESULT GetBytes(void** buffer) = 0;  // interleaved samples of the enabled type and channels
    virtual HRESULT GetPacketTime(std::int64_t* packetTime, std::int64_t timeScale) = 0;
};

// Implemented by the program; called on a thread of the driver. No call
// comes after IDeckLinkInput::StopStreams has returned.
class IDeckLinkInputCallback : public IUnknown {
public:
    static constexpr IID iid{0xA6C002B7, 0x5A5E, 0x5B74, {0xB2, 0x04, 0x0F, 0x46, 0x97, 0x32, 0xD8, 0x9D}};
    static constexpr std::string_view name = "IDeckLinkInputCallback";
    // events: FormatChangedEvents; detectedSignalFlags: DetectedFormat bits.
    virtual HRESULT VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* newMode,
                                            std::uint32_t detectedSignalFlags) = 0;
    // Either may be null. The driver releases both after the call; keep one with AddRef.
    virtual HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* videoFrame,
                                           IDeckLinkAudioInputPacket* audioPacket) = 0;
};

class IDeckLinkInput : public IUnknown {
public:
    static constexpr IID iid{0x2DA69CAF, 0x37DD, 0x55BA, {0xA0, 0x9F, 0x14, 0x01, 0xB6, 0x72, 0xFE, 0x95}};
    static constexpr std::string_view name = "IDeckLinkInput";
    virtual HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) = 0;
    virtual HRESULT SetCallback(IDeckLinkInputCallback* callback) = 0;  // the driver keeps a reference
    virtual HRESULT EnableVideoInput(DisplayMode mode, PixelFormat pixelFormat, std::uint32_t flags) = 0;
    virtual HRESULT DisableVideoInput() = 0;
    virtual HRESULT EnableAudioInput(std::uint32_t sampleRate, AudioSampleType sampleType, std::uint32_t channels) = 0;
    virtual HRESULT DisableAudioInput() = 0;
    virtual HRESULT StartStreams() = 0;
    virtual HRESULT StopStreams() = 0;
    virtual HRESULT PauseStreams() = 0;
    virtual HRESULT FlushStreams() = 0;
    virtual HRESULT GetHardwareReferenceClock(std::int64_t timeScale, std::int64_t* hardwareTime,
                                              std::int64_t* timeInFrame, std::int64_t* ticksPerFrame) = 0;
};

// Implemented by the program; called on a thread of the driver. No call
// comes after IDeckLinkOutput::StopScheduledPlayback has returned.
class IDeckLinkVideoOutputCallback : public IUnknown {
public:
    static constexpr IID iid{0x49608928, 0xEA16, 0x530C, {0xA1, 0xE5, 0x26, 0x0E, 0xAE, 0x2A, 0x98, 0x1B}};
    static constexpr std::string_view name = "IDeckLinkVideoOutputCallback";
    virtual HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* completedFrame, CompletionResult result) = 0;
    virtual HRESULT ScheduledPlaybackHasStopped() = 0;
};

class IDeckLinkOutput : public IUnknown {
public:
    static constexpr IID iid{0xF5544529, 0x6266, 0x5B76, {0x83, 0xCE, 0xD4, 0xA5, 0x88, 0x7D, 0x6C, 0xC7}};
    static constexpr std::string_view name = "IDeckLinkOutput";
    virtual HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) = 0;
    virtual HRESULT EnableVideoOutput(DisplayMode mode, std::uint32_t flags) = 0;  // VideoOutputFlags
    virtual HRESULT DisableVideoOutput() = 0;
    virtual HRESULT CreateVideoFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                                     PixelFormat pixelFormat, std::uint32_t flags,
                                     IDeckLinkMutableVideoFrame** frame) = 0;
    // Shows the frame from the next frame boundary on; the driver has its content when the call returns.
    virtual HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame* frame) = 0;
    // The driver keeps a reference until it reports the frame completed.
    virtual HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, std::int64_t displayTime,
                                       std::int64_t displayDuration, std::int64_t timeScale) = 0;
    virtual HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) = 0;
    virtual HRESULT GetBufferedVideoFrameCount(std::uint32_t* count) = 0;
    virtual HRESULT EnableAudioOutput(std::uint32_t sampleRate, AudioSampleType sampleType, std::uint32_t channels,
                                      AudioOutputStreamType streamType) = 0;
    virtual HRESULT DisableAudioOutput() = 0;
    virtual HRESULT WriteAudioSamplesSync(const void* buffer, std::uint32_t sampleFrameCount,
                                          std::uint32_t* sampleFramesWritten) = 0;
    virtual HRESULT ScheduleAudioSamples(const void* buffer, std::uint32_t sampleFrameCount, std::int64_t streamTime,
                                         std::int64_t timeScale, std::uint32_t* sampleFramesWritten) = 0;
    virtual HRESULT GetBufferedAudioSampleFrameCount(std::uint32_t* sampleFrameCount) = 0;
    virtual HRESULT StartScheduledPlayback(std::int64_t playbackStartTime, std::int64_t timeScale,
                                           double playbackSpeed) = 0;
    virtual HRESULT StopScheduledPlayback(std::int64_t stopPlaybackAtTime, std::int64_t* actualStopTime,
                                          std::int64_t timeScale) = 0;
    virtual HRESULT GetScheduledStreamTime(std::int64_t desiredTimeScale, std::int64_t* streamTime,
                                           double* playbackSpeed) = 0;
};

class IDeckLinkKeyer : public IUnknown {
public:
    static constexpr IID iid{0x4A124715, 0x8C16, 0x5381, {0x9F, 0x37, 0x1A, 0x97, 0xAF, 0x93, 0xCC, 0x47}};
    static constexpr std::string_view name = "IDeckLinkKeyer";
    virtual HRESULT Enable(bool isExternal) = 0;
    virtual HRESULT SetLevel(std::uint8_t level) = 0;
    virtual HRESULT Disable() = 0;
};

}  // namespace kvn::decklink
