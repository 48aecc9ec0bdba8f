/*
 * Runs the capture of one DeckLink input from the device lookup to the delivered picture. start()
 * resolves the device and open() configures it, after which the driver's threads come in through a
 * Callback that passes each call to the fill or the key methods. arrived() splits what comes into
 * sound, SDI data and a picture, and onFormatChanged() restarts the streams when the signal
 * changes. Status texts go out through reportStatus() or reportError(), both under statusMutex_.
 * stop() ends the streams before it lets go of the callback and the input; apply() is a stop() and
 * a start() with new settings.
 */
#include "devices/decklink/decklink_source.h"

#include "audio/audio_ring.h"
#include "devices/decklink/capture_pictures.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_frame_data.h"
#include "devices/decklink/picture_arrivals.h"
#include "devices/decklink/sdi_hooks.h"
#include "model/input_state.h"
#include "sources/message_source.h"

#include <QImage>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace kvn {

using namespace decklink;

namespace {

constexpr std::size_t kRingFrames = 48000;

// The texts a start ends with, as the input's status.
const char* const kNotResponding = "The DeckLink driver is not responding (restart the computer)";
const char* const kNotInstalled = "Blackmagic Desktop Video is not installed";
const char* const kNotFound = "DeckLink device not found: ";
const char* const kCannotCapture = "The device cannot capture";
const char* const kNoModes = "No video modes";
const char* const kInUse = " (the device may be in use)";
const char* const kCannotStart = "Unable to start capture";

double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string textOr(const std::optional<std::string>& text, const char* fallback)
{
    return text ? *text : std::string(fallback);
}

// The result refers into `source`, so it holds only while those settings stay in place. Params
// that are missing or not an object read as one shared empty object, so callers can look up keys
// without a check.
const Json& paramsOf(const InputSource& source)
{
    static const Json empty = Json::object();
    return source.params && source.params->isObject() ? source.params->get() : empty;
}

std::string textParam(const Json& params, const char* key, const char* fallback)
{
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

bool sameParams(const std::optional<JsonValue>& a, const std::optional<JsonValue>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->get() == b->get();
}

// The production's picture size, "1920x1080" when its text does not read.
std::pair<int, int> productionSize(const std::string& text)
{
    // Both numbers must be read and be positive. "1280x720" gives 1280 and 720, while "1280"
    // yields one number only and "0x720" has no width, so both of these fall back.
    int width = 0, height = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        return {1920, 1080};
    return {width, height};
}

// The driver's display mode of that code on the input, to describe it.
Ref<IDeckLinkDisplayMode> displayMode(IDeckLinkInput& input, std::uint32_t code)
{
    Ref<IDeckLinkDisplayModeIterator> modes;
    if (input.GetDisplayModeIterator(modes.out()) != S_OK || !modes)
        return {};
    Ref<IDeckLinkDisplayMode> mode;
    while (modes->Next(mode.out()) == S_OK && mode)
        if (std::uint32_t(mode->GetDisplayMode()) == code)
            return mode;
    return {};
}

}  // namespace

CaptureEnvironment CaptureEnvironment::program(std::function<ProductionFormat()> production)
{
    CaptureEnvironment environment;
    environment.production = std::move(production);
    environment.devicesKnown = ::kvn::decklink::devicesKnown;
    environment.findDevice = ::kvn::decklink::findDevice;
    environment.isAvailable = ::kvn::decklink::isAvailable;
    environment.driverResponsive = ::kvn::decklink::driverResponsive;
    // The subscription comes before the requests, so a list published right after them still
    // reaches the notice.
    environment.whenListed = [](QObject* context, std::function<void()> notice) {
        ::kvn::decklink::devicesChanged(context, std::move(notice));
        ::kvn::decklink::requestStart();
        ::kvn::decklink::findDevice({});  // asks for the list too when the eager start is off in this boot
    };
    return environment;
}

// --- The driver's callback object ---

HRESULT DeckLinkSource::Callback::QueryInterface(const IID&, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

ULONG DeckLinkSource::Callback::AddRef() { return ULONG(++refCount_); }

ULONG DeckLinkSource::Callback::Release()
{
    // The count is kept in a local because the object is gone after the delete. The source's own
    // reference is the initial 1, so whoever lets go last, source or driver, deletes it.
    const std::int32_t left = --refCount_;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT DeckLinkSource::Callback::VideoInputFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode,
                                                          std::uint32_t detected)
{
    // Read once, so the check and the call use the same pointer even if detach() clears the member
    // in between.
    DeckLinkSource* owner = owner_.load();
    if (!owner)
        return S_OK;
    if (isKey_)
        owner->onKeyFormatChanged(events, mode, detected);
    else
        owner->onFormatChanged(events, mode, detected);
    return S_OK;
}

HRESULT DeckLinkSource::Callback::VideoInputFrameArrived(IDeckLinkVideoInputFrame* frame,
                                                         IDeckLinkAudioInputPacket* audio)
{
    DeckLinkSource* owner = owner_.load();
    if (!owner)
        return S_OK;
    if (isKey_)
        owner->keyArrived(frame);
    else
        owner->arrived(frame, audio);
    return S_OK;
}

// --- Life cycle (GUI thread) ---

DeckLinkSource::DeckLinkSource(const InputState& input, CaptureEnvironment environment)
    : Source(input),
      environment_(std::move(environment)),
      settings_(input.source),
      pairer_([this](FillFrame& fill, const KeyPlane* key) { composeKeyed(fill, key); })
{
    if (!std::atomic_load(&audio))
        ensureAudioRing(2, kRingFrames);
}

DeckLinkSource::~DeckLinkSource()
{
    // The streams end first, because arrived() hands data to the SDI services under this id, and a
    // late frame could bring the entry back after it is forgotten.
    stop();
    sdi::forgetInput(id);
}

void DeckLinkSource::start()
{
    if (!environment_.devicesKnown()) {
        waitForDeviceList();
        return;
    }
    waitingForList_ = false;
    const std::string deviceId = textOr(settings_.deviceId, "");
    deviceLabel_ = textOr(settings_.deviceLabel, "");
    // The stored id is tried first and the label second, so a device whose id has changed can
    // still be found by its label.
    std::optional<DeviceInfo> device = environment_.findDevice(QString::fromStdString(deviceId));
    if (!device && !deviceLabel_.empty())
        device = environment_.findDevice(QString::fromStdString(deviceLabel_));
    // The checks run from the widest cause to the narrowest: a device that is missing because the
    // driver hangs is reported as that, not as a device that was not found.
    if (!environment_.driverResponsive())
        return reportError(kNotResponding);
    if (!environment_.isAvailable())
        return reportError(kNotInstalled);
    if (!device)
        return reportError(kNotFound + deviceLabel_);
    open(*device);
}

// Before the first enumeration the GUI thread does not wait for it: the
// input keeps its starting card and starts when a list is published (or
// says the driver does not answer once it stalls).
void DeckLinkSource::waitForDeviceList()
{
    if (!environment_.driverResponsive())
        reportError(kNotResponding);
    if (waitingForList_)
        return;
    waitingForList_ = true;
    deliverImage(messageCard(QString::fromStdString(type), QStringLiteral("This input type is starting\u2026")));
    if (!listWaiter_) {
        // Lives as long as the source, so that a notice never finds it gone.
        listWaiter_ = std::make_unique<QObject>();
        // The receiver is kept after the start, so a notice can come when nothing waits any more;
        // the flag makes it do nothing instead of opening the device twice.
        environment_.whenListed(listWaiter_.get(), [this] {
            if (waitingForList_)
                start();
        });
    }
}

// The order matters: settings and callback come first, then the inputs are enabled, and the ring,
// the rate and the key are ready before StartStreams lets frames in. On a failure past the input
// lookup fillInput_ stays set, and the next stop() releases it with the callback.
bool DeckLinkSource::open(const DeviceInfo& device)
{
    const Ref<IDeckLinkInput> input = queryInterface<IDeckLinkInput>(device.device.get());
    if (!input) {
        reportError(kCannotCapture);
        return false;
    }
    fillInput_ = input;
    {
        std::lock_guard lock(statusMutex_);
        keyStatus_.clear();
    }
    pairer_.setKeyExpected(true);
    const Json& params = paramsOf(settings_);
    noSignal_ = false;
    const std::string connection = textParam(params, "connection", "Default");
    if (const int bit = connectionFromName(QString::fromStdString(connection)))
        if (const Ref<IDeckLinkConfiguration> configuration = queryInterface<IDeckLinkConfiguration>(device.device.get()))
            configuration->SetInt(ConfigurationId::VideoInputConnection, bit);
    audioOn_ = !params.contains("audio") || !params["audio"].is_boolean() || params["audio"].get<bool>();
    audioPlan_ = audioPlan(params, device.maxAudioChannels);
    forceUyvy_ = settings_.videoFormat.value_or("Default") == "UYVY";

    bool tenBitAncillary = false;
    if (const Ref<IDeckLinkProfileAttributes> attributes = queryInterface<IDeckLinkProfileAttributes>(device.device.get()))
        if (attributes->GetFlag(AttributeId::VancRequires10BitFrames, &tenBitAncillary) != S_OK)
            tenBitAncillary = false;
    const std::string sdiData = textParam(params, "sdiData", "Auto");
    // On a card that needs 10-bit frames for its ancillary data, "Auto" reads no packets and stays
    // at 8 bits, while "Everything" reads them and captures in 10 bits. On other cards both read
    // packets from 8-bit frames. Any other text turns both flags off.
    readPackets_ = sdiData == "Everything" || (sdiData == "Auto" && !tenBitAncillary);
    tenBitCapture_ = sdiData == "Everything" && tenBitAncillary;
    device_ = device.device;

    // The mode is looked for in three steps: the chosen resolution, then the production's size,
    // rate and scan, then the first mode the card lists. Only a card without input modes gets past
    // all three.
    const ModeInfo* mode = findMode(device.inputModes, QString::fromStdString(settings_.resolution.value_or("Auto")));
    if (!mode) {
        const ProductionFormat production = environment_.production ? environment_.production() : ProductionFormat{};
        const auto [width, height] = productionSize(production.outputSize);
        const bool interlaced = !production.frameRateText.empty() && production.frameRateText.back() == 'i';
        mode = findModeByFormat(device.inputModes, width, height, production.frameRate, interlaced);
    }
    if (!mode && !device.inputModes.empty())
        mode = &device.inputModes.front();
    if (!mode) {
        reportError(kNoModes);
        return false;
    }

    fillFormatDetection_ = device.formatDetection;
    fillCallback_ = new Callback(this, false);
    input->SetCallback(fillCallback_);
    fillPixelFormat_ = tenBitCapture_ ? PixelFormat::Yuv10Bit : PixelFormat::Yuv8Bit;
    if (input->EnableVideoInput(DisplayMode(mode->mode), fillPixelFormat_,
                                fillFormatDetection_ ? VideoInputEnableFormatDetection : VideoInputFlagDefault) != S_OK) {
        input->SetCallback(nullptr);
        reportError("Unable to open " + mode->name.toStdString() + kInUse);
        return false;
    }
    if (audioOn_ && input->EnableAudioInput(kAudioSampleRate48kHz, AudioSampleType::Int32, std::uint32_t(audioPlan_.channels)) != S_OK) {
        // Claiming sound the card never sends would leave the input silent without a word.
        audioOn_ = false;
        qWarning("DeckLink: %s refused sound in %d channels; the input has no sound", deviceLabel_.c_str(),
                 audioPlan_.channels);
    }
    // Done before the streams start, so the first packet meets a ring made for the plan's
    // channels.
    ensureAudioRing(audioPlan_.ringChannels(), kRingFrames);
    fillMode_ = mode->mode;
    if (mode->frameDuration > 0 && mode->timeScale > 0)
        pairer_.setFrameDuration(mode->frameDuration * 1'000'000 / mode->timeScale);
    keyMode_ = !textParam(params, "keyDevice", "").empty();
    if (keyMode_)
        openKey(device, *mode, params, connection);
    // Sets modeFps_ as well, which arrived() reads for its frames, so it has to come before
    // StartStreams.
    reportSignal(mode->width, mode->height, mode->fps, mode->interlaced);
    if (const Ref<IDeckLinkDisplayMode> chosen = displayMode(*input.get(), mode->mode))
        describeMode(*chosen.get(), 0);
    if (input->StartStreams() != S_OK) {
        reportError(kCannotStart);
        return false;
    }
    // Set only after success, so that stop() does not stop streams that never ran.
    fillStarted_ = true;
    if (keyMode_)
        startKey();
    return true;
}

// Works from any state: never started, failed half way through open(), or running. The started
// flags guard the streams and fillInput_ guards the rest, so a second call finds no input left to
// close.
void DeckLinkSource::stop()
{
    if (keyStarted_ && keyInput_)
        keyInput_->StopStreams();
    if (fillStarted_ && fillInput_)
        fillInput_->StopStreams();
    keyStarted_ = fillStarted_ = false;
    pairer_.reset();
    closeKey();
    fillWidth_ = fillHeight_ = 0;
    fillFrameDuration_ = 0;
    if (!fillInput_)
        return;
    fillInput_->SetCallback(nullptr);
    fillInput_->DisableVideoInput();
    fillInput_->DisableAudioInput();
    // The driver may still hold a reference of its own, so the object is made inert before this
    // source's reference goes. Release() can delete it, and the exchange has emptied the member by
    // then.
    if (fillCallback_) {
        fillCallback_->detach();
        std::exchange(fillCallback_, nullptr)->Release();
    }
    fillInput_.reset();
}

void DeckLinkSource::apply(const InputState& input)
{
    const InputSource& next = input.source;
    if (sameParams(next.params, settings_.params) && next.resolution == settings_.resolution &&
        next.videoFormat == settings_.videoFormat)
        return;
    stop();
    settings_ = next;
    start();
}

// --- Capture (driver callback thread) ---

void DeckLinkSource::arrived(IDeckLinkVideoInputFrame* frame, IDeckLinkAudioInputPacket* packet)
{
    // Sound goes first and by itself: a packet is read even when it comes without a frame or with
    // one that has no signal.
    if (packet)
        readAudio(*packet);
    if (!frame)
        return;
    if (frame->GetFlags() & FrameHasNoInputSource) {
        setSignalLost(true, 0, 0);
        return;  // frames without a signal are not delivered
    }
    if (noSignal_)
        setSignalLost(false, frame->GetWidth(), frame->GetHeight());
    const double fps = modeFps_;
    // The data is taken before the picture is judged, so a frame whose picture is then dropped has
    // still handed over its data.
    sdi::ingestInputFrame(id, collectFrameData(*frame, fps, readPackets_), fps);
    deliverPicture(*frame);
}

void DeckLinkSource::deliverPicture(IDeckLinkVideoInputFrame& frame)
{
    void* buffer = nullptr;
    if (frame.GetBytes(&buffer) != S_OK || !buffer)
        return;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const int rowBytes = frame.GetRowBytes();
    // Noted before the checks below, so a frame that they drop counts as an arrival too.
    notePictureArrival(id, steadyMs());
    const PixelFormat format = frame.GetPixelFormat();
    const int needed = minimumRowBytes(format, width);
    if (needed == 0) {
        logOnce(saidPixelFormat_, "frames in the pixel format '" + fourccText(std::int64_t(format)).toStdString() +
                                      "' are not shown");
        return;
    }
    // 8-bit 4:2:2 takes 2 bytes a pixel, so a frame 1920 wide needs 3840 bytes a row, and one with
    // 3800 is dropped.
    if (width <= 0 || height <= 0 || rowBytes < needed) {
        // Reading such a frame would run past the driver's buffer.
        logOnce(saidRowBytes_, "frames of " + std::to_string(width) + "x" + std::to_string(height) + " with " +
                                   std::to_string(rowBytes) + " bytes a row are too short and are dropped");
        return;
    }
    if (keyMode_) {
        if (format != PixelFormat::Yuv10Bit) {
            fillArrived(frame, holdDriverFrame(frame), bytes, width, height, rowBytes, format);
            return;
        }
        // A 10-bit fill is paired as the 8-bit UYVY it is shown as.
        const FramePtr converted = convertV210(bytes, width, height, rowBytes);
        // The converted picture is passed as its own holder, which keeps the plane pointer valid
        // for as long as the holder is kept.
        fillArrived(frame, std::const_pointer_cast<VideoFrame>(converted), converted->planes[0], width, height,
                    converted->strides[0], PixelFormat::Yuv8Bit);
        return;
    }
    switch (format) {
    case PixelFormat::Yuv8Bit: deliver(wrapUyvy(frame, bytes, width, height, rowBytes)); break;
    case PixelFormat::Bgra8Bit: deliver(copyBgra(bytes, width, height, rowBytes)); break;
    case PixelFormat::Yuv10Bit: deliver(convertV210(bytes, width, height, rowBytes)); break;
    }
}

void DeckLinkSource::readAudio(IDeckLinkAudioInputPacket& packet)
{
    const int frames = packet.GetSampleFrameCount();
    void* buffer = nullptr;
    // This copy keeps the ring alive through the write even if the member is pointed at another
    // ring meanwhile.
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (frames <= 0 || packet.GetBytes(&buffer) != S_OK || !buffer || !ring)
        return;
    convertAudio(static_cast<const std::int32_t*>(buffer), frames, audioPlan_, audioBuffer_);
    ring->write(audioBuffer_.data(), std::uint64_t(frames));
}

void DeckLinkSource::onFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode, std::uint32_t detected)
{
    if (!fillInput_ || !mode)
        return;
    // An RGB 4:4:4 signal is taken as BGRA unless the settings ask for UYVY; then, as for other
    // signals, tenBitCapture_ decides between 10 and 8 bits.
    const PixelFormat wanted = (detected & DetectedRgb444) && !forceUyvy_ ? PixelFormat::Bgra8Bit
                               : tenBitCapture_                           ? PixelFormat::Yuv10Bit
                                                                          : PixelFormat::Yuv8Bit;
    describeMode(*mode, detected);
    // Without this return each notice would restart the streams, even one that changes neither the
    // mode nor the pixel format.
    if (!(events & DisplayModeChanged) && wanted == fillPixelFormat_)
        return;
    fillPixelFormat_ = wanted;
    restartStreams(*fillInput_.get(), mode->GetDisplayMode(), wanted, VideoInputEnableFormatDetection);
    std::int64_t duration = 0, scale = 0;
    // Time scale over frame duration: 30000 over 1001 gives about 29.97. Zero means the rate is
    // unknown.
    const double fps = mode->GetFrameRate(&duration, &scale) == S_OK && duration > 0 ? double(scale) / double(duration) : 0;
    const FieldDominance dominance = mode->GetFieldDominance();
    if (duration > 0 && scale > 0)
        pairer_.setFrameDuration(duration * 1'000'000 / scale);
    pairer_.reset();
    const std::uint32_t code = std::uint32_t(mode->GetDisplayMode());
    // A key input that detects formats follows its own signal; one that does not is moved to the
    // fill's new mode.
    if (keyInput_ && !keyFormatDetection_ && (events & DisplayModeChanged))
        restartKey(code);
    fillMode_ = code;
    reportSignal(mode->GetWidth(), mode->GetHeight(), fps,
                 dominance == FieldDominance::LowerFieldFirst || dominance == FieldDominance::UpperFieldFirst);
}

void DeckLinkSource::restartStreams(IDeckLinkInput& input, DisplayMode mode, PixelFormat format, std::uint32_t flags)
{
    // The flush stands between the new mode and the start, so that frames buffered in the old
    // format are not delivered after the switch.
    input.PauseStreams();
    input.EnableVideoInput(mode, format, flags);
    input.FlushStreams();
    input.StartStreams();
}

void DeckLinkSource::describeMode(IDeckLinkDisplayMode& mode, std::uint32_t detected)
{
    sdi::setInputSignal(id, describeSignal(mode, detected, device_.get(), readPackets_, tenBitCapture_));
}

// --- Reports (any thread) ---

std::string DeckLinkSource::statusLine() const
{
    if (noSignal_)
        return "No Signal";
    return keyStatus_.empty() ? std::string() : "Key: " + keyStatus_;
}

void DeckLinkSource::reportStatus(SourceInfo info)
{
    // The lock covers both forming the line and sending it. Callers that already hold the mutex
    // use reportStatusLocked(), as locking a std::mutex twice on one thread is undefined.
    std::lock_guard lock(statusMutex_);
    reportStatusLocked(std::move(info));
}

void DeckLinkSource::reportStatusLocked(SourceInfo info)
{
    const std::string line = statusLine();
    if (line.empty())
        info.clearError = true;
    else
        info.error = line;
    lastStatus_ = line;
    info.hasAudio = audioOn_;
    report(info);
}

void DeckLinkSource::reportSignal(int width, int height, double fps, bool interlaced)
{
    SourceInfo info;
    info.width = width;
    info.height = height;
    // An interlaced rate is reported in fields, so 25 frames become 50, while modeFps_ below keeps
    // the frame rate of 25.
    info.fps = interlaced ? fps * 2 : fps;
    info.interlaced = interlaced;
    info.audioChannels = audioPlan_.ringChannels();
    modeFps_ = fps;
    reportStatus(std::move(info));
}

void DeckLinkSource::setSignalLost(bool lost, int width, int height)
{
    // The exchange makes only the change itself report: 250 frames in a row without a signal give
    // one "No Signal".
    if (noSignal_.exchange(lost) == lost)
        return;
    SourceInfo info;
    info.width = width;
    info.height = height;
    reportStatus(std::move(info));
}

// Sends its text as it is, past statusLine(), so a later reportStatus() replaces or clears it.
void DeckLinkSource::reportError(const std::string& text)
{
    std::lock_guard lock(statusMutex_);
    SourceInfo info;
    info.error = text;
    info.hasAudio = audioOn_;
    lastStatus_ = text;
    report(info);
}

void DeckLinkSource::logOnce(std::atomic<bool>& said, const std::string& text)
{
    // The exchange lets one caller through, even when two callback threads meet here, so a bad
    // stream does not write a line for each frame.
    if (!said.exchange(true))
        qWarning("DeckLink: %s: %s", deviceLabel_.c_str(), text.c_str());
}

std::unique_ptr<Source> makeDeckLinkSource(const InputState& input, CaptureEnvironment environment)
{
    return std::make_unique<DeckLinkSource>(input, std::move(environment));
}

}  // namespace kvn
