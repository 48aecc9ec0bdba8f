// The running Audio Monitor: which tap it measures and how it names it,
// the measurement at every render pass whether or not a picture follows,
// the view the engine shows beneath it, and the preview's demo voice.
#include "sources/generated/monitor_source.h"

#include "app/engine_host.h"
#include "audio/audio_tap.h"
#include "model/audio_bus_id.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kvn::gen {
namespace {

// At 60 fps the passes are about 0.0167 s apart, so every second one is drawn. At 30 fps the
// 0.0333 s between passes clears the gap with some slack for a pass that comes early.
constexpr double kMinRedrawGap = 0.029333333333333333;  // 0.88 of a 30 fps frame

// The sound of output slot `n`: its audio setting as a tap name. A tap name
// stays; a layout of letters ("MA", "CD") gives the bus of its first letter,
// the master for M.
std::string slotAudio(const Store& store, int n)
{
    const auto& slots = store.settings.outputs.slots;
    // `n` counts from 1, since 0 would wrap the index; a slot past the end of the settings is
    // heard as the master.
    const std::string t = n <= int(slots.size()) ? slots[std::size_t(n - 1)].audioChannels : "Master";
    if (t.empty())
        return AudioBusId::Master.tapName();
    if (AudioBusId::fromTapName(t))
        return t;
    // Reading the first letter relies on the empty text having returned above.
    return AudioBusId::fromLetterOrMaster(t[0]).tapName();
}

}  // namespace

// Only the exact text "None" turns the picture off; a missing value reads as "Output 1" and so has
// one.
bool hasPicture(const Params& params) { return paramText(params, "video", "Output 1") != "None"; }

bool showsMomentary(const Params& params) { return paramText(params, "display", "").starts_with("Momentary"); }

// With source "Output", the sound follows the picture: video "Output 2" and a slot 2 set to "CD"
// measure the bus of C. Any other source is returned as stored, with no check that such a tap
// exists.
std::string monitorTapName(const Store& store, const Params& params)
{
    const std::string source = paramText(params, "source", "Output");
    if (source == "Output") {
        // The anchors and the single digit keep the captured number in 1 to 4, which is what
        // slotAudio needs. "None" or "Output 12" does not match and gives the master.
        static const QRegularExpression slot(QStringLiteral("^Output ([1-4])$"));
        const auto match = slot.match(QString::fromStdString(paramText(params, "video", "Output 1")));
        return match.hasMatch() ? slotAudio(store, match.captured(1).toInt()) : "Master";
    }
    return source.empty() ? "Master" : source;
}

QString monitorSourceLabel(const Store& store, const std::string& tapName)
{
    if (const std::optional<AudioBusId> bus = AudioBusId::fromTapName(tapName); bus && !bus->isMaster()) {
        QString label = QString::fromStdString(bus->displayName());
        const std::string& name = store.state.audio.bus(*bus).name;
        if (!name.empty())
            label += QLatin1Char(' ') + QString::fromStdString(name);
        return label;
    }
    if (tapName.size() < 3)
        return QStringLiteral("Master");
    if (tapName.starts_with("ch:")) {
        // "ch:abc" looks up the input with key "abc"; when no input has it, the label is a plain
        // "Input".
        const InputState* input = store.inputByKey(tapName.substr(3));
        // The title goes in last, so a "%1" typed into a title stays as text.
        return input ? QStringLiteral("Input %1: %2").arg(input->number).arg(QString::fromStdString(input->title))
                     : QStringLiteral("Input");
    }
    return QStringLiteral("Master");
}

QString monitorCaption(const Store& store, const Params& params)
{
    const QString label = monitorSourceLabel(store, monitorTapName(store, params));
    if (!hasPicture(params))
        return label;
    return QString::fromStdString(paramText(params, "video", "Output 1")) + QStringLiteral("  \u00B7  ") + label;
}

