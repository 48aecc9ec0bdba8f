/*
 * Turns a function name and its Value into calls that start or stop DeckLink outputs. The run
 * handlers pass the current settings to runExternals, which has resolveExternals turn the Value
 * into slot indices and then works through them in order. Indices are zero-based inside, while the
 * numbers users type and read in errors are one higher. Errors leave as ApiError: an unmatched
 * Value before any output is touched, failed starts only after the whole list was tried.
 */
#include "devices/decklink/output_functions.h"

#include "devices/decklink/capture_self_test.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/playout_host.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/later_reply.h"
#include "model/store.h"

#include <algorithm>

namespace kvn::decklink {

namespace {

constexpr const char* kStart = "DeckLinkOutputStart";
constexpr const char* kStop = "DeckLinkOutputStop";
constexpr const char* kToggle = "DeckLinkOutputStartStop";
constexpr const char* kSelfTest = "__DeckLinkCaptureTest";

struct OutputFunction {
    const char* name;
    const char* help;
};
// The self-test is not in this table: it takes no Value, is hidden and needs the compositor, so it
// is appended after the loop.
constexpr OutputFunction kOutputFunctions[] = {
    {kStart, "Start the DeckLink External Renderers without External. Value = External number (1-4) or device name "
             "(empty = all)."},
    {kStop, "Stop DeckLink External Renderers. Value = External number (1-4) or device name (empty = all)."},
    {kToggle, "Start or stop DeckLink External Renderers. Value = External number (1-4) or device name (empty = all)."},
};

bool isDeckLinkSlot(const ExternalOutput& slot)
{
    // Nine is the length of "decklink:", so the size test keeps substr(9) in resolveExternals
    // within the string; a device with nothing after the prefix passes with an empty key.
    return slot.renderer && slot.device.size() >= 9 && slot.device.rfind(kDeckLinkPrefix, 0) == 0;
}

}  // namespace

std::vector<int> resolveExternals(const std::string& value, bool stop, const std::vector<ExternalOutput>& slots,
                                  const std::vector<int>& running,
                                  const std::function<std::optional<QString>(const QString& key)>& displayName)
{
    // Taken from what runs and not from the settings, so an output is still stopped after its slot
    // was changed or switched off. With nothing running the list is empty and no error is raised.
    if (stop && value.empty())
        return running;
    std::vector<int> taken;
    const std::size_t count = std::min(kDeckLinkExternals, slots.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!isDeckLinkSlot(slots[i]))
            continue;
        const QString key = QString::fromStdString(slots[i].device.substr(9));
        // Value "2" matches index 1 by number without a look-up; every other DeckLink slot is
        // still compared by display name. An unknown device gives no name and so cannot match.
        const std::optional<QString> name = value.empty() || value == std::to_string(i + 1) ? std::nullopt : displayName(key);
        if (value.empty() || value == std::to_string(i + 1) || (name && *name == QString::fromStdString(value)))
            taken.push_back(int(i));
    }
    if (taken.empty())
        throw ApiError(value.empty()
                           ? "No External tab uses a DeckLink device (Settings \u25B8 External Output \u25B8 External Renderer)"
                           : "DeckLink output not found: " + value);
    return taken;
}

void runExternals(const std::string& function, const std::string& value, const AppSettings& settings)
{
    PlayoutHost& host = outputHost();
    const std::vector<int> running = runningOutputs();
    const std::vector<int> targets =
        resolveExternals(value, function == kStop, settings.external.outputs, running, [&host](const QString& key) {
            const std::optional<DeviceInfo> device = host.findDevice(key);
            return device ? std::optional<QString>(device->displayName) : std::nullopt;
        });
    // Decided once, before the loop changes anything: with External 1 running and External 2 idle,
    // a toggle over both stops both and starts neither.
    const bool anyRunning = std::any_of(targets.begin(), targets.end(), [](int n) { return runningOutput(n) != nullptr; });
    const bool start = function == kStart || (function == kToggle && !anyRunning);
    std::vector<std::string> errors;
    for (const int n : targets) {
        if (!start) {
            stopOutput(n);
            continue;
        }
        QString error;
        // The index is within the slots here: a start gets its targets from the loop over them,
        // and the list of running outputs is handed through only for a stop.
        const ExternalOutput& slot = settings.external.outputs[std::size_t(n)];
        if (!startOutput(n, outCfgFromExternal(n, slot, settings), &error))
            errors.push_back("External " + std::to_string(n + 1) + ": " + error.toStdString());
    }
    if (errors.empty())
        return;
    std::string joined;
    for (const std::string& error : errors)
        joined += (joined.empty() ? "" : "; ") + error;
    throw ApiError(joined);
}

std::vector<FunctionRegistration> outputFunctionRegistrations(std::function<Compositor*()> compositor)
{
    std::vector<FunctionRegistration> list;
    for (const OutputFunction& function : kOutputFunctions)
        list.push_back({.name = function.name,
                        .help = function.help,
                        .params = {FunctionParam::Value},
                        .run = [name = std::string(function.name)](FunctionContext& context) {
                            // The settings are read at each call, so a change made after
                            // registration counts.
                            runExternals(name, context.value, context.engine.store().settings);
                        }});
    list.push_back({.name = kSelfTest,
                    .run =
                        [compositor](FunctionContext& call) {
                            // Either the getter itself is empty or it has no compositor to give
                            // yet.
                            if (!compositor || !compositor())
                                throw ApiError("captureNow returned no frame");
                            runCaptureSelfTest(compositor, &call.engine, answerLater());
                        },
                    .role = FunctionRole::Hidden});
    return list;
}

}  // namespace kvn::decklink
