/*
 * Describes running outputs from their Runner's counters, as a text line, a JSON object and a
 * health level, and tells which inputs and outputs use a device. The output reports look the
 * Runner up by slot index first and give an empty, null or good answer when none runs. For device
 * usage, deviceUsers gathers all users once and deviceUsageText picks those of one key, so one
 * gathering can serve several devices.
 */
#include "devices/decklink/decklink_output.h"

#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/device_documents.h"
#include "devices/decklink/playout_runner.h"
#include "model/input_state.h"

#include <QStringList>
#include <nlohmann/json.hpp>

namespace kvn::decklink {

QString renderToCardText(const Runner& runner)
{
    // No latency has been measured before the first frame. Afterwards 41.27 gives ", ≈41.3 ms
    // render→card", with the comma in front because the text is appended to the status line.
    if (runner.frames() == 0)
        return {};
    return QStringLiteral(", \u2248%1 ms render\u2192card").arg(runner.renderToCardMs(), 0, 'f', 1);
}

namespace {
// Both limits are exclusive: a share of exactly 0.01 is still good, 0.05 is amber, and red begins
// above 0.10.
constexpr double kAmberShare = 0.01;
constexpr double kRedShare = 0.10;
}  // namespace

std::string outputStatusText(int n)
{
    const Runner* runner = runningOutput(n);
    if (!runner)
        return {};
    return QStringLiteral("%1 %2 \u2014 %3 frames, %4 repeated, %5 dropped, %6 late%7")
        .arg(runner->deviceName(), runner->modeName())
        .arg(runner->frames())
        .arg(runner->repeated())
        .arg(runner->dropped())
        .arg(runner->late())
        .arg(renderToCardText(*runner))
        .toStdString();
}

RendererHealth playoutHealth(const Runner& runner)
{
    // The share covers a recent window and not the totals, so the health recovers once old trouble
    // has left the window.
    const double share = runner.recentTroubleShare();
    return share > kRedShare ? RendererHealth::Red : share > kAmberShare ? RendererHealth::Amber : RendererHealth::Good;
}

RendererHealth outputHealth(int n)
{
    const Runner* runner = runningOutput(n);
    // Good also stands for an output that is not running, so health alone does not tell whether
    // one plays.
    return runner ? playoutHealth(*runner) : RendererHealth::Good;
}

const char* healthName(RendererHealth health)
{
    switch (health) {
    case RendererHealth::Amber: return "amber";
    case RendererHealth::Red: return "red";
    // Leaves the switch for the common return, which also answers for a value outside the
    // enumeration.
    case RendererHealth::Good: break;
    }
    return "good";
}

Json outputCardJson(int n)
{
    const Runner* runner = runningOutput(n);
    if (!runner)
        return nullptr;
    // The counters are read one after another while playout goes on, so they need not belong to
    // the same frame.
    return Json{{"frames", std::uint64_t(runner->frames())},
                {"repeated", std::uint64_t(runner->repeated())},
                {"dropped", std::uint64_t(runner->dropped())},
                {"late", std::uint64_t(runner->late())},
                {"packets", std::uint64_t(runner->packets())},
                {"troubleShare", runner->recentTroubleShare()},
                {"health", healthName(playoutHealth(*runner))}};
}

DeviceUsers deviceUsers(const std::vector<InputState>& inputs)
{
    DeviceUsers users;
    for (const InputState& input : inputs) {
        if (input.type != "DeckLink")
            continue;
        DeviceUsers::Input entry;
        entry.number = input.number;
        entry.device = input.source.deviceId.value_or("");
        // The parameters are optional and free-form: a missing or non-string keyDevice leaves the
        // entry without a key device.
        if (input.source.params && input.source.params->isObject()) {
            const Json& params = input.source.params->get();
            const auto found = params.find("keyDevice");
            if (found != params.end() && found->is_string())
                entry.keyDevice = found->get<std::string>();
        }
        users.inputs.push_back(std::move(entry));
    }
    // The dereference relies on each listed output still running when it is looked up.
    for (const int n : runningOutputs())
        users.outputs.emplace_back(n, runningOutput(n)->config().device);
    return users;
}

QString deviceUsageText(const QString& key, const DeviceUsers& users)
{
    const std::string wanted = key.toStdString();
    QStringList found;
    for (const DeviceUsers::Input& input : users.inputs) {
        // An input that uses the device for both picture and key is listed once, as "input 3 key".
        const bool keyed = input.keyDevice == wanted;
        if (input.device == wanted || keyed)
            found << QStringLiteral("input %1%2").arg(input.number).arg(keyed ? QStringLiteral(" key") : QString());
    }
    // Index 0 reads "External" without a number, index 1 reads "External 2".
    for (const auto& [n, device] : users.outputs)
        if (device == wanted)
            found << (n == 0 ? QStringLiteral("External") : QStringLiteral("External %1").arg(n + 1));
    return found.join(QStringLiteral(", "));
}

std::vector<ExternalRendererDevice> rendererDevices()
{
    std::vector<ExternalRendererDevice> list;
    requestDocuments();  // the in-use texts of the next listing
    for (const DeviceInfo& device : devices(false)) {
        if (!device.canPlay)
            continue;
        ExternalRendererDevice entry;
        entry.id = "decklink:" + device.key.toStdString();
        entry.label = deviceLine(device, publishedState(device.key), deviceUsage(device.key)).toStdString();
        // Comes before the card's own connectors; migrateOutputs writes the same name for an old
        // "Auto" connection.
        entry.ports.push_back("Default");
        for (const QString& name : connectionNames(device.outputConnections))
            entry.ports.push_back(name.toStdString());
        entry.keying = device.internalKeying || device.externalKeying;
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace kvn::decklink
