/*
 * Joins the output families to the shared parts they work with: the session lists, the picture
 * path, the log and the helpers. Public calls go straight to the family concerned, while settings
 * changes, connection checks and stopping walk the list of registered families. Reports come back
 * the other way: a session's status or end arrives on the GUI thread by id, the entry's kind picks
 * the family, and that family decides what the event means before it is logged and shown. init
 * builds the one process-wide object from the engine and starts its timers; the constructor alone
 * does neither.
 */
#include "outputs/outputs.h"
#include "app/output_probes.h"
#include "app/startup_hooks.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/view_demand.h"
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/store.h"
#include "outputs/capture_host.h"
#include "outputs/disk_room.h"
#include "outputs/encoder/encoder_choice.h"
#include "outputs/encoder/session.h"
#include "render/compositor.h"
#include "sources/url_redaction.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>

namespace kvn {

namespace {

// The outputs the start-up options ask for start this long after start-up.
constexpr int kStartupOutputsMs = 2000;

// Set by init and cleared by the destructor of that same object. It doesn't own what it points to.
Outputs* processOutputs = nullptr;

// Source names over the store alone: every mix is the main one.
SourceViews storeViews(const Store& store)
{
    // The lambda keeps a reference to the store and reads settings and inputs afresh at each call,
    // so the store must outlive it.
    return [&store](const std::string& name) {
        const ViewNameContext context{store.settings, store.state.inputs,
                                      [&store](const std::string& text) -> const InputState* {
                                          return store.findInput(text);
                                      },
                                      [](const std::string&) { return std::string("main"); }};
        return viewKindFor(context, name, 0);
    };
}

// The services with a store (required) and the views filled in.
OutputsServices completed(OutputsServices services)
{
    // qFatal ends the program, so the code after this may dereference the store unchecked.
    if (!services.store)
        qFatal("kvn::Outputs needs a store");
    if (!services.views)
        services.views = storeViews(*services.store);
    return services;
}

// Source names over the engine, whose Mix inputs the names may pick.
SourceViews engineViews(Engine& engine)
{
    // Names are resolved at call time against the engine's current store, so a view asked for
    // after an input or mix has changed follows the change.
    return [&engine](const std::string& name) {
        const Store& store = engine.store();
        const ViewNameContext context{store.settings, store.state.inputs,
                                      [&store](const std::string& text) -> const InputState* {
                                          return store.findInput(text);
                                      },
                                      [&engine](const std::string& text) { return engine.resolveMix(text); }};
        return viewKindFor(context, name, 0);
    };
}

}  // namespace

// Calling this before init, or after the object is gone, ends the program; there is no null result
// to test for.
Outputs& Outputs::instance()
{
    if (!processOutputs)
        qFatal("kvn::Outputs::instance before the outputs module's init");
    return *processOutputs;
}

// Members are built in the order the class declares them, not the order written here. services_,
// log_, helpers_, pictures_ and sessions_ are used while later members are built, so they must be
// declared ahead of them.
Outputs::Outputs(OutputsServices services, QObject* parent)
    : QObject(parent),
      services_(completed(std::move(services))),
      log_([this](const QString& line) { Q_EMIT logAdded(line); }),
      helpers_(*this),
      pictures_(services_.captures, services_.multiviewUsers, *this),
      sessions_(pictures_, services_.taps, *this,
                {[this](const std::string& id, const std::string& message, bool error, int tag) {
                     onError(id, message, error, tag);
                 },
                 [this](const std::string& id) { sessionFinished(id); }, [this] { Q_EMIT sessionsChanged(); }}),
      fullscreens_(*services_.store, services_.engine, log_, services_.views),
      recordings_(familyParts()),
      streams_(familyParts()),
      srtOutputs_(familyParts()),
      multiCorder_(familyParts(), pictures_),
      external_(familyParts(), services_.execute),
      snapshots_(*services_.store, services_.engine ? &services_.engine->devices() : nullptr, log_, helpers_)
{
    setObjectName(QStringLiteral("kvn.outputs"));
    // This order is the one in which families later hear of settings changes, get stopped and are
    // searched by kind, so moving an entry changes behaviour.
    for (OutputFamily* family : std::initializer_list<OutputFamily*>{&fullscreens_, &recordings_, &streams_,
                                                                     &srtOutputs_, &multiCorder_, &external_,
                                                                     &snapshots_})
        addFamily(*family);
    connect(&statsTimer_, &QTimer::timeout, this, [this] { traceStats(); });
    // The interval is set here, but only init starts this timer; an object built directly gets no
    // regular connection checks.
    connectionTimer_.setInterval(500);
    connect(&connectionTimer_, &QTimer::timeout, this, [this] { checkConnections(); });
}

Outputs::~Outputs()
{
    // Sessions report through queued calls to this object: end them while it
    // still stands. The store may already be gone: no status patches now.
    closing_ = true;
    // Waiting matters here: once this returns, the sessions have been joined and the helpers' work
    // is done, so none of it runs on into the destruction of the members.
    stopAll(true);
    // An object built without init must not clear the pointer to the process-wide one.
    if (processOutputs == this)
        processOutputs = nullptr;
}

Outputs& Outputs::init(Engine& engine)
{
    // A second call returns the existing object and ignores the engine it was given.
    if (processOutputs)
        return *processOutputs;
    Compositor* compositor = engine.devices().compositor();
    // Without a compositor there is no capture host and the services carry a null one; the frame
    // hook below is then not added either.
    std::unique_ptr<CaptureHost> captures = compositor ? compositorCaptures(*compositor) : nullptr;
    OutputsServices services;
    services.captures = captures.get();
    services.taps = engine.devices().audioEngine();
    services.store = &engine.store();
    services.execute = [&engine](const FunctionCall& call, std::string* error) {
        return engine.tryExecute(call, error);
    };
    // Only the sign of delta is read: a positive value adds one user and anything else removes
    // one, whatever its size.
    services.multiviewUsers = [&engine](int delta) {
        if (delta > 0)
            engine.views().addExternalMultiviewUser();
        else
            engine.views().removeExternalMultiviewUser();
    };
    services.views = engineViews(engine);
    services.engine = &engine;
    services.probes = &outputProbes();
    // The application object is the parent and deletes this one. It is also stored in the global
    // before the calls below, so code they reach can already use instance().
    auto* outputs = new Outputs(std::move(services), QCoreApplication::instance());
    processOutputs = outputs;
    // The services hold only a raw pointer to the capture host; ownership moves here so that it
    // lives on after init returns.
    outputs->ownCaptures_ = std::move(captures);
    if (compositor)
        compositor->addFrameHook([outputs](std::int64_t frame, double fps) { outputs->pictures_.onFrame(frame, fps); });
    // Sessions are ended at quit, ahead of the destructor, which calls stopAll again for whatever
    // is left.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, outputs,
            [outputs] { outputs->stopAll(true); });
    connect(&engine.store(), &Store::changed, outputs, [outputs] { outputs->refreshFlags(); });
    connect(&engine.store(), &Store::settingsChanged, outputs, [outputs] { outputs->onSettingsChanged(); });
    installFfmpegLogFilter();  // FFmpeg's own messages never carry a key or passphrase
    outputs->srtOutputs_.sync();
    outputs->connectionTimer_.start();
    // The object is the timer's context, so the call is dropped if the object is destroyed first.
    QTimer::singleShot(kStartupOutputsMs, outputs, [outputs] { outputs->startupOutputs(); });
    // Only the variable's presence counts, not its value; if set, stats are traced once a second.
    if (qEnvironmentVariableIsSet("KVN_OUTPUTS_STATS")) {
        outputs->statsTimer_.setInterval(1000);
        outputs->statsTimer_.start();
    }
    outputs->scheduleDialogTrace();
    return *outputs;
}

