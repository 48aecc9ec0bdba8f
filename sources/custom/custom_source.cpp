/*
 * Runs the GUI-thread half of a custom input. Store and Hub signals and a periodic tick lead to
 * apply, which turns the input's params into feeds, controls, values, size and script path and
 * writes them to Shared under its mutex; counters there tell the worker what to redo. Ticks raise
 * frameDue, presses queue events, and each is followed by a wake-up. The worker answers through
 * hooks that deliver pictures or queue work back to the GUI thread. On destruction the receiver
 * goes first, then the worker, then the feeds.
 */
#include "sources/custom/custom_source.h"

#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "engine/frame_pacer.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/custom/capture_feeds.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_params.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/custom_worker.h"
#include "sources/custom/python_env.h"
#include "sources/custom/script_files.h"
#include "sources/custom/worker_reaper.h"
#include "sources/source_registry.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

const char* kType = "Custom";

// A missing key or a value of another type gives the fallback: {"size": 2} read with "Half" gives
// "Half".
std::string paramText(const Json& params, const char* key, const std::string& otherwise = {})
{
    const auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : otherwise;
}

// Queued to the GUI thread: the input carries sound from now on.
void markHasAudio(const std::string& key)
{
    const InputState* input = Store::instance().inputByKey(key);
    // The input may be gone by the time the queued call runs, or already marked; neither needs a
    // store change.
    if (!input || input->hasAudio)
        return;
    Store::instance().patch(
        [&](ProductionState& state) {
            for (InputState& i : state.inputs)
                if (i.key == key)
                    i.hasAudio = true;
        },
        false);
    Engine::instance().audioMix().applyMixConfig();
}