// The second of each pair is the value stored as `source`: "Output" is the one monitorTapName
// resolves through the picture, while the bus entries are tap names it passes on unchanged.
std::vector<std::pair<QString, std::string>> monitorSources(const Store& store)
{
    std::vector<std::pair<QString, std::string>> choices{{QStringLiteral("Audio of the picture's output"), "Output"},
                                                         {QStringLiteral("Master"), "Master"}};
    for (const AudioBusId bus : kAudioBuses) {
        QString label = QString::fromStdString(bus.displayName());
        const std::string& name = store.state.audio.bus(bus).name;
        if (!name.empty())
            label += QStringLiteral(" (") + QString::fromStdString(name) + QLatin1Char(')');
        choices.emplace_back(label, bus.tapName());
    }
    appendSoundInputs(store, choices);
    return choices;
}

std::string monitorInputTitle(const Store& store, const Json& values)
{
    const Params params = parseParams(monitorSchema(), values);
    return "Audio Monitor - " + monitorSourceLabel(store, monitorTapName(store, params)).toStdString();
}

// Empty both for an input that is no monitor and for a monitor without a picture, so a caller
// can't tell the two apart.
std::string monitorViewFor(const InputState& input)
{
    if (!isAudioMonitor(input))
        return {};
    const std::string video = paramText(parseParams(monitorSchema(), paramsOf(input)), "video", "Output 1");
    return video == "None" ? std::string() : video;
}

// A slot's audio setting, a bus name or an input's title can change while a monitor's own
// parameters stay the same, so each monitor's tap name and caption are worked out again here.
void resyncMonitors(EngineHost& host)
{
    for (const InputState& input : host.store().state.inputs) {
        if (!isAudioMonitor(input))
            continue;
        // The cast gives null for an input without a source or with one of another type, and that
        // input is passed over.
        if (auto* source = dynamic_cast<MonitorSource*>(host.sourceFor(input.key)))
            source->configure(parseParams(monitorSchema(), paramsOf(input)));
    }
}

MonitorSource::MonitorSource(const InputState& input, EngineHost* host)
    : GenSource(input, host), tap_(host ? host->audioTaps() : nullptr)
{
    configure(parseParams(monitorSchema(), paramsOf(input)));
}

MonitorSource::~MonitorSource()
{
    // The worker uses the members and the overrides of this class, so it has to stop before they
    // are destroyed. Stopping it under the lock could wait on a pass that itself waits for
    // tapMutex_.
    stopWorker();
    std::lock_guard lock(tapMutex_);
    tap_.close();
}

void MonitorSource::configure(const Params& params)
{
    EngineHost* engine = host();
    if (!engine)
        return;  // no show to follow, no taps to open
    const Store& store = engine->store();
    // The names are worked out before the lock is taken, so the worker waits only for the swap
    // below.
    const std::string tapName = monitorTapName(store, params);
    const QString caption = monitorCaption(store, params);
    std::lock_guard lock(tapMutex_);
    caption_ = caption;
    // The meters belong to the worker, so this thread only raises a flag, and needsRedraw does the
    // reset.
    if (tap_.set(tapName))
        resetPending_ = true;
}

std::string MonitorSource::tapName() const
{
    std::lock_guard lock(tapMutex_);
    return tap_.name();
}

QString MonitorSource::caption() const
{
    std::lock_guard lock(tapMutex_);
    return caption_;
}

void MonitorSource::applyParams(const Params&, const Params& newParams)
{
    configure(parseParams(monitorSchema(), newParams));
}

// The measuring happens here rather than in render, so sound is drained and meters advance on
// passes that draw nothing.
bool MonitorSource::needsRedraw(const Params& rawParams, double now, std::int64_t, bool changed)
{
    const Params params = parseParams(monitorSchema(), rawParams);
    std::shared_ptr<AudioTap> tap;
    {
        std::lock_guard lock(tapMutex_);
        // The shared pointer keeps the tap alive while it is drained outside the lock, even if
        // configure replaces it meanwhile. Tap and reset flag are read under one lock, so the
        // first sound of a new tap never lands on the old tap's readings.
        tap = tap_.current();
        if (resetPending_) {
            monitor_.reset();
            resetPending_ = false;
        }
    }
    monitor_.params = params;
    if (tap)
        drainTap(*tap, [this](const float* frames, std::size_t count) { monitor_.feed(frames, count); });
    // The first pass counts as one frame, or 1 s at most. Later a stall of 2 s counts as 0.5 s,
    // and a clock that steps back counts as 0.
    const double dt = lastUpdate_ < 0 ? 1 / std::max(fps(), 1.0) : std::clamp(now - lastUpdate_, 0.0, 0.5);
    lastUpdate_ = now;
    monitor_.update(dt, now);
    // A change is drawn at once, whatever the gap.
    if (!changed && now - lastRedraw_ < kMinRedrawGap)
        return false;
    // Set only on passes that draw, so the gap adds up over the skipped ones.
    lastRedraw_ = now;
    return true;
}