SessionFamilyParts Outputs::familyParts()
{
    // Each family built from these parts shares the same store, session lists and log, and can
    // have the flags refreshed through the callback.
    return {*services_.store, sessions_, log_, services_.views, [this] { refreshFlags(); }, services_.probes};
}

bool Outputs::addFamily(OutputFamily& family) { return families_.add({family.name(), &family}); }

// The first registered family that claims the kind wins. Null means none does, which the callers
// here handle.
OutputFamily* Outputs::familyOf(OutputKind kind) const
{
    for (const FamilyEntry& entry : families_) {
        const std::vector<OutputKind> kinds = entry.family->kinds();
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            return entry.family;
    }
    return nullptr;
}

// The families in registration order (the full-screen windows' first, SRT
// outputs restarting before sessions follow their sources), then the
// sessions that follow their sources.
void Outputs::onSettingsChanged()
{
    for (const FamilyEntry& entry : families_)
        entry.family->settingsChanged();
    followSources();
}

void Outputs::startupOutputs()
{
    // Works on a copy, so the options stay as they were read whatever the starts below change in
    // the store.
    const OptionsSettings options = services_.store->settings.options;
    if (options.startFullscreen)
        fullscreens_.openAll();
    if (options.startExternal) {
        // Each start has its own catch: a failing External output is logged and the SRT outputs
        // still get their turn, and neither exception escapes into the timer's event handling.
        try {
            external_.start();
        } catch (const std::exception& error) {
            log_.add(error.what());
        }
    }
    if (options.startSrt) {
        try {
            srtOutputs_.start();
        } catch (const std::exception& error) {
            log_.add(error.what());
        }
    }
}

