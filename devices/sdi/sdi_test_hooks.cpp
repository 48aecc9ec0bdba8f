// The test hooks of the SDI codecs, for scripts of the test harness (which
// alone calls test hooks); each answers a JSON object:
//   "sdi.timecode"  {"text"[, "rate"]}, {"frames", "rate", "drop"} or {"ms", "fps"}
//                   -> {"text", "frames", "valid"}
//   "sdi.camera"    {"camera", "name", "values", "operation", "text"} -> {"hex"} or {"error"}
//   "sdi.captions"  {"texts", "fps", "frames"} -> {"cdps": [hex per frame]}: one encoder
//                   sends each text, then makes each frame's cc_data and CDP;
//                   {"cdps": [hex...]} -> {"CC1".."CC4", "S1".."S6", "active"[, "errors"]}
//                   from a fresh decoder.
#include "app/test_hooks.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/captions.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/hook_args.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/timecode.h"
#include "model/json.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

using namespace hooks;

// Longest run the captions hook makes: ten minutes at 60 fps.
constexpr double kMaxFrames = 36000;

// The keys are tried in the order "text", "frames", "ms", and the first one present decides how
// the argument is read. Each branch also settles the rate that turns the timecode back into a
// frame count for the answer.
std::string timecodeHook(const std::string& arg)
{
    std::string error;
    const Json j = argumentObject(arg, error);
    if (!error.empty())
        return errorJson(error);
    Timecode tc;
    int rate = 30;
    if (j.contains("text")) {
        tc = parseTimecode(text(j, "text"));
        // An explicit "rate" wins; without it the rate is derived from "fps", which defaults to
        // 30.
        rate = j.contains("rate") ? integer(j, "rate", 30) : nominalRate(number(j, "fps", 30));
    } else if (j.contains("frames")) {
        rate = integer(j, "rate", 30);
        const double frames = number(j, "frames", 0);
        // Converting NaN or a value beyond 64 bits to an integer is undefined behaviour, so both
        // are refused first; 9e18 lies just under 2^63, about 9.22e18.
        if (!std::isfinite(frames) || std::fabs(frames) > 9e18)
            return errorJson("frames out of range");
        tc = framesToTimecode(static_cast<std::int64_t>(frames), rate, flag(j, "drop"));
    } else if (j.contains("ms")) {
        const double fps = number(j, "fps", 25);
        tc = timecodeFromMs(number(j, "ms", 0), fps);
        rate = nominalRate(fps);
    } else {
        return errorJson("text, frames or ms missing");
    }
    // An invalid timecode answers with frames 0, so a script has to look at "valid" to tell it
    // from a real frame 0.
    return dumpJson(Json{{"text", timecodeText(tc)}, {"frames", tc.valid ? tc.timecodeToFrames(rate) : 0},
                         {"valid", tc.valid}});
}

std::string cameraHook(const std::string& arg)
{
    std::string error;
    const Json j = argumentObject(arg, error);
    if (!error.empty())
        return errorJson(error);
    const std::string name = text(j, "name");
    const CameraParam* param = findCameraParam(name);
    // The entry found by name supplies the group, parameter and data type of the command, so
    // nothing can be encoded without it.
    if (!param)
        return errorJson("Unknown camera parameter " + name);
    std::vector<double> values;
    if (const auto it = j.find("values"); it != j.end() && it->is_array()) {
        // An element that is not a number becomes 0 instead of being skipped, so the values after
        // it keep their positions.
        for (const Json& v : *it)
            values.push_back(v.is_number() ? v.get<double>() : 0.0);
    }
    // The word "offset" stands for operation 1; otherwise the key is read as an integer, with 0 as
    // the default.
    const int operation = text(j, "operation") == "offset" ? 1 : integer(j, "operation", 0);
    const Bytes command = encodeCameraCommand(integer(j, "camera", 1), param->group,
                                              param->parameter, param->dataType, operation, values, text(j, "text"));
    return dumpJson(Json{{"hex", hexDump(command, command.size())}});
}

std::string encodeCaptions(const Json& j)
{
    const double fps = number(j, "fps", 30000.0 / 1001);
    const int rateCode = cdpRateCode(fps);
    if (rateCode == 0)
        return errorJson("no CDP frame rate for " + std::to_string(fps) + " fps");
    const double frames = number(j, "frames", 0);
    // The range test is negated so that NaN, for which both comparisons are false, is refused too.
    // A fraction is cut off in the loop below: 2.9 gives two frames.
    if (!(frames >= 0 && frames <= kMaxFrames))
        return errorJson("frames 0 to 36000");
    CaptionEncoder encoder;
    if (const auto it = j.find("texts"); it != j.end() && it->is_array()) {
        for (const Json& t : *it) {
            // An element that is not a string is skipped here, whereas decodeCaptions gives up on
            // the whole list.
            if (t.is_string())
                encoder.sendText(t.get<std::string>());
        }
    }
    Json cdps = Json::array();
    std::vector<CcTriple> triples;
    for (int frame = 0; frame < static_cast<int>(frames); ++frame) {
        nextCcData(encoder, triples, rateCode, frame);
        // The frame number doubles as the 16-bit sequence count; with at most 36000 frames it ends
        // at 35999 and cannot wrap.
        const Bytes cdp = buildCdp(triples, rateCode, static_cast<std::uint16_t>(frame), nullptr);
        cdps.push_back(hexDump(cdp, cdp.size()));
    }
    return dumpJson(Json{{"cdps", cdps}});
}

std::string decodeCaptions(const Json& list)
{
    CaptionDecoder decoder;
    Json errors = Json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // One wrong element ends the call with an error, and whatever the earlier packets decoded
        // to is dropped.
        if (!list[i].is_string())
            return errorJson("cdps holds hexadecimal texts");
        const CdpInfo info = parseCdp(parseHex(list[i].get<std::string>(), nullptr));
        // The error text and the ok flag are looked at separately, so a packet can be reported and
        // still have its captions decoded. The number in front of the message is the packet's
        // index in the list, counted from 0.
        if (!info.error.empty())
            errors.push_back(std::to_string(i) + ": " + info.error);
        if (info.ok)
            decodeCcData(decoder, info);
    }
    Json out = Json::object();
    for (int c = 1; c <= 4; ++c)
        out["CC" + std::to_string(c)] = cea608Text(decoder, c);
    for (int s = 1; s <= 6; ++s)
        out["S" + std::to_string(s)] = serviceText(decoder, s);
    out["active"] = activeCaptionChannels(decoder);
    if (!errors.empty())
        out["errors"] = errors;
    return dumpJson(out);
}

std::string captionsHook(const std::string& arg)
{
    std::string error;
    const Json j = argumentObject(arg, error);
    if (!error.empty())
        return errorJson(error);
    // The presence of "cdps" alone selects decoding, even when "texts" is given as well.
    if (const auto it = j.find("cdps"); it != j.end())
        return it->is_array() ? decodeCaptions(*it) : errorJson("cdps holds hexadecimal texts");
    return encodeCaptions(j);
}

// Registration happens as a side effect of initialising this constant, which nothing reads. The &&
// chain stops at the first call that returns false, so the hooks after it would not be registered.
[[maybe_unused]] const bool registered = registerTestHook("sdi.timecode", timecodeHook) &&
                        registerTestHook("sdi.camera", cameraHook) &&
                        registerTestHook("sdi.captions", captionsHook);

}  // namespace

}  // namespace kvn::sdi