// Queued to the GUI thread: the values a "done" answer set; a pair that
// does not fit its control is skipped.
void applySet(const std::string& key, const Json& set)
{
    for (const auto& [name, value] : set.items()) {
        // The try stands inside the loop, so one refused pair does not cost the pairs after it.
        try {
            setValue(key, name, value);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

// GUI-thread state, except that the worker shares the content of shared. showPlaceholder runs on
// the worker's thread and so touches only shared and self.
struct CustomSource::Impl {
    CustomSource* self = nullptr;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<Worker> worker;
    std::unique_ptr<QObject> receiver;  // the GUI-thread end of the signals
    FeedServices services = engineFeedServices();
    // The interpreter, chosen anew when the choice changes (it searches the
    // disk, which apply on every store change should not).
    QString python = pythonExecutable();
    // Serves two purposes: the periodic apply and, at half rate, the choice of the ticks that ask
    // for a frame.
    int tickCount = 0;
    bool halfRate = false;
    std::int64_t lastHubRevision = -1;

    void showPlaceholder(const QString& message);
};

// The order matters: the Hub entry is reset before the first apply reads its revision, and Shared
// is filled before the worker exists. The worker's hooks hold this and d.get(), which is why the
// destructor must retire the worker before either goes.
CustomSource::CustomSource(const InputState& input) : Source(input), d(std::make_unique<Impl>())
{
    d->self = this;
    if (!audio)
        audio = std::make_shared<AudioRing>(2, 96000);
    firstSourceInit();
    addToRegistry(d->shared);
    Hub::instance().update(
        id,
        [](Status& s) {
            Status fresh;
            fresh.state = "starting";
            fresh.revision = s.revision;  // revisions only grow: apply tells loads apart by them
            s = std::move(fresh);
        },
        true);
    apply(input);

    d->receiver = std::make_unique<QObject>();
    const std::string key = id;
    // The receiver is the context of all three connections, so destroying it ends them. Through
    // this one the ports and controls of a finished load come back into apply.
    QObject::connect(&Hub::instance(), &Hub::changed, d->receiver.get(), [this, key](const QString& changed) {
        if (changed.toStdString() != key)
            return;
        if (const InputState* i = Store::instance().inputByKey(key))
            apply(*i);
    });
    QObject::connect(&Hub::instance(), &Hub::pythonChanged, d->receiver.get(), [this] {
        // Both copies must change, because apply writes d->python over the shared one each time it
        // runs.
        d->python = pythonExecutable();
        {
            std::lock_guard lock(d->shared->mutex);
            d->shared->python = d->python;
        }
        reload();
    });
    QObject::connect(&Store::instance(), &Store::changed, d->receiver.get(), [this, key] {
        if (const InputState* i = Store::instance().inputByKey(key))
            apply(*i);
    });

    WorkerHooks hooks;
    hooks.placeholder = [impl = d.get()](const QString& message) { impl->showPlaceholder(message); };
    hooks.deliver = [this](FramePtr frame) { deliver(std::move(frame)); };
    hooks.sound = audio;
    QPointer<QObject> gui = d->receiver.get();
    // This hook and the next only queue, since store changes belong to the GUI thread. They
    // capture by value because the worker's call has returned when the lambda runs.
    hooks.markHasAudio = [gui, key] {
        QMetaObject::invokeMethod(gui, [key] { markHasAudio(key); }, Qt::QueuedConnection);
    };
    hooks.applySet = [gui, key](const Json& set) {
        QMetaObject::invokeMethod(gui, [key, set] { applySet(key, set); }, Qt::QueuedConnection);
    };
    d->worker = std::make_unique<Worker>(id, d->shared, std::move(hooks));
}

CustomSource::~CustomSource()
{
    d->receiver.reset();  // no slot runs while the rest goes
    // The child gets its grace on the worker's thread, joined by the reaper:
    // from here no hook of the worker reaches this source or the Hub.
    retireWorker(std::move(d->worker));
    removeFromRegistry(d->shared);
    std::vector<std::shared_ptr<AudioTap>> taps;
    {
        std::lock_guard lock(d->shared->mutex);
        taps = releaseAllFeeds(*d->shared, d->services);
        // Comes after retireWorker, so no report of the old worker can follow it.
        Hub::instance().forget(id);
    }
    for (const auto& tap : taps)
        d->services.removeTap(tap);
}

std::shared_ptr<Shared> CustomSource::shared() const { return d->shared; }
qint64 CustomSource::childPid() const { return d->worker->childPid(); }

void CustomSource::reportSize(int width, int height)
{
    SourceInfo info;
    info.width = width;
    info.height = height;
    report(info);
}

// The size is reported before the thread starts, so it is known ahead of the first picture.
void CustomSource::start()
{
    int w = 0;
    int h = 0;
    {
        std::lock_guard lock(d->shared->mutex);
        w = d->shared->width;
        h = d->shared->height;
    }
    reportSize(w, h);
    d->worker->start();
}

// Reads store, Hub and disk first, then writes to Shared under one lock, and calls out to the taps
// only after it. Controls, values and path are compared before they are stored, so repeating the
// call with the same input does not raise their counters.
void CustomSource::apply(const InputState& input)
{
    const Json params = input.source.params && input.source.params->isObject() ? input.source.params->get()
                                                                              : Json::object();
    const auto assignIt = params.find("assign");
    const Json assign = assignIt != params.end() && assignIt->is_object() ? *assignIt : Json::object();
    const std::vector<PortDef> ports = portsFor(id);
    const std::vector<ControlDef> controls = controlsFor(id);
    Json controlsDoc = Json::array();
    Json valuesDoc = Json::object();
    for (const ControlDef& control : controls) {
        controlsDoc.push_back(controlToJson(control));
        // A button has no value to keep; its presses travel through events.
        if (control.type != "button")
            valuesDoc[control.name] = currentValue(params, control);
    }
    const auto [w, h] = processingSize(params);
    d->halfRate = paramText(params, "rate", "Full") == "Half";
    const QString path = resolveScriptPath(paramText(params, "script"));
    const auto revision = std::int64_t(Hub::instance().status(id).revision);

    FeedRebuild rebuilt;
    {
        std::lock_guard lock(d->shared->mutex);
        Shared& s = *d->shared;
        rebuilt = rebuildFeeds(s, ports, assign, w, h, id, d->services);
        // A new layout or new controls raise configGeneration once and cause a new config. Changed
        // values raise only valuesRevision and travel with a frame.
        bool changed = rebuilt.layoutChanged;
        if (controlsDoc != s.controls) {
            s.controls = std::move(controlsDoc);
            changed = true;
        }
        if (valuesDoc != s.values) {
            s.values = std::move(valuesDoc);
            ++s.valuesRevision;
        }
        // A different path is loaded in the child that already runs; only a reload asks for a new
        // one.
        if (path != s.scriptPath) {
            s.scriptPath = path;
            ++s.scriptGeneration;
        }
        s.python = d->python;
        if (changed)
            ++s.configGeneration;
        // The worker sends no config while loadsDone and loadsAcknowledged differ. A new revision
        // stands for a load whose ports and controls this call takes up, so the gate opens: 2 done
        // and 1 acknowledged become 2 and 2.
        if (revision != d->lastHubRevision) {
            d->lastHubRevision = revision;
            s.loadsAcknowledged = s.loadsDone;
        }
    }
    for (const auto& tap : rebuilt.tapsToRemove)
        d->services.removeTap(tap);
    if (rebuilt.sizeChanged)
        reportSize(w, h);
    // A worker that is busy now misses nothing, as it reads the counters again on its next turn.
    d->shared->wake.notify_all();
}

// At half rate the odd ticks return before frameDue is set but still refresh live and preview.
// With a production rate of 50, fps becomes 25 and ticks 2, 4 and 6 ask for frames.
void CustomSource::tick(double, const InputState& input)
{
    // What apply reads outside the input, such as the production size in the settings, is taken up
    // here at the latest.
    if (++d->tickCount % 30 == 0)
        apply(input);
    Engine& engine = Engine::instance();
    const bool live = engine.tally().programmeSet().count(id) > 0;
    const bool preview = engine.tally().previewSet().count(id) > 0;
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->fps = std::max(engine.pacer().frameRate(), 1.0) / (d->halfRate ? 2 : 1);
        d->shared->live = live;
        d->shared->preview = preview;
        if (d->halfRate && d->tickCount % 2 == 1)
            return;
        // A flag and not a count: ticks that pass while the worker is busy melt into one request,
        // so a slow script skips frames instead of falling behind.
        d->shared->frameDue = true;
    }
    d->shared->wake.notify_all();
}

void CustomSource::press(const std::string& control)
{
    {
        // Presses keep their order, and a button pressed twice between two frames is listed twice.
        std::lock_guard lock(d->shared->mutex);
        d->shared->events.push_back(control);
    }
    d->shared->wake.notify_all();
}

void CustomSource::reload()
{
    {
        std::lock_guard lock(d->shared->mutex);
        ++d->shared->scriptGeneration;
    }
    d->worker->requestRestart();
}

void CustomSource::Impl::showPlaceholder(const QString& message)
{
    int w = 0;
    int h = 0;
    QString script;
    {
        std::lock_guard lock(shared->mutex);
        w = shared->width;
        h = shared->height;
        script = shared->scriptPath;
    }
    // The measures below are meant for a height of 540: at 1080, s is 2 and the red bar is 88
    // pixels high.
    const double s = h / 540.0;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x14, 0x17, 0x1C));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRectF(0, 0, w, 44 * s), QColor(0x8B, 0x00, 0x00));
    QFont title(QStringLiteral("Arial"));
    title.setWeight(QFont::Bold);
    // The lower bound matters for tiny pictures: at a height of 16, int(22 * s) is 0, which is no
    // valid pixel size.
    title.setPixelSize(std::max(int(22 * s), 8));
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(16 * s, 0, w - 32 * s, 44 * s), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Custom input: ") + QFileInfo(script).fileName());
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(std::max(int(15 * s), 7));
    p.setFont(fixed);
    p.setPen(QColor(0xFF, 0xB4, 0xA8));
    QStringList lines = message.split(QLatin1Char('\n'));
    // The end is kept because a Python traceback names the error last: of 40 lines, 15 to 40 are
    // drawn.
    if (lines.size() > 26)
        lines = lines.mid(lines.size() - 26);
    p.drawText(QRectF(16 * s, 56 * s, w - 32 * s, h - 64 * s), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               lines.join(QLatin1Char('\n')));
    p.end();
    self->deliverImage(image);
}