void Outputs::stopAll(bool wait)
{
    // Families stop first, so each can end its sessions in its own way; the loop after them
    // catches what is still running.
    for (const FamilyEntry& entry : families_)
        entry.family->stopAll();
    // Loops over a copy, because stop erases from the running list. The finishing list below is
    // copied for the same reason.
    for (const std::shared_ptr<OutputEntry>& entry : std::vector(sessions_.running()))
        sessions_.stop(entry);
    if (wait) {
        for (const std::shared_ptr<OutputEntry>& entry : std::vector(sessions_.finishing())) {
            if (entry->session)
                entry->session->join();
            // Called directly because the queued finished reports need the event loop, which
            // doesn't turn while this waits. When such a report does arrive later, its id is no
            // longer held and it is ignored.
            sessionFinished(entry->id);
        }
        helpers_.joinAll();
    }
    refreshFlags();
}

void Outputs::onError(const std::string& id, const std::string& message, bool error, int tag)
{
    const std::shared_ptr<OutputEntry> entry = sessions_.find(id);
    OutputFamily* family = entry ? familyOf(entry->kind) : nullptr;
    // A report for an id no longer held is still logged, under the bare id.
    const std::string label = !entry ? id : family ? family->reporter(*entry, tag) : entry->name;
    log_.add(error ? label + " error: " + message : label + ": " + message);
    // Only the first error of a file is kept; later ones are often its consequences and only reach
    // the log.
    if (error && entry && !entry->file.empty() && entry->failure.empty())
        entry->failure = message;
    // A session's own notice (its encoder falls behind, or works on the CPU)
    // is told at once; a destination's notices are its connection's news.
    if (!error && tag < 0 && entry && sessions_.isRunning(*entry))
        requestToast(QString::fromStdString(redactAddresses(label + ": " + message)), 5000);
    if (!error || !entry)
        return;
    // Read before the family acts, since the family may stop the session itself. It tells an error
    // that hit a live session from one that came during finishing, which is logged and recorded
    // but gets no toast.
    const bool running = sessions_.isRunning(*entry);
    // What to do about a disk that filled goes with what the operator is told.
    const std::string told = entry->folder ? message + fullDiskAdvice(*entry->folder, message) : message;
    // A stream of several destinations carries on without the one that
    // failed; an error that ends the session is its report (never
    // "finished"), for a stream or a network output as for a file.
    const bool handled = running && family && family->sessionFailed(entry, told, tag);
    // If no family takes the error, the whole session stops. When one of two stream destinations
    // fails and the family handles it, the session runs on, its failure stays empty and it can
    // still end as finished.
    if (running && !handled)
        sessions_.stop(entry);
    // Checked afresh, as the session may have been stopped just above. This covers entries without
    // a file, which the earlier test skips.
    if (!sessions_.isRunning(*entry) && entry->failure.empty())
        entry->failure = message;
    if (!running)
        return;
    refreshFlags();
    requestToast(QString::fromStdString(redactAddresses(label + ": " + told)), 5000);
}

