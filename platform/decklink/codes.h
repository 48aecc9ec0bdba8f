#pragma once
// Every code of the DeckLink API this program uses, in one place. Item
// identities, pixel formats, timecode formats and the like are 32-bit
// four-character codes, the first letter the most significant byte
// ('vios' = 0x76696F73); flag sets and small values are plain numbers.
#include <cstdint>
#include <string_view>

namespace kvn::decklink {

constexpr std::uint32_t fourcc(std::string_view code)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | (i < code.size() ? std::uint8_t(code[i]) : std::uint8_t(' '));
    return value;
}

// Profile attributes (IDeckLinkProfileAttributes).
enum class AttributeId : std::uint32_t {
    ModelName = fourcc("mdln"),
    DisplayName = fourcc("dspn"),
    PersistentId = fourcc("peid"),
    NumberOfSubDevices = fourcc("nsbd"),
    SubDeviceIndex = fourcc("subi"),
    VideoIoSupport = fourcc("vios"),              // VideoIoCapture | VideoIoPlayback
    VideoInputConnections = fourcc("vicn"),       // VideoConnection bits
    VideoOutputConnections = fourcc("vocn"),
    AudioInputConnections = fourcc("aicn"),
    AudioOutputConnections = fourcc("aocn"),
    MaximumAudioChannels = fourcc("mach"),
    SupportsInternalKeying = fourcc("keyi"),
    SupportsExternalKeying = fourcc("keye"),
    SupportsInputFormatDetection = fourcc("infd"),
    HasReferenceInput = fourcc("hrin"),
    VancRequires10BitFrames = fourcc("vioY"),     // ancillary data only in 'v210' frames
    SupportsHdrMetadata = fourcc("hdrm"),
    SupportsHighFrameRateTimecode = fourcc("HFRT"),
};

// Live status items (IDeckLinkStatus).
enum class StatusId : std::uint32_t {
    Busy = fourcc("busy"),                        // BusyState bits
    VideoInputSignalLocked = fourcc("visl"),
    DetectedVideoInputMode = fourcc("dvim"),
    DetectedVideoInputFormatFlags = fourcc("dvff"),  // DetectedFormat bits
    DetectedVideoInputFieldDominance = fourcc("dvfd"),
    DetectedColourSpace = fourcc("dscl"),
    DetectedDynamicRange = fourcc("dsdr"),
    DetectedSdiLinkConfiguration = fourcc("dslc"),
    CurrentVideoInputMode = fourcc("cvim"),
    CurrentVideoInputPixelFormat = fourcc("cvip"),
    CurrentVideoInputFlags = fourcc("cvif"),
    CurrentVideoOutputMode = fourcc("cvom"),
    CurrentVideoOutputFlags = fourcc("cvof"),
    CurrentVideoOutputPixelFormat = fourcc("opix"),
    ReferenceSignalLocked = fourcc("refl"),
    ReferenceSignalMode = fourcc("refm"),
    PcieLinkWidth = fourcc("pwid"),
    PcieLinkSpeed = fourcc("plnk"),
    Temperature = fourcc("dtmp"),
    ReceivedEdid = fourcc("edid"),
};

// Configuration items (IDeckLinkConfiguration).
enum class ConfigurationId : std::uint32_t {
    VideoInputConnection = fourcc("vicn"),
    VideoOutputConnection = fourcc("vocn"),
    LowLatencyVideoOutput = fourcc("llvo"),
    FieldFlickerRemoval = fourcc("fdfr"),
};

// IDeckLinkAPIInformation.
enum class ApiInformationId : std::uint32_t {
    Version = fourcc("vers"),  // "12.4.1"
};

enum class PixelFormat : std::uint32_t {
    Yuv8Bit = fourcc("2vuy"),   // Cb Y Cr Y, 8 bits each
    Yuv10Bit = fourcc("v210"),  // three 10-bit components a 32-bit word, rows of ((w + 47) / 48) * 128 bytes
    Bgra8Bit = fourcc("BGRA"),
};