void registerSource(SourceRegistry& sources)
{
    sources.add(kType, [](const InputState& input) -> std::unique_ptr<Source> {
        return std::make_unique<CustomSource>(input);
    });
    // The hooks look the source up by key at each call and keep no pointer, so a press for an
    // input that is not running does nothing.
    setRunningSourceHooks({
        .press = [](const std::string& key,
                    const std::string& control) {
            if (CustomSource* source = customSourceFor(key))
                source->press(control);
        },
        .reload = [](const std::string& key) {
            if (CustomSource* source = customSourceFor(key))
                source->reload();
        },
    });
}

CustomSource* customSourceFor(const std::string& key)
{
    // The cast gives null for a null pointer as well as for a source of another type.
    return dynamic_cast<CustomSource*>(Engine::instance().sources().sourceFor(key));
}

std::pair<int, int> processingSize(const Json& params)
{
    int pw = 0;
    int ph = 0;
    const std::string& size = Store::instance().settings.display.outputSize;
    // sscanf may have stored a first number before it failed, so both sides are set again.
    if (std::sscanf(size.c_str(), "%dx%d", &pw, &ph) != 2 || pw < 16 || ph < 16) {
        pw = 1920;
        ph = 1080;
    }
    const std::string choice = paramText(params, "size", "Half");
    // An unknown choice falls to 2, the same as "Half".
    const int divisor = choice == "Full" ? 1 : choice == "Third" ? 3 : choice == "Quarter" ? 4 : 2;
    // Integer division drops the remainder and the odd pixel: 1366 at "Half" is 683, then 682.
    auto part = [divisor](int v) { return std::max(v / divisor / 2 * 2, 16); };
    return {part(pw), part(ph)};
}

QString statusText(const Status& status)
{
    if (status.state == "running")
        return QStringLiteral("Running — %1×%2, %3 fps, script %4 ms per frame%5 — Python %6")
            .arg(status.width)
            .arg(status.height)
            .arg(status.fps, 0, 'f', 1)
            .arg(status.ms, 0, 'f', 1)
            .arg(status.audio ? QStringLiteral(", with sound") : QString())
            .arg(QString::fromStdString(status.python));
    if (status.state == "error") {
        const QStringList lines = QString::fromStdString(status.error).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return QStringLiteral("Error: ") + (lines.isEmpty() ? QString() : lines.last());
    }
    // Tested before state[0] is touched, which needs at least one character.
    if (status.state.empty())
        return QStringLiteral("Stopped");
    QString state = QString::fromStdString(status.state);
    state[0] = state[0].toUpper();
    return state + QStringLiteral("…");
}

}  // namespace kvn::custom
