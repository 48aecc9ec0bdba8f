#include "devices/decklink/output_functions.h"

#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/playout_host.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "render/compositor.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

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
constexpr OutputFunction kOutputFunctions[] = {
    {kStart, "Start the DeckLink External Renderers without External. Value = External number (1-4) or device name "
             "(empty = all)."},
    {kStop, "Stop DeckLink External Renderers. Value = External number (1-4) or device name (empty = all)."},
    {kToggle, "Start or stop DeckLink External Renderers. Value = External number (1-4) or device name (empty = all)."},
};

bool isDeckLinkSlot(const ExternalOutput& slot)
{
    return slot.renderer && slot.device.size() >= 9 && slot.device.rfind(kDeckLinkPrefix, 0) == 0;
}

// A grab of a capture that may be new: its first read-back comes a frame or two later.
bool grab(Compositor& compositor, const char* name, CaptureFormat format, std::vector<std::uint8_t>& pixels)
{
    for (int attempt = 0; attempt < 10; ++attempt)
        if (compositor.grabCapture(name, ViewKind{ViewKind::Output}, 64, 36, format, pixels))
            return true;
    return false;
}

}  // namespace

std::vector<int> resolveExternals(const std::string& value, bool stop, const std::vector<ExternalOutput>& slots,
                                  const std::vector<int>& running,
                                  const std::function<std::optional<QString>(const QString& key)>& displayName)
{
    if (stop && value.empty())
        return running;
    std::vector<int> taken;
    const std::size_t count = std::min(kDeckLinkExternals, slots.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!isDeckLinkSlot(slots[i]))
            continue;
        const QString key = QString::fromStdString(slots[i].device.substr(9));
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
    const bool anyRunning = std::any_of(targets.begin(), targets.end(), [](int n) { return runningOutput(n) != nullptr; });
    const bool start = function == kStart || (function == kToggle && !anyRunning);
    std::vector<std::string> errors;
    for (const int n : targets) {
        if (!start) {
            stopOutput(n);
            continue;
        }
        QString error;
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

void captureSelfTest(Compositor& compositor)
{
    // Grabs need no GPU context on this thread: the render thread reads back.
    std::vector<std::uint8_t> rgba, uyvy;
    const bool gotRgba = grab(compositor, "selftest", CaptureFormat::Rgba, rgba);
    const bool gotUyvy = grab(compositor, "selftest2", CaptureFormat::Uyvy, uyvy);
    compositor.dropCapture("selftest");
    compositor.dropCapture("selftest2");
    const QImage image = compositor.readImage(ViewKind{ViewKind::Output})
                             .scaled(64, 36, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGBA8888);
    if (!gotRgba || !gotUyvy || rgba.size() != 9216 || uyvy.size() != 4608 || image.isNull())
        throw ApiError("captureNow returned no frame");
    const QRgb reference = image.pixel(32, 18);
    const int r = qRed(reference), g = qGreen(reference), b = qBlue(reference);
    const std::uint8_t* a = rgba.data() + 4736;  // pixel (32, 18)
    if (std::abs(a[0] - r) + std::abs(a[1] - g) + std::abs(a[2] - b) > 12)
        throw ApiError(QStringLiteral("captureNow pixel %1,%2,%3 differs from Output %4,%5,%6")
                           .arg(a[0])
                           .arg(a[1])
                           .arg(a[2])
                           .arg(r)
                           .arg(g)
                           .arg(b)
                           .toStdString());
    // The compositor's UYVY is Rec.709 video range, as HD outputs carry it.
    const double expected = (46.559 * r + 156.629 * g + 15.812 * b) / 255.0 + 16.0;
    const int luma = uyvy[2369];  // row 18, pair 16, its second luma: pixel 32
    if (std::abs(luma - expected) > 6)
        throw ApiError(QStringLiteral("UYVY luma %1 expected %2").arg(luma).arg(expected).toStdString());
}

std::vector<FunctionRegistration> outputFunctionRegistrations(std::function<Compositor*()> compositor)
{
    std::vector<FunctionRegistration> list;
    for (const OutputFunction& function : kOutputFunctions)
        list.push_back({.name = function.name,
                        .help = function.help,
                        .params = {FunctionParam::Value},
                        .run = [name = std::string(function.name)](FunctionContext& context) {
                            runExternals(name, context.value, context.engine.store().settings);
                        }});
    list.push_back({.name = kSelfTest,
                    .run =
                        [compositor](FunctionContext&) {
                            Compositor* target = compositor ? compositor() : nullptr;
                            if (!target)
                                throw ApiError("captureNow returned no frame");
                            captureSelfTest(*target);
                        },
                    .role = FunctionRole::Hidden});
    return list;
}

}  // namespace kvn::decklink
