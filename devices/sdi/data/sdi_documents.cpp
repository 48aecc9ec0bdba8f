#include "devices/sdi/data/sdi_documents.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_documents.h"
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/data/clean_text.h"
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/data/tile_badges.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/timecode.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace kvn::sdi {

namespace {

constexpr double kRateShownMs = 1500;  // a kind not seen for longer shows 0 per second
constexpr std::size_t kBytesShown = 64;

Json jsonOf(const JsonValue& value) { return cleanJson(value.get()); }

Json timecodesJson(const std::vector<TimecodeEntry>& timecodes)
{
    Json out = Json::array();
    for (const TimecodeEntry& e : timecodes)
        out.push_back({{"kind", cleanText(e.kind)},
                       {"timecode", timecodeText(e.timecode)},
                       {"userBits", userBitsText(e.userBits)},
                       {"dropFrame", e.timecode.dropFrame},
                       {"fieldMark", e.timecode.fieldMark},
                       {"colorFrame", e.timecode.colorFrame},
                       {"recordingTrigger", e.recordingTrigger},
                       {"recording", e.recording}});
    return out;
}

std::string packetId(std::uint8_t did, std::uint8_t sdid)
{
    char id[5];
    std::snprintf(id, sizeof id, "%02X%02X", did, sdid);
    return id;
}

Json ancJson(const InputRecord& r, double now)
{
    Json out = Json::array();
    for (const auto& [key, stat] : r.packets) {
        const auto did = std::uint8_t(key >> 8), sdid = std::uint8_t(key & 0xFF);
        const AncName name = ancName(did, sdid);
        Json info = jsonOf(stat.decoded);
        std::string text;
        if (info.is_object())
            if (const auto t = info.find("text"); t != info.end() && t->is_string())
                text = t->get<std::string>();
        Json entry = Json::object();
        entry["did"] = did;
        entry["sdid"] = sdid;
        entry["id"] = packetId(did, sdid);
        entry["name"] = name.name;
        entry["standard"] = name.standard;
        entry["group"] = name.category;
        entry["count"] = stat.count;
        entry["perSecond"] = now - stat.lastMs > kRateShownMs ? 0.0 : stat.perSecond;
        entry["lines"] = stat.lines;
        entry["stream"] = stat.last.stream;
        entry["ageMs"] = now - stat.lastMs;
        entry["length"] = stat.last.data.size();
        entry["bytes"] = hexDump(stat.last.data, kBytesShown);
        entry["text"] = std::move(text);
        entry["info"] = std::move(info);
        out.push_back(std::move(entry));
    }
    return out;
}

Json captionsJson(const InputRecord& r)
{
    Json out = Json::object();
    for (int channel = 1; channel <= 4; ++channel)
        out["CC" + std::to_string(channel)] = cleanText(cea608Text(r.captions, channel));
    for (int service = 1; service <= 6; ++service)
        out["S" + std::to_string(service)] = cleanText(serviceText(r.captions, service));
    out["active"] = activeCaptionChannels(r.captions);
    out["teletext"] = cleanText(r.teletext.pageText(0));
    out["teletextPage"] = r.teletext.shownPage();
    Json pages = Json::array();
    for (const int page : r.teletext.pageNumbers())
        pages.push_back(std::to_string(page));
    out["teletextPages"] = std::move(pages);
    return out;
}

// What the status shows of one output, copied under the outputs lock.
struct OutputSummary {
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

std::vector<OutputSummary> outputSummaries()
{
    std::vector<OutputSummary> out;
    const std::lock_guard lock(outputsMutex);
    for (const auto& [index, r] : outputs)
        out.push_back({index, r.desc.deviceName, r.desc.frameRate, r.timecodeText, r.framesPrepared, r.packetCounts, r.resentAfterDrop,
                       !r.captionEncoder.queue608.empty() || !r.captionEncoder.queue708.empty(),
                       !r.teletextEncoder.queue.empty(), r.cameraCommandQueue.size(), r.caps});
    return out;
}

Json outputsJson()
{
    Json out = Json::array();
    // The card is asked after the outputs lock is released: its playout
    // takes that lock while it holds its own.
    const OutputCardHook& card = outputCardHook();
    for (const OutputSummary& o : outputSummaries()) {
        Json entry = {{"external", o.index + 1},
                      {"device", cleanText(o.device)},
                      {"fps", o.fps},
                      {"timecode", o.timecode},
                      {"frames", o.frames},
                      {"packets", o.packets},
                      {"resentAfterDrop", o.resentAfterDrop},
                      {"captionsQueued", o.captionsQueued},
                      {"teletextQueued", o.teletextQueued},
                      {"cameraCommandsQueued", o.cameraCommandsQueued},
                      {"caps", o.caps.isNull() ? Json::object() : jsonOf(o.caps)}};
        if (card)
            entry["card"] = cleanJson(card(o.index));
        out.push_back(std::move(entry));
    }
    return out;
}

// The status documents the device thread last read (a new read is asked
// for); the driver is never called from here.
Json devicesJson()
{
    Json out = Json::array();
    if (!decklink::driverResponsive())
        return out;
    decklink::requestDocuments();
    for (const decklink::DeviceInfo& device : decklink::devices())
        out.push_back(decklink::publishedStatus(device));
    return out;
}

}  // namespace

Json packetLogJson(double nowMs, const std::deque<JsonValue>& log)
{
    Json out = Json::array();
    for (const JsonValue& entry : log) {
        Json event = cleanJson(entry.get());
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

Json recordJson(const InputRecord& r, const TileOptions& options, double now)
{
    const TimecodeEntry* current = currentTimecode(r, now);
    return {{"capturing", now - r.lastFrameMs < kCapturingMs},
            {"fps", r.fps},
            {"frames", r.frames},
            {"packetsRead", r.packetsRead},
            {"captionFramesLost", r.captionFramesLost},
            {"captionFramesRepeated", r.captionFramesRepeated},
            {"timecodes", timecodesJson(r.timecodes)},
            {"timecode", current ? timecodeText(current->timecode) : std::string()},
            {"camRecording", isCamRecording(r, options.camRecFrom, now)},
            {"camRecFrom", cleanText(options.camRecFrom)},
            {"tile", {{"camRec", options.camRec}, {"camRecBlink", options.camRecBlink}, {"timecode", options.timecode}}},
            {"format", jsonOf(r.signal)},
            {"psf", r.psf},
            {"colorspace", cleanText(r.colorspace)},
            {"hdr", jsonOf(r.hdr)},
            {"anc", ancJson(r, now)},
            {"captions", captionsJson(r)},
            {"scte104", packetLogJson(now, r.scte104Events)},
            {"cameraControl", packetLogJson(now, r.cameraControlEvents)},
            {"tally", jsonOf(r.tally)},
            {"afd", jsonOf(r.afd)},
            {"payloadId", jsonOf(r.payloadId)}};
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
    doc["captureMode"] = cleanText(inputDataMode(store, inputKey));
    doc["camera"] = cameraNumberOf(store, inputKey);
    InputRecord copy;
    if (!copyInputRecord(inputKey, copy)) {
        doc["capturing"] = false;
        return doc;
    }
    doc.update(recordJson(copy, tileOptions(store, inputKey), steadyNowMs()));
    return doc;
}

Json statusJson(const Store& store, double fps)
{
    Json inputsDoc = Json::array();
    for (const InputState& input : store.state.inputs)
        if (input.type == "DeckLink")
            inputsDoc.push_back(inputJson(store, input.key));
    return {{"inputs", std::move(inputsDoc)},
            {"settings", cleanJson(settingsJson())},
            {"timecode", outputTimecodeText(fps)},
            {"outputs", outputsJson()},
            {"devices", devicesJson()}};
}

}  // namespace kvn::sdi
