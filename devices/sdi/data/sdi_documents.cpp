#include "devices/sdi/data/sdi_documents.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_documents.h"
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/timecode.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

Json jsonOf(const JsonValue& value) { return value.get(); }

Json timecodesJson(const std::vector<TimecodeEntry>& timecodes)
{
    Json out = Json::array();
    for (const TimecodeEntry& e : timecodes)
        out.push_back({{"kind", e.kind},
                       {"timecode", timecodeText(e.timecode)},
                       {"userBits", userBitsText(e.userBits)},
                       {"dropFrame", e.timecode.dropFrame},
                       {"fieldMark", e.timecode.fieldMark},
                       {"colorFrame", e.timecode.colorFrame},
                       {"recordingTrigger", e.recordingTrigger},
                       {"recording", e.recording}});
    return out;
}

// The members a record gives, from a copy taken under the lock.
void addRecord(Json& doc, const InputRecord& r, double now)
{
    const TimecodeEntry* current = currentTimecode(r, now);
    doc["capturing"] = now - r.lastFrameMs < kCapturingMs;
    doc["fps"] = r.fps;
    doc["frames"] = r.frames;
    doc["packetsRead"] = r.packetsRead;
    doc["captionFramesLost"] = r.captionFramesLost;
    doc["captionFramesRepeated"] = r.captionFramesRepeated;
    doc["timecodes"] = timecodesJson(r.timecodes);
    doc["timecode"] = current ? timecodeText(current->timecode) : std::string();
    doc["format"] = jsonOf(r.signal);
    doc["psf"] = r.psf;
    doc["colorspace"] = r.colorspace;
    doc["hdr"] = jsonOf(r.hdr);
    doc["scte104"] = packetLogJson(now, r.scte104Events);
    doc["cameraControl"] = packetLogJson(now, r.cameraControlEvents);
    doc["tally"] = jsonOf(r.tally);
    doc["afd"] = jsonOf(r.afd);
    doc["payloadId"] = jsonOf(r.payloadId);
}

Json outputJson(int index, const OutputRecord& r)
{
    return {{"external", index + 1},
            {"device", r.device},
            {"fps", r.fps},
            {"timecode", r.timecodeText},
            {"frames", r.framesPrepared},
            {"packets", r.packetCounts},
            {"resentAfterDrop", r.resentAfterDrop},
            {"captionsQueued", !r.captionEncoder.queue608.empty() || !r.captionEncoder.queue708.empty()},
            {"teletextQueued", !r.teletextEncoder.queue.empty()},
            {"cameraCommandsQueued", r.cameraCommandQueue.size()},
            {"caps", jsonOf(r.caps)}};
}

Json outputsJson()
{
    Json out = Json::array();
    const std::lock_guard lock(outputsMutex);
    for (const auto& [index, record] : outputs)
        out.push_back(outputJson(index, record));
    return out;
}

Json devicesJson()
{
    Json out = Json::array();
    if (!decklink::driverResponsive())
        return out;
    for (const decklink::DeviceInfo& device : decklink::devices())
        out.push_back(decklink::statusJson(device));
    return out;
}

}  // namespace

Json packetLogJson(double nowMs, const std::deque<JsonValue>& log)
{
    Json out = Json::array();
    for (const JsonValue& entry : log) {
        Json event = entry.get();
        double age = 0;
        if (event.is_object()) {
            if (const auto at = event.find("at"); at != event.end()) {
                age = at->is_number() ? nowMs - at->get<double>() : 0;
                event.erase(at);
            }
            event["ageMs"] = age;
        }
        out.push_back(std::move(event));
    }
    return out;
}

Json inputJson(const Store& store, const std::string& inputKey)
{
    Json doc = Json::object();
    if (const InputState* input = store.inputByKey(inputKey)) {
        doc["key"] = input->key;
        doc["number"] = input->number;
        doc["title"] = input->title;
        doc["device"] = input->source.deviceLabel.value_or("");
    }
    doc["captureMode"] = inputDataMode(store, inputKey);
    doc["camera"] = cameraNumberOf(store, inputKey);
    InputRecord copy;
    {
        const std::lock_guard lock(inputsMutex);
        const auto it = inputs.find(inputKey);
        if (it == inputs.end()) {
            doc["capturing"] = false;
            return doc;
        }
        copy = it->second;
    }
    addRecord(doc, copy, steadyNowMs());
    return doc;
}

Json statusJson(const Store& store, double fps)
{
    Json inputsDoc = Json::array();
    for (const InputState& input : store.state.inputs)
        if (input.type == "DeckLink")
            inputsDoc.push_back(inputJson(store, input.key));
    return {{"inputs", std::move(inputsDoc)},
            {"settings", settingsJson()},
            {"timecode", outputTimecodeText(fps)},
            {"outputs", outputsJson()},
            {"devices", devicesJson()}};
}

}  // namespace kvn::sdi
