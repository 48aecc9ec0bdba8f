#pragma once
// Where DeckLink capture and playout meet the SDI data services: what each
// captured frame carries beside its picture (timecodes, PsF, colour space,
// HDR metadata, ancillary packets), the description of an input's signal,
// the end of an input; the start and end of an output, what each played
// frame is to carry and whether it was shown, and the SDI settings the
// outputs open with. The SDI data module installs its DeviceHooks once;
// until then the calls do nothing (no data for a frame, 10-bit frames not
// wanted, timecode on). The hooks sit in an atomically swapped shared
// pointer, so the capture and playout threads that call them never wait
// on the installer; the module guards its own records.
#include "model/json.h"
#include "render/view_kind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvn::sdi {

struct InputTimecode {
    std::string format;  // "RP188 HFR", "RP188 VITC1", "RP188 LTC", "RP188 VITC2", "VITC", "VITC field 2", "Serial (RS-422)"
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t frames = 0;  // above 30.5 fps counted in frames, not frame pairs (but "RP188 HFR")
    bool dropFrame = false;
    bool fieldMark = false;
    bool colourFrame = false;
    bool valid = true;
    std::int32_t userBits = 0;
    bool recordingTriggered = false;
    bool embedRecordingTrigger = false;
};

struct InputPacket {
    std::uint8_t did = 0;
    std::uint8_t sdid = 0;
    std::int32_t line = 0;
    std::uint8_t dataStream = 0;
    std::vector<std::uint8_t> bytes;  // user data words as 8-bit values
};

struct InputFrameData {
    std::vector<InputTimecode> timecodes;  // in the order of the formats above
    std::vector<InputPacket> packets;      // empty unless packetsRead
    bool packetsRead = false;
    bool psf = false;
    JsonValue hdr;            // null, or {"eotf", "transfer", "redX" … "maxFALL"}
    std::string colourSpace;  // "Rec.601", "Rec.709", "Rec.2020" or empty
};

// A DeckLink output as the SDI data module keeps it.
struct OutputDesc {
    ViewKind view;
    double frameRate = 25;
    bool interlaced = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string deviceName;
};

struct AncPacketData {
    std::uint8_t did = 0;
    std::uint8_t sdid = 0;
    std::uint32_t line = 0;
    std::uint8_t dataStream = 0;
    std::vector<std::uint8_t> payload;  // user data words as 8-bit values
};

// What one played frame carries.
struct OutputFrameData {
    bool hasTimecode = false;
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::int32_t frames = 0;  // above 30.5 fps counted in frames, not frame pairs
    bool dropFrame = false;
    std::uint32_t userBits = 0;
    bool recordTrigger = false;  // embed the recording trigger
    bool recording = false;      // the trigger is set
    std::vector<AncPacketData> packets;
    bool hdr = false;
    std::int32_t eotf = 0;
    std::string colourSpace = "Rec.709";
    double redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0, whiteX = 0, whiteY = 0;
    double maxMasteringLuminance = 0, minMasteringLuminance = 0, maxContentLightLevel = 0, maxFrameAverageLightLevel = 0;
};

// What the SDI data module answers; each call may come from any thread.
class DeviceHooks {
public:
    virtual ~DeviceHooks();
    virtual void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps);
    virtual void setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal);
    virtual void forgetInput(const std::string& inputId);
    virtual void outputStarted(int output, const OutputDesc& desc, const Json& features);
    virtual void outputStopped(int output);
    virtual OutputFrameData prepareOutputFrame(int output, const OutputDesc& desc, std::uint64_t sequence,
                                               std::int64_t slot);
    virtual void outputFrameCompleted(int output, std::uint64_t sequence, bool dropped);
    virtual bool tenBitWanted();
    virtual bool timecodeOn();
};

// Installs (or, with null, removes) the hooks.
void installDeviceHooks(std::shared_ptr<DeviceHooks> hooks);

// Capture thread: one frame's data, at the input's frame rate.
void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps);
// The input's current signal, keys in the order described in decklink_frame_data.h.
void setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal);
// The input's source is gone.
void forgetInput(const std::string& inputId);

// GUI thread: output `output` (the External index) started, with the card's
// features {"timecode", "ancillary", "tenBitFrames", "needsTenBitForAncillary",
// "hdrMetadata", "highFrameRateTimecode"}; and stopped.
void outputStarted(int output, const OutputDesc& desc, const Json& features);
void outputStopped(int output);
// Playout thread: what frame `sequence` carries; `slot` is its place on the
// card's timeline, -1 for a frame shown at once.
OutputFrameData prepareOutputFrame(int output, const OutputDesc& desc, std::uint64_t sequence, std::int64_t slot);
// Driver or playout thread: the frame was shown, or lost (`dropped`).
void outputFrameCompleted(int output, std::uint64_t sequence, bool dropped);
// The SDI settings: 10-bit frames on cards that carry ancillary data only
// in them (false without the module); timecode on (true without it).
bool tenBitWanted();
bool timecodeOn();

}  // namespace kvn::sdi
