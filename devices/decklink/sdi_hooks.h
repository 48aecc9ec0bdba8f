#pragma once
// Where DeckLink capture meets the SDI data services: what each captured
// frame carries beside its picture (timecodes, PsF, colour space, HDR
// metadata, ancillary packets), the description of an input's signal, and
// the end of an input. The SDI data module installs its DeviceHooks once;
// until then the calls do nothing. The hooks sit in an atomically swapped
// shared pointer, so the capture threads that call them never wait on the
// installer; the module guards its own records.
#include "model/json.h"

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

// What the SDI data module answers; each call may come from any thread.
class DeviceHooks {
public:
    virtual ~DeviceHooks();
    virtual void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps);
    virtual void setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal);
    virtual void forgetInput(const std::string& inputId);
};

// Installs (or, with null, removes) the hooks.
void installDeviceHooks(std::shared_ptr<DeviceHooks> hooks);

// Capture thread: one frame's data, at the input's frame rate.
void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps);
// The input's current signal, keys in the order described in decklink_frame_data.h.
void setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal);
// The input's source is gone.
void forgetInput(const std::string& inputId);

}  // namespace kvn::sdi
