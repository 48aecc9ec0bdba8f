// DeckLink outputs: their configuration, the opening of a device for
// playout, the start and stop of an output, and the running outputs with
// the frame hook that feeds them.
#include "devices/decklink/decklink_outputs.h"

#include "devices/decklink/device_names.h"
#include "devices/decklink/output_frames.h"
#include "devices/decklink/picture_arrivals.h"
#include "devices/decklink/playout_host.h"
#include "devices/decklink/playout_runner.h"
#include "devices/decklink/sdi_hooks.h"
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "outputs/external_rules.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace kvn::decklink {

namespace {


// The process-wide state of the outputs: the running map (GUI thread), the
// runner list and the genlock mirror the frame hook reads (list mutex).
struct OutputUnit {
    // Owns the runners. The ordered map is what makes runningOutputs ascending.
    std::map<int, std::unique_ptr<Runner>> running;
    std::mutex listMutex;
    // Plain pointers into the running map, not owned. stopOutput takes a runner out of here under
    // the mutex before the map destroys it, so an entry found under the lock points to a live
    // runner.
    std::vector<Runner*> list;       // listMutex
    std::string genlockMirror;       // listMutex
    std::vector<std::uint8_t> grab;  // the hook's reusable picture (listMutex)
    PlayoutHost* hooked = nullptr;  // the host the frame hook went to (once per process in the program)
    // True from the first start until the last running output stops: the host's watchFrames is
    // then in force and calls mirrorGenlockInput.
    bool watching = false;
    PlayoutHost* host = nullptr;
    std::function<void()> changed;
};

OutputUnit& unit()
{
    static OutputUnit* const state = new OutputUnit;  // the frame hook may outlive static destruction
    return *state;
}

// Called last by startOutput and stopOutput, when the map is up to date, so a notice that reads
// the running outputs sees the final state. Restarting a running output announces twice, once for
// its stop and once for its start.
void announce()
{
    if (unit().changed)
        unit().changed();
}

// A member of the JSON form, read only when present and of its type.
template <class T>
void readMember(const Json& json, const char* key, T& field)
{
    // An absent key leaves the field as it was, so the defaults of OutCfg survive a partial
    // record.
    const auto found = json.find(key);
    if (found == json.end())
        return;
    constexpr bool text = std::is_same_v<T, std::string>, flag = std::is_same_v<T, bool>;
    // Numbers must be stored as integers: 2 is taken for audioChannels, 2.0 or "2" throws.
    const bool fits = text ? found->is_string() : flag ? found->is_boolean() : found->is_number_integer();
    if (!fits)
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" has the wrong type", &*found);
    field = found->get<T>();
}

std::pair<int, int> sizeOf(const std::string& text, int width, int height)
{
    int w = 0, h = 0;
    // Both numbers must read, otherwise the fallback size is used. "1280x720" gives 1280 and 720,
    // while "1280" or an empty text gives the width and height passed in. Text after the second
    // number is ignored.
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2)
        return {w, h};
    return {width, height};
}

QString fixed2(double value) { return QString::asprintf("%.2f", value); }

// One use of the output's view while it plays: the MultiView's users, an input's view.
void takeViewUse(PlayoutHost& host, const ViewKind& view)
{
    // Other kinds of view need no registration. Each take has to be matched by a giveViewUse with
    // the same view, or the host's count of users drifts.
    if (view.kind == ViewKind::Multiview)
        host.addMultiviewUser(1);
    else if (view.kind == ViewKind::Input)
        host.useView(view);
}

void giveViewUse(PlayoutHost& host, const ViewKind& view)
{
    if (view.kind == ViewKind::Multiview)
        host.addMultiviewUser(-1);
    else if (view.kind == ViewKind::Input)
        host.releaseView(view);
}