// Formats of IDeckLinkVideoFrame::GetTimecode, in the order a reader asks for them.
enum class TimecodeFormat : std::uint32_t {
    Rp188HighFrameRate = fourcc("rphr"),
    Rp188Vitc1 = fourcc("rpv1"),
    Rp188Ltc = fourcc("rplt"),
    Rp188Vitc2 = fourcc("rp12"),
    Vitc = fourcc("vitc"),
    VitcField2 = fourcc("vit2"),
    Serial = fourcc("seri"),
};
inline constexpr TimecodeFormat kTimecodeFormats[] = {
    TimecodeFormat::Rp188HighFrameRate, TimecodeFormat::Rp188Vitc1, TimecodeFormat::Rp188Ltc,
    TimecodeFormat::Rp188Vitc2,         TimecodeFormat::Vitc,       TimecodeFormat::VitcField2,
    TimecodeFormat::Serial};

enum class FieldDominance : std::uint32_t {
    Unknown = 0,
    LowerFieldFirst = fourcc("lowr"),
    UpperFieldFirst = fourcc("uppr"),
    Progressive = fourcc("prog"),
    ProgressiveSegmentedFrame = fourcc("psf "),
};

// Items of IDeckLinkVideoFrameMetadataExtensions.
enum class FrameMetadataId : std::uint32_t {
    ColourSpace = fourcc("cspc"),  // a ColourSpace
    Eotf = fourcc("eotf"),         // an Eotf
    DisplayPrimariesRedX = fourcc("hdrx"),
    DisplayPrimariesRedY = fourcc("hdry"),
    DisplayPrimariesGreenX = fourcc("hdgx"),
    DisplayPrimariesGreenY = fourcc("hdgy"),
    DisplayPrimariesBlueX = fourcc("hdbx"),
    DisplayPrimariesBlueY = fourcc("hdby"),
    WhitePointX = fourcc("hdwx"),
    WhitePointY = fourcc("hdwy"),
    MaxDisplayMasteringLuminance = fourcc("hdml"),
    MinDisplayMasteringLuminance = fourcc("hmil"),
    MaximumContentLightLevel = fourcc("mcll"),
    MaximumFrameAverageLightLevel = fourcc("fall"),
};
// The floating-point HDR items, in the order readers list them.
inline constexpr FrameMetadataId kHdrItems[] = {
    FrameMetadataId::DisplayPrimariesRedX,   FrameMetadataId::DisplayPrimariesRedY,
    FrameMetadataId::DisplayPrimariesGreenX, FrameMetadataId::DisplayPrimariesGreenY,
    FrameMetadataId::DisplayPrimariesBlueX,  FrameMetadataId::DisplayPrimariesBlueY,
    FrameMetadataId::WhitePointX,            FrameMetadataId::WhitePointY,
    FrameMetadataId::MaxDisplayMasteringLuminance, FrameMetadataId::MinDisplayMasteringLuminance,
    FrameMetadataId::MaximumContentLightLevel,     FrameMetadataId::MaximumFrameAverageLightLevel};

enum class ColourSpace : std::uint32_t {
    Rec601 = fourcc("r601"),
    Rec709 = fourcc("r709"),
    Rec2020 = fourcc("2020"),
};

enum class Eotf : std::int64_t { Sdr = 0, HdrTraditionalGamma = 1, Pq = 2, Hlg = 3 };

enum class AncillaryFormat : std::uint32_t {
    EightBit = fourcc("ui08"),  // user data words as 8-bit values
};

enum class LinkConfiguration : std::uint32_t {
    SingleLink = fourcc("lcsl"),
    DualLink = fourcc("lcdl"),
    QuadLink = fourcc("lcql"),
};

// A display mode's code as the driver gives it; its values are the driver's.
enum class DisplayMode : std::uint32_t {};

enum class CompletionResult : std::uint32_t { Completed = 0, DisplayedLate = 1, Dropped = 2, Flushed = 3 };

enum class AudioSampleType : std::uint32_t { Int16 = 16, Int32 = 32 };
inline constexpr std::uint32_t kAudioSampleRate48kHz = 48000;