void Outputs::sessionFinished(const std::string& id)
{
    const std::shared_ptr<OutputEntry> entry = sessions_.finish(id);
    if (!entry)
        return;
    // Taken after finish has joined the threads, so these are the final numbers.
    const enc::SessionStats stats = entry->session ? entry->session->stats() : enc::SessionStats{};
    OutputFamily* family = familyOf(entry->kind);
    // A failure is always logged, as is a session no family claims. Otherwise the family decides
    // whether the session went out at all and so deserves a line.
    if (!entry->failure.empty() || !family || family->wentOut(*entry, stats))
        log_.add(finishedReport(*entry, stats));
    if (family)
        family->sessionFinished(*entry, stats);
    refreshFlags();
    // finish doesn't announce the removal, so it is done here, after the family has dealt with the
    // entry.
    Q_EMIT sessionsChanged();
}

void Outputs::checkConnections()
{
    for (const FamilyEntry& entry : families_)
        entry.family->checkConnections();
    // Every turn, not only on a lost or regained link: the running takes'
    // frame counts go on (nothing is written when nothing changed).
    refreshFlags();
}

bool Outputs::hasSession(const std::string& kind, int index) const
{
    // Text that names no kind gives false, the same as a known kind with no running session.
    const std::optional<OutputKind> named = outputKindNamed(kind);
    return named && sessions_.has(*named, index);
}

void Outputs::setSplitMinuteMs(int ms)
{
    recordings_.setSplitMinuteMs(ms);
    multiCorder_.setSplitMinuteMs(ms);
}

std::pair<std::string, std::string> Outputs::encoderAvailability()
{
    std::optional<enc::HardwareEncoders> names;
    // A cached answer without names counts as no answer yet, and falls through to the probe.
    if (enc::cachedHardwareEncoders(&names) && names)
        return *names;
    static std::atomic<bool> started{false};
    // The exchange lets only the first caller in the process start the probe. That call and later
    // ones get two empty strings until the cache holds names, so a caller has to ask again.
    if (!started.exchange(true))
        helpers_.run([] { enc::probeHardwareEncoders(); });
    return {};
}

// From here on calls are passed to the families unchanged. Exceptions aren't caught, so a failed
// start reaches the caller, unlike in startupOutputs.
void Outputs::startRecording() { recordings_.start(); }
void Outputs::stopRecording() { recordings_.stop(); }
void Outputs::startStreaming(std::optional<int> index) { streams_.start(index); }
void Outputs::stopStreaming(std::optional<int> index) { streams_.stop(index); }
void Outputs::startSrtOutput(std::optional<int> index) { srtOutputs_.start(index); }
void Outputs::stopSrtOutput(std::optional<int> index) { srtOutputs_.stop(index); }
void Outputs::startMultiCorder() { multiCorder_.start(); }
void Outputs::stopMultiCorder() { multiCorder_.stop(); }
void Outputs::startExternal() { external_.start(); }
void Outputs::stopExternal() { external_.stop(); }
std::string Outputs::snapshot(const std::string& inputKey, const std::string& requested)
{
    return snapshots_.snapshot(inputKey, requested);
}
void Outputs::openFullscreen(int n) { fullscreens_.open(n); }
void Outputs::openAllFullscreens() { fullscreens_.openAll(); }
void Outputs::closeFullscreen(int n) { fullscreens_.close(n); }
void Outputs::toggleFullscreen(int n) { fullscreens_.toggle(n); }
void Outputs::refreshFullscreen(int n) { fullscreens_.refresh(n); }
bool Outputs::recordsInput(const std::string& inputKey) const { return multiCorder_.recordsInput(inputKey); }

}  // namespace kvn