// Called without the list mutex held, since it locks it itself. It also refreshes the genlock
// mirror, so the first frame after a start has the right input without waiting for
// mirrorGenlockInput.
void rebuildList(OutputUnit& state)
{
    std::lock_guard lock(state.listMutex);
    state.list.clear();
    for (const auto& [index, runner] : state.running)
        state.list.push_back(runner.get());
    state.genlockMirror = outputHost().genlockInputId();
}

}  // namespace

// --- Configuration ---

void to_json(Json& json, const OutCfg& cfg)
{
    json = Json{{"device", cfg.device},         {"source", cfg.source},       {"mode", cfg.mode},
                {"keying", cfg.keying},         {"latency", cfg.latency},     {"audio", cfg.audio},
                {"startWith", cfg.startWith},   {"connection", cfg.connection}, {"audioChannels", cfg.audioChannels},
                {"enabled", cfg.enabled}};
}

void from_json(const Json& json, OutCfg& cfg)
{
    if (!json.is_object())
        throw nlohmann::json::type_error::create(302, "an output is an object", &json);
    readMember(json, "device", cfg.device);
    readMember(json, "source", cfg.source);
    readMember(json, "mode", cfg.mode);
    readMember(json, "keying", cfg.keying);
    readMember(json, "latency", cfg.latency);
    readMember(json, "audio", cfg.audio);
    readMember(json, "startWith", cfg.startWith);
    readMember(json, "connection", cfg.connection);
    readMember(json, "audioChannels", cfg.audioChannels);
    readMember(json, "enabled", cfg.enabled);
}

OutCfg outCfgFromExternal(int n, const ExternalOutput& ext, const AppSettings& settings)
{
    OutCfg cfg;
    // 9 is the length of kDeckLinkPrefix and has to change with it: "decklink:abc" becomes "abc".
    // A device without the prefix is passed on unchanged.
    cfg.device = ext.device.rfind(kDeckLinkPrefix, 0) == 0 ? ext.device.substr(9) : ext.device;
    // n counts from zero, the source names from one: output 0 plays "External 1".
    cfg.source = "External " + std::to_string(n + 1);
    cfg.connection = ext.port;
    // The audio source is looked up in a copy that holds `ext` in slot n, so the result follows
    // the record passed in even when the stored settings differ from it. With n outside the list
    // the copy stays as it is.
    AppSettings withSlot = settings;
    if (n >= 0 && std::size_t(n) < withSlot.external.outputs.size())
        withSlot.external.outputs[std::size_t(n)] = ext;
    cfg.audio = externalOutputSource(withSlot, n);
    // Any other alpha text, the empty one included, means no keying.
    cfg.keying = ext.alpha == "Premultiplied" || ext.alpha == "Straight" || ext.alpha == "Internal Key" ? ext.alpha
                                                                                                         : "None";
    int width = 0, height = 0;
    // With size "1920x1080" and rate "50p" the mode becomes "1920x1080 50p". Without a rate the
    // mode stays "Auto" and only the size is fixed, so Runner::open combines it with the
    // production's rate. When the display's format is used, or the size does not read, both stay
    // with the production.
    if (!ext.useDisplay && std::sscanf(ext.size.c_str(), "%dx%d", &width, &height) == 2) {
        cfg.width = width;
        cfg.height = height;
        if (!ext.frameRate.empty())
            cfg.mode = std::to_string(width) + "x" + std::to_string(height) + " " + ext.frameRate;
    }
    return cfg;
}

std::string outputLatency(const Json& decklinkSettings)
{
    if (!decklinkSettings.is_object())
        return "Lowest";
    // A missing member and one that is not a string both count as "Lowest".
    const auto found = decklinkSettings.find("latency");
    return found != decklinkSettings.end() && found->is_string() ? found->get<std::string>() : "Lowest";
}

