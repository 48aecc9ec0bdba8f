/*
 * Builds the JSON of the SDI status from shared records that other code keeps changing. inputJson
 * and outputSummaries copy what they need under the mutex of their records and release it before
 * any JSON is built, so a slow document does not hold up the other users of those records.
 * statusJson gathers the parts one after the other, each with its own lock, so the parts may show
 * slightly different moments.
 */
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

// Gives a Json value of its own, so that the document can be changed without touching the record.
Json jsonOf(const JsonValue& value) { return value.get(); }

Json timecodesJson(const std::vector<TimecodeEntry>& timecodes)
{
    // Starts as an array, so an input without timecodes gives [] and not null.
    Json out = Json::array();
    // nlohmann reads a braced list of pairs that each begin with a string as an object, so each
    // entry becomes one object in the array.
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
    // May be null when no timecode is current; "timecode" is then an empty text, while "timecodes"
    // still lists what the record holds.
    const TimecodeEntry* current = currentTimecode(r, now);
    // The same `now` decides this, the current timecode and the ages of the logged events, so they
    // agree within one document.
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

// What the status shows of one output, copied under the outputs lock.
struct OutputSummary {
    // outputSummaries fills these members by position, so a new member or another order must be
    // matched there.
    int index = 0;
    std::string device;
    double fps = 0;
    std::string timecode;
    std::uint64_t frames = 0;
    std::map<std::string, std::uint64_t> packets;
    std::uint64_t resentAfterDrop = 0;
    bool captionsQueued = false;
    bool teletextQueued = false;
    std::size_t cameraCommandsQueued = 0;
    JsonValue caps;
};

// The lock covers only this copying; outputsJson turns the copies into JSON after it is released.
std::vector<OutputSummary> outputSummaries()
{
    std::vector<OutputSummary> out;
    const std::lock_guard lock(outputsMutex);
    // captionsQueued is true when either the 608 or the 708 queue still holds something.
    for (const auto& [index, r] : outputs)
        out.push_back({index, r.device, r.fps, r.timecodeText, r.framesPrepared, r.packetCounts, r.resentAfterDrop,
                       !r.captionEncoder.queue608.empty() || !r.captionEncoder.queue708.empty(),
                       !r.teletextEncoder.queue.empty(), r.cameraCommandQueue.size(), r.caps});
    return out;
}

Json outputsJson()
{
    Json out = Json::array();
    // Outputs are indexed from 0 but shown from 1: index 0 is "external" 1.
    for (const OutputSummary& o : outputSummaries())
        out.push_back({{"external", o.index + 1},
                       {"device", o.device},
                       {"fps", o.fps},
                       {"timecode", o.timecode},
                       {"frames", o.frames},
                       {"packets", o.packets},
                       {"resentAfterDrop", o.resentAfterDrop},
                       {"captionsQueued", o.captionsQueued},
                       {"teletextQueued", o.teletextQueued},
                       {"cameraCommandsQueued", o.cameraCommandsQueued},
                       {"caps", jsonOf(o.caps)}});
    return out;
}

Json devicesJson()
{
    // With an unresponsive driver the list stays empty and the devices are not asked for.
    Json out = Json::array();
    if (!decklink::driverResponsive())
        return out;
    for (const decklink::DeviceInfo& device : decklink::devices())
        out.push_back(decklink::statusJson(device));
    return out;
}

}  // namespace

// `nowMs` must come from the clock that stamped "at"; inputJson passes steadyNowMs(). An event
// with "at" 4200 seen at 5000 gets "ageMs" 800.
Json packetLogJson(double nowMs, const std::deque<JsonValue>& log)
{
    Json out = Json::array();
    for (const JsonValue& entry : log) {
        Json event = entry.get();
        double age = 0;
        // An entry that is no object goes out unchanged, without an age.
        if (event.is_object()) {
            if (const auto at = event.find("at"); at != event.end()) {
                // The age is read before the erase, which invalidates `at`. An "at" that is not a
                // number is removed too and counts as age 0.
                age = at->is_number() ? nowMs - at->get<double>() : 0;
                event.erase(at);
            }
            event["ageMs"] = age;
        }
        out.push_back(std::move(event));
    }
    return out;
}

// The show and the records are looked up separately, so a key the show lacks still gives a
// document, only without key, number, title and device.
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
        // Copies the whole record, because the reference into the map may not be used once the
        // lock is gone.
        copy = it->second;
    }
    addRecord(doc, copy, steadyNowMs());
    return doc;
}

Json statusJson(const Store& store, double fps)
{
    Json inputsDoc = Json::array();
    // Only inputs of type "DeckLink" are listed, each one taking the inputs lock anew.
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
