#pragma once
// The data module's side of the DeckLink input hooks: every captured frame
// (or a frame of the "sdiFeed" test hook) updates its input's record, the
// signal description replaces the record's, and an input's end removes it.
// Installed once by the module start (installDeviceHooks); a plain object,
// so tests call it directly.
#include "devices/decklink/sdi_hooks.h"

#include <string>

namespace kvn::sdi {

class RecordHooks : public DeviceHooks {
public:
    // Capture thread: holds inputsMutex for the whole frame. The frame's
    // timecodes replace the record's (a frame without any leaves them to
    // age); every packet is counted under its DID/SDID and decoded only
    // when its payload changed; CDPs and OP-47 packets feed the caption and
    // teletext decoders; SCTE-104 and camera-control packets become events;
    // a frame whose packets were read joins the history the outputs pass
    // on. Malformed packets never fail.
    void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps) override;
    // Replaces the record's signal description (making the record).
    void setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal) override;
    // Removes the record; nothing for a key without one.
    void forgetInput(const std::string& inputId) override;
};

}  // namespace kvn::sdi