std::vector<OutCfg> oldOutputs(const Json& decklinkSettings)
{
    std::vector<OutCfg> list;
    // The checks run in this order because operator[] on a const Json requires that the key
    // exists.
    if (!decklinkSettings.is_object() || !decklinkSettings.contains("outputs") || !decklinkSettings["outputs"].is_array())
        return list;
    for (const Json& element : decklinkSettings["outputs"]) {
        // Each entry is read through from_json inside its own try, so one wrong member costs that
        // entry alone.
        try {
            list.push_back(element.get<OutCfg>());
        } catch (const nlohmann::json::exception&) {
            // an entry that does not read is left out; the others stay
        }
    }
    return list;
}

// --- Opening a device (GUI thread) ---

bool Runner::open(const OutCfg& cfg, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Kept for the whole run: followOutputSources looks up the source of this configuration again
    // after each settings change.
    cfg_ = cfg;
    const std::optional<DeviceInfo> device = host_.findDevice(QString::fromStdString(cfg.device));
    // The three failures go from the most specific to the plainest. A driver that hangs or a
    // discovery still under way would otherwise be reported as a missing device. A device that was
    // found skips all three.
    if (!device && !host_.driverResponsive())
        return fail(QStringLiteral("The DeckLink driver is not responding (restart the computer)"));
    if (!device && !host_.devicesKnown())  // the GUI thread does not wait for the first discovery
        return fail(QStringLiteral("The DeckLink devices are still being discovered (try again in a moment)"));
    if (!device)
        return fail(QStringLiteral("Device not found"));
    deviceName_ = device->displayName;
    // Null when the device has no playout interface, as with a card that only captures.
    output_ = queryInterface<IDeckLinkOutput>(device->device.get());
    if (!output_)
        return fail(QStringLiteral("The device cannot play out"));

    const ProductionFormat production = host_.production();
    // The size comes from the configuration if both its numbers are positive, else from the
    // production, else it is 1920x1080. It matters only for mode "Auto"; a named mode brings its
    // own size.
    auto [width, height] = sizeOf(production.outputSize, 1920, 1080);
    if (cfg.width > 0 && cfg.height > 0) {
        width = cfg.width;
        height = cfg.height;
    }
    const ModeInfo* mode = nullptr;
    if (cfg.mode == "Auto") {
        // A rate text that ends in 'i', such as "50i", asks for an interlaced mode. The empty text
        // is tested first because back() on it is undefined.
        const bool interlacedWanted = !production.frameRateText.empty() && production.frameRateText.back() == 'i';
        mode = findModeByFormat(device->outputModes, width, height, production.frameRate, interlacedWanted);
        if (!mode)
            return fail(QStringLiteral("%1 has no output format for %2x%3 at %4 fps")
                            .arg(deviceName_)
                            .arg(width)
                            .arg(height)
                            .arg(fixed2(production.frameRate)));
    } else {
        mode = findMode(device->outputModes, QString::fromStdString(cfg.mode));
        if (!mode)
            return fail(QStringLiteral("%1 has no output format %2").arg(deviceName_, QString::fromStdString(cfg.mode)));
    }
    displayMode_ = DisplayMode(mode->mode);
    modeName_ = mode->name;
    width_ = mode->width;
    height_ = mode->height;
    modeRate_ = mode->fps;
    interlaced_ = mode->interlaced;
    frameDuration_ = mode->frameDuration;
    timeScale_ = mode->timeScale;
    // The duration of one frame is frameDuration / timeScale seconds: 1001 / 30000 gives about
    // 33.37 ms. The 40 ms fallback keeps the divisions by frameMs_ further down away from zero.
    frameMs_ = frameDuration_ > 0 && timeScale_ > 0 ? double(frameDuration_) * 1000.0 / double(timeScale_) : 40.0;

    // Keying needs an alpha channel, so frames are BGRA with 4 bytes a pixel; otherwise UYVY with
    // 2. A row of 1920 pixels takes 7680 or 3840 bytes.
    keying_ = cfg.keying != "None";
    cardFormat_ = keying_ ? PixelFormat::Bgra8Bit : PixelFormat::Yuv8Bit;
    readBackFormat_ = keying_ ? CaptureFormat::Bgra : CaptureFormat::Uyvy;
    readBackRowBytes_ = width_ * (keying_ ? 4 : 2);
    if (const Ref<IDeckLinkProfileAttributes> attributes = queryInterface<IDeckLinkProfileAttributes>(device->device.get())) {
        // An attribute the driver cannot answer counts as not supported.
        const auto flag = [&](AttributeId id) {
            bool value = false;
            return attributes->GetFlag(id, &value) == S_OK && value;
        };
        needsTenBitForAncillary_ = flag(AttributeId::VancRequires10BitFrames);
        hdrMetadata_ = flag(AttributeId::SupportsHdrMetadata);
        highFrameRateTimecode_ = flag(AttributeId::SupportsHighFrameRateTimecode);
    }
    // 10-bit frames are used only when the card needs them for ancillary data, a hook wants them
    // and nothing is keyed, as v210 carries no alpha. The read-back stays 8-bit UYVY, which is why
    // the card's row length is kept apart from the read-back's.
    tenBitFrames_ = !keying_ && needsTenBitForAncillary_ && sdi::tenBitWanted();
    if (tenBitFrames_)
        cardFormat_ = PixelFormat::Yuv10Bit;
    cardRowBytes_ = tenBitFrames_ ? v210RowBytes(width_) : readBackRowBytes_;

    if (const Ref<IDeckLinkConfiguration> configuration = queryInterface<IDeckLinkConfiguration>(device->device.get())) {
        // Both "Lowest" and "Low" turn this on. They differ further down, where only "Lowest" can
        // choose synchronous playout.
        configuration->SetFlag(ConfigurationId::LowLatencyVideoOutput, cfg.latency != "Normal");
        configuration->SetFlag(ConfigurationId::FieldFlickerRemoval, false);
        // Zero stands for a name that is no connection, and then the card keeps its own setting.
        if (const int connection = connectionFromName(QString::fromStdString(cfg.connection)))
            configuration->SetInt(ConfigurationId::VideoOutputConnection, connection);
    }

    // Synchronous playout is for progressive modes only. An interlaced mode at "Lowest" runs
    // scheduled like "Low", with two frames of preroll.
    synchronous_ = cfg.latency == "Lowest" && !interlaced_;
    preroll_ = cfg.latency == "Normal" ? 4 : 2;
    // Counted in frames: one less than the preroll, plus 4 ms. At 40 ms a frame this is 1.1 with a
    // preroll of 2 and 3.1 with a preroll of 4.
    targetLead_ = double(preroll_ - 1) + 4.0 / frameMs_;
    // Three seconds of frames, at least 25: 75 at 40 ms a frame, 150 at 20 ms.
    statsWindow_ = std::max(25, int(std::lround(3000.0 / frameMs_)));
    // Pictures of 486 or 480 lines begin with the lower field, so their first field starts on row
    // 1.
    firstFieldRow_ = height_ == 486 || height_ == 480 ? 1 : 0;

    // Ancillary data and timecode if the card takes them, else timecode, else the picture alone.
    timecode_ = sdi::timecodeOn();
    // VITC is sent only in standard definition, up to 576 lines; RP188 goes with every format.
    const std::uint32_t timecodeFlags = height_ <= 576 ? VideoOutputVitc | VideoOutputRp188 : VideoOutputRp188;
    ancillary_ = true;
    // Each refused attempt gives up one more extra, and ancillary_ and timecode_ end up telling
    // what the card accepted. With timecode on in 1080 lines the attempts are VANC with RP188,
    // RP188 alone, then the default. capabilitiesJson reports the result to the SDI hooks.
    bool enabled = output_->EnableVideoOutput(displayMode_, VideoOutputVanc | (timecode_ ? timecodeFlags : 0)) == S_OK;
    if (!enabled) {
        ancillary_ = false;
        enabled = output_->EnableVideoOutput(displayMode_, timecode_ ? timecodeFlags : 0) == S_OK;
    }
    if (!enabled) {
        timecode_ = false;
        enabled = output_->EnableVideoOutput(displayMode_, VideoOutputFlagDefault) == S_OK;
    }
    if (!enabled) {
        // With output_ empty, stop() returns before it touches the device.
        output_.reset();
        return fail(QStringLiteral("Unable to open %1 %2 (in use by another application?)").arg(deviceName_, modeName_));
    }

    if (keying_) {
        keyer_ = queryInterface<IDeckLinkKeyer>(device->device.get());
        // "Premultiplied" and "Straight" both put out key and fill; only the two internal names
        // key inside the card. The support check below depends on this choice.
        const bool external = cfg.keying != "Internal Key" && cfg.keying != "Internal";
        straightAlpha_ = cfg.keying == "Straight";
        const bool supported = external ? device->externalKeying : device->internalKeying;
        if (!keyer_ || !supported) {
            // The video output is already enabled here, so it is switched off again before the
            // failure is reported.
            output_->DisableVideoOutput();
            output_.reset();
            return fail(QStringLiteral("The device does not support %1")
                            .arg(external ? QStringLiteral("Key + Fill output") : QStringLiteral("internal keying")));
        }
        keyer_->Enable(external);
        // 255 is the fully opaque key level.
        keyer_->SetLevel(255);
    }

    if (cfg.audio != "None") {
        tapChannels_ = audioSourceChannels(cfg.audio);
        // The larger of the channels asked for and the source's own is rounded up to 2, 8 or 16
        // and then held to the card's limit. A source of 6 channels with 2 asked for opens 8; on a
        // card limited to 2 it opens 2, and the tap is cut to 2 as well.
        const int wanted = std::max(cfg.audioChannels, tapChannels_);
        const int limit = device->maxAudioChannels > 2 ? device->maxAudioChannels : 2;
        cardChannels_ = std::min(wanted <= 2 ? 2 : wanted <= 8 ? 8 : 16, limit);
        tapChannels_ = std::min(tapChannels_, cardChannels_);
        tap_ = host_.addTap(cfg.audio, tapChannels_);
        // The stream type follows the video: scheduled playout needs samples with a time,
        // synchronous playout has no schedule to place them on.
        output_->EnableAudioOutput(kAudioSampleRate48kHz, AudioSampleType::Int32, std::uint32_t(cardChannels_),
                                   synchronous_ ? AudioOutputStreamType::Continuous : AudioOutputStreamType::Timestamped);
        // Room for two blocks, each two samples longer than the first one. With a block of 1920
        // samples and two channels that reserves 2 * 1922 * 2 = 7688 values.
        const int longest = audioBlockLength(0, frameDuration_, timeScale_) + 2;
        audioBlock_.reserve(std::size_t(2 * longest * cardChannels_));
        audioFloats_.reserve(std::size_t(2 * longest * tapChannels_));
    }

    // Scheduled playout starts with black so that the card has frames queued before the first
    // picture arrives. The callback is set first, so the completions of these frames are reported
    // too.
    if (!synchronous_) {
        output_->SetScheduledFrameCompletionCallback(this);
        for (int i = 0; i < preroll_; ++i) {
            // The slot number advances only when the card took the frame, so a refused one leaves
            // no hole in the timeline. Slot k is shown at k * frameDuration_ in units of
            // timeScale_.
            if (const Ref<IDeckLinkMutableVideoFrame> black = blackFrame())
                if (output_->ScheduleVideoFrame(black.get(), nextSlot_ * frameDuration_, frameDuration_, timeScale_) == S_OK)
                    ++nextSlot_;
            scheduleAudio(true);
        }
        output_->StartScheduledPlayback(0, timeScale_, 1.0);
        playbackStartMs_ = host_.nowMs();
    }

    {
        // Set before the thread is created, so loop() cannot start and find the runner stopped.
        std::lock_guard lock(handOffMutex_);
        running_ = true;
    }
    thread_ = std::thread([this] { loop(); });
    return true;
}