enum class AudioOutputStreamType : std::uint32_t { Continuous = 0, ContinuousDontResample = 1, Timestamped = 2 };

// Flag sets, as plain constants so that they combine with | and &.

// Video connections, as connection attributes and items hold them.
inline constexpr std::int64_t VideoConnectionSdi = 1;
inline constexpr std::int64_t VideoConnectionHdmi = 2;
inline constexpr std::int64_t VideoConnectionOpticalSdi = 4;
inline constexpr std::int64_t VideoConnectionComponent = 8;
inline constexpr std::int64_t VideoConnectionComposite = 16;
inline constexpr std::int64_t VideoConnectionSVideo = 32;

// Audio connections.
inline constexpr std::int64_t AudioConnectionEmbedded = 1;
inline constexpr std::int64_t AudioConnectionAesEbu = 2;
inline constexpr std::int64_t AudioConnectionAnalog = 4;
inline constexpr std::int64_t AudioConnectionAnalogXlr = 8;
inline constexpr std::int64_t AudioConnectionAnalogRca = 16;
inline constexpr std::int64_t AudioConnectionMicrophone = 32;
inline constexpr std::int64_t AudioConnectionHeadphones = 64;

// What a device does ('vios').
inline constexpr std::int64_t VideoIoCapture = 1;
inline constexpr std::int64_t VideoIoPlayback = 2;

// Who holds a device ('busy').
inline constexpr std::int64_t BusyCapture = 1;
inline constexpr std::int64_t BusyPlayback = 2;
inline constexpr std::int64_t BusySerialPort = 4;

// Detected dynamic range ('dsdr').
inline constexpr std::int64_t DynamicRangeSdr = 0;
inline constexpr std::int64_t DynamicRangeHdrPq = 1 << 29;
inline constexpr std::int64_t DynamicRangeHdrHlg = 1 << 30;

// Frame flags (IDeckLinkVideoFrame::GetFlags).
inline constexpr std::uint32_t FrameFlagDefault = 0;
inline constexpr std::uint32_t FrameContainsHdrMetadata = 1u << 1;
inline constexpr std::uint32_t FrameCapturedAsPsf = 1u << 30;
inline constexpr std::uint32_t FrameHasNoInputSource = 1u << 31;

// EnableVideoInput flags.
inline constexpr std::uint32_t VideoInputFlagDefault = 0;
inline constexpr std::uint32_t VideoInputEnableFormatDetection = 1;

// EnableVideoOutput flags: ancillary data, and the timecodes to carry.
inline constexpr std::uint32_t VideoOutputFlagDefault = 0;
inline constexpr std::uint32_t VideoOutputVanc = 1;
inline constexpr std::uint32_t VideoOutputVitc = 2;
inline constexpr std::uint32_t VideoOutputRp188 = 4;

// Timecode flags.
inline constexpr std::uint32_t TimecodeIsDropFrame = 1;
inline constexpr std::uint32_t TimecodeFieldMark = 2;
inline constexpr std::uint32_t TimecodeColourFrame = 4;
inline constexpr std::uint32_t TimecodeEmbedRecordingTrigger = 8;
inline constexpr std::uint32_t TimecodeRecordingTriggered = 16;

// What VideoInputFormatChanged reports as changed.
inline constexpr std::uint32_t DisplayModeChanged = 1;
inline constexpr std::uint32_t FieldDominanceChanged = 2;
inline constexpr std::uint32_t ColourspaceChanged = 4;

// What a card detects of a signal (VideoInputFormatChanged, 'dvff').
inline constexpr std::uint32_t DetectedYCbCr422 = 1;
inline constexpr std::uint32_t DetectedRgb444 = 2;
inline constexpr std::uint32_t DetectedDualStream3D = 4;
inline constexpr std::uint32_t Detected12Bit = 8;
inline constexpr std::uint32_t Detected10Bit = 16;
inline constexpr std::uint32_t Detected8Bit = 32;

}  // namespace kvn::decklink
