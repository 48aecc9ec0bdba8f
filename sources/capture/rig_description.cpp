/*
 * Lets scripts drive the test doubles for cameras, permissions and audio devices through text
 * commands. Each command function parses its JSON inside guarded, builds plain structs with the
 * small converters above it, and passes them to the platform layer. Keys left out mostly take
 * defaults, while malformed JSON or a value of the wrong type throws and comes back as an error
 * text.
 */
#include "sources/capture/rig_description.h"

#include "platform/camera_rig.h"
#include "platform/null_audio.h"
#include "platform/permissions.h"
#include "model/json.h"

#include <QColor>
#include <QString>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

using nlohmann::json;

std::uint32_t colourOf(const json& value)
{
    // Takes whatever QColor can parse, names such as "red" included; a string it can't read
    // becomes opaque black.
    const QColor c(QString::fromStdString(value.get<std::string>()));
    return c.isValid() ? c.rgba() : 0xFF000000u;
}

RigFormat formatOf(const json& f)
{
    RigFormat format;
    format.subtype = f.value("subtype", "UYVY");
    format.width = f.value("width", 0);
    format.height = f.value("height", 0);
    format.fps = f.value("fps", 0.0);
    format.minFps = f.value("minFps", 0.0);
    format.maxFps = f.value("maxFps", 0.0);
    format.interlaced = f.value("interlaced", false);
    return format;
}

RigDevice deviceOf(const json& d)
{
    RigDevice device;
    device.id = d.value("id", "");
    device.name = d.value("name", "");
    // Set only when given, so that a device without the key keeps RigDevice's own default.
    if (d.contains("colour"))
        device.colour = colourOf(d["colour"]);
    // An unknown word counts as "opens".
    const std::string answer = d.value("answer", "opens");
    device.answer = answer == "hangs" ? RigAnswer::Hangs : answer == "refuses" ? RigAnswer::Refuses : RigAnswer::Opens;
    // The code is a string of hex digits, so "80070005" becomes 2147942405. A JSON number here, or
    // text that doesn't start as hex, throws and fails the whole command.
    device.refuseCode = std::uint32_t(std::stoul(d.value("refuseCode", "80070005"), nullptr, 16));
    device.mediaFoundation = d.value("mediaFoundation", true);
    device.decodesMjpg = d.value("decodesMjpg", true);
    device.plugged = d.value("plugged", true);
    for (const auto& f : d.value("formats", json::array()))
        device.formats.push_back(formatOf(f));
    return device;
}

PermissionStatus statusOf(const std::string& text)
{
    return text == "denied" ? PermissionStatus::Denied
           : text == "undetermined" ? PermissionStatus::Undetermined
                                    : PermissionStatus::Granted;
}

NullSignal signalOf(const std::string& text)
{
    return text == "tone" ? NullSignal::Tone : text == "marks" ? NullSignal::ChannelMarks : NullSignal::Silence;
}

template <class Run>
std::string guarded(const std::string& text, Run run)
{
    // Parsing and running share one try block, so a syntax error, a missing at() key and a failed
    // stoul all reach the script in the same form.
    try {
        return run(kvn::parseJson(text));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

std::string runRigCommand(const std::string& text)
{
    return guarded(text, [](const json& command) -> std::string {
        // The keys are tested in a fixed order and the first one present decides; a command with
        // both "devices" and "reset" only installs.
        if (command.contains("devices")) {
            std::vector<RigDevice> devices;
            // Every device is converted before install is called, so one bad entry leaves the
            // current rig untouched.
            for (const auto& d : command["devices"])
                devices.push_back(deviceOf(d));
            rig::install(std::move(devices));
            return "ok";
        }
        if (command.contains("reset")) {
            rig::reset();
            return "ok";
        }
        // Stays false when the rig doesn't know the device, which the last line turns into an
        // error text.
        bool done = false;
        if (command.contains("unplug"))
            done = rig::setPlugged(command["unplug"].get<std::string>(), false);
        else if (command.contains("plug"))
            done = rig::setPlugged(command["plug"].get<std::string>(), true);
        else if (command.contains("colour"))
            done = rig::setColour(command["colour"].value("device", ""), colourOf(command["colour"].at("colour")));
        else if (command.contains("changeFormat"))
            done = rig::changeFormat(command["changeFormat"].value("device", ""),
                                     formatOf(command["changeFormat"].at("format")));
        else
            return "error: unknown rig command";
        return done ? "ok" : "error: no such device";
    });
}

std::string runPermissionCommand(const std::string& text)
{
    // "clear" and "checks" are bare words rather than JSON, so they must be caught before the
    // parser would reject them.
    if (text == "clear") {
        clearPermissionDouble();
        return "ok";
    }
    if (text == "checks")
        return json{{"Camera", permissionChecks(PermissionKind::Camera)},
                    {"Microphone", permissionChecks(PermissionKind::Microphone)}}
            .dump();
    return guarded(text, [](const json& command) -> std::string {
        const auto kind = command.value("kind", "Camera") == "Microphone" ? PermissionKind::Microphone
                                                                          : PermissionKind::Camera;
        const std::string status = command.value("status", "granted");
        // Without "answer" the status is used for both: {"status": "denied"} gives denied twice,
        // while {"status": "undetermined", "answer": "denied"} keeps them apart. Unknown words
        // count as granted.
        setPermissionDouble(kind, statusOf(status), statusOf(command.value("answer", status)));
        return "ok";
    });
}

std::string runNullAudioCommand(const std::string& text)
{
    return guarded(text, [](const json& list) -> std::string {
        // The list is filled completely before it replaces the old one, so an error midway changes
        // nothing. An empty array installs an empty list.
        std::vector<NullAudioDevice> devices;
        for (const auto& d : list) {
            NullAudioDevice device;
            device.name = d.value("name", "");
            device.playback = d.value("playback", false);
            device.channels = d.value("channels", 2);
            device.signal = signalOf(d.value("signal", "silence"));
            device.isDefault = d.value("default", false);
            devices.push_back(device);
        }
        setNullAudioDevices(std::move(devices));
        return "ok";
    });
}

}  // namespace kvn