void Runner::stop()
{
    if (thread_.joinable()) {
        {
            // The flag changes under the mutex so that a thread between testing it and waiting on
            // wake_ cannot miss the notification. The join comes before the device is taken down,
            // so loop() has ended by then.
            std::lock_guard lock(handOffMutex_);
            running_ = false;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Nothing is left to do after a failed open or an earlier stop.
    if (!output_)
        return;
    if (!synchronous_) {
        // A stop time of 0 ends playback at once instead of at a scheduled frame. The callback is
        // removed after that, and both come before the video output is disabled.
        output_->StopScheduledPlayback(0, nullptr, 0);
        output_->SetScheduledFrameCompletionCallback(nullptr);
    }
    if (keyer_)
        keyer_->Disable();
    output_->DisableAudioOutput();
    output_->DisableVideoOutput();
    if (tap_) {
        host_.removeTap(tap_);
        tap_.reset();
    }
    releasePool();
    output_.reset();
}

// Returns a copy under the lock, because followOutputSources can replace the view while another
// thread reads it.
ViewKind Runner::view() const
{
    std::lock_guard lock(viewMutex_);
    return view_;
}

void Runner::setView(ViewKind view)
{
    std::lock_guard lock(viewMutex_);
    view_ = std::move(view);
}

Json Runner::capabilitiesJson() const
{
    return Json{{"timecode", timecode_},
                {"ancillary", ancillary_},
                {"tenBitFrames", tenBitFrames_},
                {"needsTenBitForAncillary", needsTenBitForAncillary_},
                {"hdrMetadata", hdrMetadata_},
                {"highFrameRateTimecode", highFrameRateTimecode_}};
}

sdi::OutputDesc Runner::outputDesc() const
{
    sdi::OutputDesc desc;
    desc.view = view();
    // The mode's own rate and scan. startOutput replaces both in its copy before it calls
    // outputStarted, which gets whole frames per second and no interlacing.
    desc.frameRate = modeRate_;
    desc.interlaced = interlaced_;
    desc.width = width_;
    desc.height = height_;
    desc.deviceName = deviceName_.toStdString();
    return desc;
}

// --- The running outputs (GUI thread) ---

void setOutputHost(PlayoutHost* host)
{
    unit().host = host;
    unit().hooked = nullptr;  // a new host has no frame hook of ours yet
}

PlayoutHost& outputHost()
{
    if (!unit().host)
        qFatal("DeckLink outputs without a playout host");
    return *unit().host;
}

bool startOutput(int n, const OutCfg& cfg, QString* error)
{
    // The old runner has to let go of the device before the new one opens it. If the open then
    // fails, output n stays stopped; the former playout does not come back.
    stopOutput(n);
    PlayoutHost& host = outputHost();
    auto runner = std::make_unique<Runner>(n, host);
    if (!runner->open(cfg, error))
        return false;
    // The view is taken only after a successful open, so a failure has no use to give back. The
    // runner's thread is already running, but the frame hook cannot reach it until rebuildList has
    // put it in the list.
    const ViewKind view = host.viewFor(cfg.source);
    runner->setView(view);
    takeViewUse(host, view);
    sdi::OutputDesc desc = runner->outputDesc();
    // Derived from the frame duration: 40 ms gives 25.
    desc.frameRate = runner->frameMilliseconds() > 0 ? 1000.0 / runner->frameMilliseconds() : 25.0;
    desc.interlaced = false;
    sdi::outputStarted(n, desc, runner->capabilitiesJson());
    OutputUnit& state = unit();
    state.running[n] = std::move(runner);
    // The hook is added once per host and stays after the last stop; onOutputFrame returns at once
    // while the list is empty.
    if (state.hooked != &host) {
        state.hooked = &host;
        host.addFrameHook(&onOutputFrame);
    }
    rebuildList(state);
    if (!state.watching) {
        state.watching = true;
        host.watchFrames(&mirrorGenlockInput);
    }
    announce();
    return true;
}

void stopOutput(int n)
{
    OutputUnit& state = unit();
    const auto found = state.running.find(n);
    if (found == state.running.end())
        return;
    Runner& runner = *found->second;
    {
        // The frame hook holds this mutex for its whole pass. Once the runner is out of the list
        // no pass can be using it, and the steps below may take it apart.
        std::lock_guard lock(state.listMutex);
        std::erase(state.list, &runner);
    }
    PlayoutHost& host = outputHost();
    giveViewUse(host, runner.view());
    runner.stop();
    sdi::outputStopped(n);
    host.dropCapture(runner.captureName());  // needs no GPU context: the render thread frees the targets
    // Destroys the runner, so the reference `runner` must not be used below this line.
    state.running.erase(found);
    if (state.running.empty() && state.watching) {
        state.watching = false;
        host.unwatchFrames();
    }
    announce();
}

void setOutputsChanged(std::function<void()> notice) { unit().changed = std::move(notice); }

std::vector<int> runningOutputs()
{
    std::vector<int> indices;
    for (const auto& [index, runner] : unit().running)
        indices.push_back(index);
    return indices;
}

// The pointer holds until output n is stopped or started again. It is for the GUI thread, as the
// map has no lock.
Runner* runningOutput(int n)
{
    const auto found = unit().running.find(n);
    return found == unit().running.end() ? nullptr : found->second.get();
}

void followOutputSources()
{
    PlayoutHost& host = outputHost();
    for (const auto& [index, runner] : unit().running) {
        const ViewKind now = host.viewFor(runner->config().source);
        const ViewKind was = runner->view();
        if (now == was)
            continue;
        // The new view is in use before the runner is pointed at it, and the old one is given up
        // only once the runner has left it.
        takeViewUse(host, now);
        runner->setView(now);  // captured from the runner's next picture on
        giveViewUse(host, was);
    }
}

void stopAllOutputs()
{
    for (const int n : runningOutputs())  // stopping edits the map: the indices first
        stopOutput(n);
}

// --- The frame hook (render thread, or the GUI thread when it renders) ---

void onOutputFrame(std::int64_t, double)
{
    OutputUnit& state = unit();
    // Held until every runner is served, which keeps stopOutput from destroying one in the middle
    // of the pass.
    std::lock_guard lock(state.listMutex);
    if (state.list.empty())
        return;
    // 0.0 stands for no stamp: no genlock input is chosen or none of its pictures has arrived yet.
    // All runners of one frame get the same stamp.
    const double stamp = state.genlockMirror.empty() ? 0.0 : pictureArrival(state.genlockMirror).value_or(0.0);
    PlayoutHost& host = outputHost();
    if (!host.onGuiThread()) {
        // The render thread only asks: every runner reads its picture back on its own thread.
        for (Runner* runner : state.list)
            runner->requestReadBack(stamp);
        return;
    }
    // On the GUI thread the picture is grabbed here, into one buffer that the next runner's grab
    // reuses. A runner whose grab fails gets no picture for this frame.
    for (Runner* runner : state.list)
        if (host.grabCapture(runner->captureName(), runner->view(), runner->width(), runner->height(),
                             runner->readBackFormat(), state.grab))
            runner->handPicture(state.grab, stamp);
}

// Runs only while an output plays. After the last stop the mirror may be out of date, until
// rebuildList reads it afresh at the next start.
void mirrorGenlockInput()
{
    OutputUnit& state = unit();
    const std::string id = outputHost().genlockInputId();
    std::lock_guard lock(state.listMutex);
    if (state.genlockMirror != id)
        state.genlockMirror = id;
}

}  // namespace kvn::decklink