bool MonitorSource::render(QImage& picture, const Params& rawParams, double now, std::int64_t, bool)
{
    const Params params = parseParams(monitorSchema(), rawParams);
    // A copy taken under the lock; the drawing itself runs without it, as the meters are touched
    // only on the worker.
    const QString shownCaption = caption();
    const MonitorMessage message = messageFor(id, paramNumber(params, "messageSeconds", 0));
    QPainter painter(&picture);
    drawMonitor(monitor_, painter, picture.size(), params, now, hasPicture(params), shownCaption, message);
    return true;
}

QImage monitorPreview(const Store& store, const Json& values, QSize size, double seconds)
{
    // One meter and one demo voice serve all previews, whatever their values, so the whole call
    // runs under this lock.
    static std::mutex mutex;
    static Monitor* monitor = new Monitor;  // kept to process exit
    static double demoTime = -1;
    static std::uint32_t noiseState = 7;
    static double noiseLevel = 0;
    std::lock_guard lock(mutex);
    const Params params = parseParams(monitorSchema(), values);
    const double now = seconds;
    // The first call, a step back in time or a pause over 1 s starts the demo afresh with 0.066 s
    // of sound, about 3168 frames. This also keeps a single call from making more than 1 s of
    // sound.
    if (demoTime < 0 || now < demoTime || now - demoTime > 1) {
        monitor->reset();
        demoTime = now - 0.066;
    }
    const double dt = now - demoTime;
    const auto n = std::size_t(std::max(std::trunc(dt * 48000), 0.0));
    monitor->params = params;
    std::vector<float> frames(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = demoTime + double(i) / 48000;
        // Three seconds of voice, then one of silence: t = 3.5 gives 0. Within the voice the level
        // swells 2.7 times a second, and the negative half of the sine is cut to 0 because a
        // fractional power of a negative number is NaN.
        const double envelope =
            std::fmod(t, 4) >= 3 ? 0 : std::pow(std::max(std::sin(2 * M_PI * 2.7 * t), 0.0), 0.7);
        const double carrier = std::sin(1130.9733552923256 * t);
        // Unsigned arithmetic wraps, which this generator depends on; the state lives on between
        // calls, so the noise runs on without a seam.
        noiseState = noiseState * 1664525u + 1013904223u;
        const double noise = double(noiseState >> 9) * std::ldexp(1.0, -23) - 1;
        // Moves a quarter of the way to each new value, which smooths the noise mixed into the
        // voice.
        noiseLevel += (noise - noiseLevel) * 0.25;
        const double sample = envelope * 0.11 * (carrier * 0.6 + noiseLevel * 2.2) + noise * 0.0006;
        // Frames are interleaved, left then right, with the right channel 5 % lower.
        frames[2 * i] = float(sample);
        frames[2 * i + 1] = float(0.95 * sample);
    }
    monitor->feed(frames.data(), n);
    monitor->update(dt, now);
    demoTime = now;

    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and without a picture no backdrop covers them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const bool shown = hasPicture(params);
    if (shown) {
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(0x3A, 0x4A, 0x5C));
        gradient.setColorAt(1, QColor(0x1C, 0x23, 0x2C));
        painter.fillRect(picture.rect(), gradient);
        QFont font;
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        font.setBold(true);
        // 8 % of the height, so 29 pixels at 360 high; the floor of 6 keeps the size valid for
        // tiny previews.
        font.setPixelSize(std::max(int(std::lround(0.08 * size.height())), 6));
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 60));
        painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromStdString(paramText(params, "video", "Output 1")));
    }
    drawMonitor(*monitor, painter, size, params, now, shown, monitorCaption(store, params), MonitorMessage{});
    return picture;
}

}  // namespace kvn::gen
