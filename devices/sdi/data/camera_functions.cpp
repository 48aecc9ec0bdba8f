/*
 * Turns text commands into camera-control packets for the running outputs, and changes the tally
 * setting and the camera number of an input. A control command is cut into tokens, its camera is
 * taken from the text or from the input, and its values are checked against the parameter table
 * before encoding. The encoded bytes then go to the queue of each output under outputsMutex. Bad
 * input ends in fail(), which throws, so code after a check relies on it having passed.
 */
#include "devices/sdi/data/camera_functions.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_errors.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/data/settings_store.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kvn::sdi {

namespace {

// Lies outside the single-camera range 1..254, so it can't collide with a real number.
constexpr int kAllCameras = 255;
constexpr int kColourCorrection = 8;

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char above 0x7F can be.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Two space-separated tokens, then the rest of the text as it is.
std::vector<std::string> tokens(const std::string& value)
{
    // For example "All Lift 0.1 0.2" gives "All", "Lift" and "0.1 0.2". Runs of spaces between
    // tokens are skipped, and a blank value gives an empty list.
    std::vector<std::string> out;
    std::size_t at = 0;
    const auto skipSpaces = [&] {
        while (at < value.size() && value[at] == ' ')
            ++at;
    };
    for (int k = 0; k < 2; ++k) {
        skipSpaces();
        if (at >= value.size())
            return out;
        // With no further space, find returns npos, and min turns that into the end of the text.
        const std::size_t end = std::min(value.find(' ', at), value.size());
        out.push_back(value.substr(at, end - at));
        at = end;
    }
    skipSpaces();
    if (at < value.size())
        out.push_back(value.substr(at));
    return out;
}

// The values of a command: pieces cut at ',' and ' ', each's leading number.
std::vector<double> numbersOf(const std::string& text)
{
    std::vector<double> out;
    std::string piece;
    // The added comma flushes the last piece. Empty pieces are dropped, so "0.1, 0.2" gives two
    // values, not three.
    for (const char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!piece.empty())
                out.push_back(std::strtod(piece.c_str(), nullptr));
            piece.clear();
        } else {
            piece += c;
        }
    }
    return out;
}

}  // namespace

int parseCameraNumber(std::string_view text)
{
    if (lowered(text) == "all")
        return kAllCameras;
    // At most three digits, so atoi below can't overflow; signs and spaces are refused too. "007"
    // is accepted as 7.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        fail(SdiError::CameraNumberOrAll);
    const int n = std::atoi(std::string(text).c_str());
    if (n == kAllCameras)
        return kAllCameras;
    if (n < 1 || n > 254)
        fail(SdiError::CameraNumberOrAll);
    return n;
}

// All checks and the encoding come before the lock is taken, so a refused command reaches no
// queue.
void sendCameraCommand(int camera, const std::string& name, std::vector<double> numbers, bool relative,
                       const std::string& text)
{
    const CameraParam* param = findCameraParam(name);
    if (!param)
        fail("Unknown camera parameter " + name +
             " (Iris, Focus, AutoFocus, Zoom, Gain, ISO, WhiteBalance, ShutterSpeed, Lift, Gamma, ColorGain, "
             "ColorBars \u2026)");
    const auto n = std::size_t(std::max(param->count, 0));
    // Surplus values are dropped without an error; a parameter with a count of 0 keeps its list as
    // it is.
    if (n > 0 && numbers.size() > n)
        numbers.resize(n);
    if (param->dataType != kCameraVoid && param->dataType != kCameraString && numbers.empty())
        fail(param->name + " needs a value");
    if (param->dataType != kCameraString && n > 0 && numbers.size() < n) {
        // With n = 4, a single 0.2 becomes 0.2, 0.2, 0.2, 0.2, while two or three values are still
        // refused.
        if (param->group == kColourCorrection && n == 4 && numbers.size() == 1)
            numbers.assign(4, numbers.front());  // one value sets red, green, blue and luma alike
        else
            fail(param->name + " takes " + std::to_string(n) + " values (" + param->description + ")");
    }
    const Bytes command = encodeCameraCommand(camera, param->group, param->parameter, param->dataType, relative ? 1 : 0,
                                              numbers, text);
    int queued = 0;
    {
        // Held only while the same bytes are appended to each queue; the count is looked at after
        // the lock is released.
        const std::lock_guard lock(outputsMutex);
        for (auto& [index, r] : outputs) {
            r.cameraCommandQueue.push_back(command);
            ++queued;
        }
    }
    if (queued == 0)
        fail(SdiError::NoOutput);
}

void cameraControl(const Store& store, const std::string& value, const std::string& inputKey)
{
    std::vector<std::string> t = tokens(value);
    int camera = 0;
    if (!inputKey.empty()) {
        const InputState* input = store.inputByKey(inputKey);
        if (!input)
            fail(SdiError::InputNotFound);
        camera = cameraNumberOf(store, inputKey);
        if (camera == 0)
            fail("Input " + input->title + " has no Blackmagic camera number (Input Settings \u25B8 SDI Data)");
        // The input already decides the camera, so a leading number or All, as in the form without
        // an input, is discarded and doesn't get read as the parameter name.
        if (!t.empty() && (std::isdigit(static_cast<unsigned char>(t[0][0])) || t[0] == "All" || t[0] == "all"))
            t.erase(t.begin());
    } else {
        if (t.empty())
            fail(SdiError::CameraControlValue);
        camera = parseCameraNumber(t[0]);
        t.erase(t.begin());
    }
    if (t.empty())
        fail(SdiError::ParameterMissing);
    const std::string& name = t[0];
    std::string text = t.size() > 1 ? t[1] : std::string();
    bool relative = false;
    // The prefix asks for a change relative to the present value: "+=0.1" sends 0.1 with the
    // relative flag set.
    if (text.starts_with("+=")) {
        relative = true;
        text.erase(0, 2);
    }
    const CameraParam* param = findCameraParam(name);
    std::vector<double> numbers;
    // A string parameter keeps its text unparsed. An unknown name is let through here because
    // sendCameraCommand looks it up again and reports it.
    if (!param || param->dataType != kCameraString)
        numbers = numbersOf(text);
    sendCameraCommand(camera, name, std::move(numbers), relative, text);
}

void cameraTally(Store& store, const std::string& value)
{
    // Starts from the full settings, so applySettings receives the other values along with the new
    // tally. A missing tally entry counts as on, so toggling it gives off.
    Json patch = settingsJson();
    if (value == "On")
        patch["tally"] = true;
    else if (value == "Off")
        patch["tally"] = false;
    else
        patch["tally"] = !patch.value("tally", true);
    applySettings(store, patch);
}

void cameraNumber(Store& store, const std::string& value, const std::string& inputKey)
{
    if (inputKey.empty() || !store.inputByKey(inputKey))
        fail(SdiError::InputNotFound);
    const long long n = value.empty() ? 0 : std::strtoll(value.c_str(), nullptr, 10);
    // Checked as long long, before the narrowing to int; strtoll clamps a huge number to its
    // limits, so that is refused here as well.
    if (n < 0 || n > 254)
        fail(SdiError::CameraNumberValue);
    setCameraNumber(store, inputKey, int(n));
}

}  // namespace kvn::sdi
