// The key side of a DeckLink input: the key device opened beside the fill,
// its frames turned into alpha planes, the cards' hardware clocks measured
// against each other, every fill paired with the key captured at the same
// moment (key_pairer.h), the key's state in the input's status line and in
// the figures the Statistics window and /api read.
#include "devices/decklink/capture_pictures.h"
#include "devices/decklink/decklink_source.h"
#include "devices/decklink/device_names.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace kvn {

using namespace decklink;

namespace {

// Clock readings and frame stamps are requested in this scale, which gives them the same unit as
// steadyNowUs, though not the same starting point.
constexpr std::int64_t kHardwareTimeScale = 1'000'000;  // microseconds
// The shortest time between two clock measurements asked for by arriving key frames, counted on
// the host's steady clock.
constexpr std::int64_t kClockSyncUs = 1'000'000;

enum class KeyProblem { NotFound, SameDevice, CannotCapture, NoMatchingMode, InUse, CannotStart, NoSignal, OtherSize, OtherRate };

// What the status line shows after "Key: "; %1 … are filled in order.
struct KeyProblemText {
    KeyProblem problem;
    const char* text;
};
constexpr KeyProblemText kKeyProblemTexts[] = {
    {KeyProblem::NotFound, "DeckLink device not found: %1"},
    {KeyProblem::SameDevice, "the key needs a connector of its own"},
    {KeyProblem::CannotCapture, "%1 cannot capture"},
    {KeyProblem::NoMatchingMode, "%1 cannot capture %2"},
    {KeyProblem::InUse, "unable to open %1 (the device may be in use)"},
    {KeyProblem::CannotStart, "unable to start capture on %1"},
    {KeyProblem::NoSignal, "No Signal"},
    {KeyProblem::OtherSize, "%1x%2, the fill is %3x%4"},
    {KeyProblem::OtherRate, "%1 fps, the fill is %2 fps"},
};

// The problem's text with its blanks filled in one pass (a label holding
// "%2" stays as it is).
std::string keyProblem(KeyProblem problem, std::initializer_list<std::string> args = {})
{
    const char* text = "";
    for (const KeyProblemText& row : kKeyProblemTexts)
        if (row.problem == problem)
            text = row.text;
    std::string out;
    for (const char* c = text; *c; ++c) {
        // Reading c[1] stays inside the text, since the loop stops at the terminating zero and
        // c[1] is at worst that zero. An index of args.size() means no blank here, so the
        // character is copied as it is. The arguments 1280, 720, 1920, 1080 turn the OtherSize
        // text into "1280x720, the fill is 1920x1080".
        const std::size_t n = c[1] >= '1' && c[1] <= '9' ? std::size_t(c[1] - '1') : args.size();
        if (*c == '%' && n < args.size()) {
            out += *(args.begin() + n);
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

std::string fixed2(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The pointer refers to the string inside params and is valid only while params lives unchanged. A
// missing key or a value that is not a string gives "".
const char* textParamOf(const Json& params, const char* key)
{
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get_ref<const std::string&>().c_str() : "";
}

std::int64_t steadyNowUs() { return Source::steadyUs(); }

}  // namespace

// --- Opening and closing (GUI thread) ---

void DeckLinkSource::openKey(const DeviceInfo& fill, const ModeInfo& mode, const Json& params,
                             const std::string& fillConnection)
{
    // Prepares the key device without starting it; startKey does that later. Each failure leaves
    // through setKeyStatus with keyInput_ empty, which turns startKey, syncClocks and closeKey
    // into no-ops.
    const std::string key = textParamOf(params, "keyDevice");
    std::string label = textParamOf(params, "keyLabel");
    if (label.empty())
        label = key;
    std::optional<DeviceInfo> device = environment_.findDevice(QString::fromStdString(key));
    // A stored key that no longer matches gets a second chance through the saved label.
    if (!device && !label.empty())
        device = environment_.findDevice(QString::fromStdString(label));
    if (device)
        label = device->displayName.toStdString();
    {
        std::lock_guard lock(statusMutex_);
        keyLabel_ = label;
    }
    if (!device)
        return setKeyStatus(keyProblem(KeyProblem::NotFound, {label}));
    // Compares the driver object as well as the key, so the fill's device is recognised under a
    // different key too.
    if (device->key == fill.key || device->device.get() == fill.device.get())
        return setKeyStatus(keyProblem(KeyProblem::SameDevice));
    keyInput_ = queryInterface<IDeckLinkInput>(device->device.get());
    if (!keyInput_)
        return setKeyStatus(keyProblem(KeyProblem::CannotCapture, {label}));

    std::string connection = textParamOf(params, "keyConnection");
    if (connection.empty())
        connection = fillConnection;
    // The connector is set only when its name is known and the device offers it; otherwise the
    // card's current setting stays.
    if (const int bit = connectionFromName(QString::fromStdString(connection)); bit && (device->inputConnections & bit))
        if (const Ref<IDeckLinkConfiguration> configuration = queryInterface<IDeckLinkConfiguration>(device->device.get()))
            configuration->SetInt(ConfigurationId::VideoInputConnection, bit);
    keyFormatDetection_ = device->formatDetection;

    const ModeInfo* keyMode = nullptr;
    for (const ModeInfo& candidate : device->inputModes)
        if (candidate.mode == mode.mode && !keyMode)
            keyMode = &candidate;
    // Without the identical mode, one of the same size and rate is sought. For interlaced modes
    // the field rate is passed, so 25 frames a second are looked up as 50.
    if (!keyMode)
        keyMode = findModeByFormat(device->inputModes, mode.width, mode.height,
                                   mode.interlaced ? mode.fps * 2 : mode.fps, false);
    if (!keyMode) {
        keyInput_.reset();
        return setKeyStatus(keyProblem(KeyProblem::NoMatchingMode, {label, mode.name.toStdString()}));
    }
    // The reference from new is held by this object and given back in closeKey. The callback is
    // registered before the input is enabled.
    keyCallback_ = new Callback(this, true);
    keyInput_->SetCallback(keyCallback_);
    keyPixelFormat_ = PixelFormat::Yuv8Bit;
    if (keyInput_->EnableVideoInput(DisplayMode(keyMode->mode), PixelFormat::Yuv8Bit,
                                    keyFormatDetection_ ? VideoInputEnableFormatDetection : VideoInputFlagDefault) != S_OK) {
        closeKey();
        return setKeyStatus(keyProblem(KeyProblem::InUse, {label}));
    }
    // Hardware stamps are assumed to work until a clock or stamp query fails; from then on both
    // sides use host times.
    hardwareTimestamps_ = true;
    setKeyStatus({});
}

// After the fill's streams started.
void DeckLinkSource::startKey()
{
    if (!keyInput_)
        return;
    if (keyInput_->StartStreams() != S_OK) {
        // Closing first empties keyInput_, so later clock measurements find no key device.
        closeKey();
        return setKeyStatus(keyProblem(KeyProblem::CannotStart, {keyLabelText()}));
    }
    keyStarted_ = true;
    syncClocks();
}

// May be called repeatedly, as a closed key returns at once. The driver is told to drop the
// callback before the input is disabled, and the callback is detached from this object before its
// reference is released, since the driver may hold references of its own.
void DeckLinkSource::closeKey()
{
    if (!keyInput_)
        return;
    keyInput_->SetCallback(nullptr);
    keyInput_->DisableVideoInput();
    if (keyCallback_) {
        keyCallback_->detach();
        std::exchange(keyCallback_, nullptr)->Release();
    }
    keyInput_.reset();
}

// Fill callback thread: a key that cannot follow formats itself follows the fill's.
void DeckLinkSource::restartKey(std::uint32_t mode)
{
    // The caller must make sure that keyInput_ is open. The key keeps its present pixel format and
    // takes over just the display mode.
    restartStreams(*keyInput_.get(), DisplayMode(mode), keyPixelFormat_, VideoInputFlagDefault);
}

// --- The two clocks (either thread) ---

void DeckLinkSource::syncClocks()
{
    if (!keyInput_ || !fillInput_ || !hardwareTimestamps_)
        return;
    // The key's clock is read on both sides of the fill's, and the mean estimates its value at the
    // moment of the fill reading. Key readings of 5000 and 5040 around a fill reading of 2000 give
    // an offset of 3020; a key frame stamped 8020 then counts as 5000 on the fill's clock.
    std::int64_t key1 = 0, fill = 0, key2 = 0;
    const bool answered = keyInput_->GetHardwareReferenceClock(kHardwareTimeScale, &key1, nullptr, nullptr) == S_OK &&
                          fillInput_->GetHardwareReferenceClock(kHardwareTimeScale, &fill, nullptr, nullptr) == S_OK &&
                          keyInput_->GetHardwareReferenceClock(kHardwareTimeScale, &key2, nullptr, nullptr) == S_OK;
    if (!answered) {
        // Host times from now on, without a word: the pairing goes on.
        hardwareTimestamps_ = false;
        // Card times and host times have different origins and cannot be compared, so the pairer
        // is reset whenever the time base changes.
        pairer_.reset();
        return;
    }
    keyClockOffset_ = (key1 + key2) / 2 - fill;
    lastClockSync_ = steadyNowUs();
}

// --- Frames (callback threads) ---

void DeckLinkSource::fillArrived(IDeckLinkVideoInputFrame& frame, std::shared_ptr<void> holder, std::uint8_t* bytes,
                                 int width, int height, int rowBytes, PixelFormat format)
{
    // keyArrived compares its frames with this size, and 0 there means that no fill has arrived
    // yet.
    fillWidth_ = width;
    fillHeight_ = height;
    // The pairer gets two times: the one to pair by, from the card if possible, and the host's
    // arrival time. Without hardware stamps the two are equal.
    const std::int64_t arrival = steadyNowUs();
    std::int64_t time = arrival;
    if (hardwareTimestamps_) {
        std::int64_t stamp = 0, duration = 0;
        if (frame.GetHardwareReferenceTimestamp(kHardwareTimeScale, &stamp, &duration) != S_OK) {
            hardwareTimestamps_ = false;
            pairer_.reset();
        } else {
            time = stamp;
            if (duration > 0) {
                pairer_.setFrameDuration(duration);
                fillFrameDuration_ = duration;
            }
        }
    }
    FillFrame fill;
    fill.holder = std::move(holder);
    fill.bytes = bytes;
    fill.width = width;
    fill.height = height;
    fill.rowBytes = rowBytes;
    fill.pixelFormat = format;
    // The holder travels with the raw pointer, because the picture may be composed after this
    // callback has returned.
    pairer_.addFill(std::move(fill), time, arrival);
}

void DeckLinkSource::keyArrived(IDeckLinkVideoInputFrame* frame)
{
    if (!frame)
        return;
    const std::int64_t now = steadyNowUs();
    if (frame->GetFlags() & FrameHasNoInputSource)
        return setKeyStatus(keyProblem(KeyProblem::NoSignal));
    // The key's status is left as it was, so a missing fill is not reported as a problem of the
    // key.
    if (noSignal_)
        return;  // the fill's own signal is away
    const int width = frame->GetWidth();
    const int height = frame->GetHeight();
    const int fillWidth = fillWidth_, fillHeight = fillHeight_;
    if (fillWidth != 0 && (width != fillWidth || height != fillHeight))
        return setKeyStatus(keyProblem(KeyProblem::OtherSize, {std::to_string(width), std::to_string(height),
                                                               std::to_string(fillWidth), std::to_string(fillHeight)}));
    // The cards' clocks can drift apart, so the offset is measured again about once a second while
    // key frames arrive. After a fall back to host times the call returns at once.
    if (now - lastClockSync_ > kClockSyncUs)
        syncClocks();
    std::int64_t time = now;
    if (hardwareTimestamps_) {
        std::int64_t stamp = 0, duration = 0;
        if (frame->GetHardwareReferenceTimestamp(kHardwareTimeScale, &stamp, &duration) != S_OK) {
            hardwareTimestamps_ = false;
            pairer_.reset();
        } else {
            // Moves the key's stamp onto the fill's clock, the one by which fills are queued.
            time = stamp - keyClockOffset_;
            const std::int64_t fillDuration = fillFrameDuration_;
            // Durations may differ by up to 1 percent. A key of 16667 µs beside a fill of 16683 µs
            // passes, so 60 and 59.94 fps go together; beside a fill of 20000 µs it is refused as
            // "60.00 fps, the fill is 50.00 fps".
            if (duration > 0 && fillDuration > 0 && std::llabs(duration - fillDuration) * 100 > fillDuration)
                return setKeyStatus(keyProblem(KeyProblem::OtherRate, {fixed2(1e6 / double(duration)),
                                                                       fixed2(1e6 / double(fillDuration))}));
        }
    }
    // A frame that passed the checks clears an earlier problem, so the key recovers by itself once
    // its signal fits again.
    setKeyStatus({});
    KeyPlane key;
    key.buffer = alphaPlane(*frame, width, height);
    if (key.buffer)
        pairer_.addKey(std::move(key), time, now);
}

// Makes a tightly packed plane of one byte per pixel, width bytes to a row, whatever padding the
// driver's rows have. An empty result makes keyArrived drop the frame.
std::shared_ptr<std::uint8_t> DeckLinkSource::alphaPlane(IDeckLinkVideoInputFrame& frame, int width, int height)
{
    void* buffer = nullptr;
    if (frame.GetBytes(&buffer) != S_OK || !buffer || width <= 0 || height <= 0)
        return {};
    const PixelFormat format = frame.GetPixelFormat();
    const int rowBytes = frame.GetRowBytes();
    if ((format != PixelFormat::Yuv8Bit && format != PixelFormat::Bgra8Bit) || rowBytes < minimumRowBytes(format, width))
        return {};  // never read past the driver's rows
    std::shared_ptr<std::uint8_t> plane = VideoFrame::takeBuffer(std::size_t(width) * std::size_t(height));
    const auto* rows = static_cast<const std::uint8_t*>(buffer);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + std::size_t(rowBytes) * std::size_t(y);
        std::uint8_t* alpha = plane.get() + std::size_t(width) * std::size_t(y);
        if (format == PixelFormat::Bgra8Bit)
            bgraKeyRow(row, alpha, width);
        else
            uyvyKeyRow(row, alpha, width);
    }
    return plane;
}

void DeckLinkSource::onKeyFormatChanged(std::uint32_t events, IDeckLinkDisplayMode* mode, std::uint32_t detected)
{
    if (!keyInput_ || !mode)
        return;
    const PixelFormat wanted = (detected & DetectedRgb444) ? PixelFormat::Bgra8Bit : PixelFormat::Yuv8Bit;
    // Other detection events need no restart: the streams are interrupted only for a new display
    // mode or a change between RGB and YCbCr.
    if (!(events & DisplayModeChanged) && wanted == keyPixelFormat_)
        return;
    keyPixelFormat_ = wanted;
    restartStreams(*keyInput_.get(), mode->GetDisplayMode(), wanted, VideoInputEnableFormatDetection);
}

// --- Pictures (under the pairer's mutex) ---

void DeckLinkSource::composeKeyed(FillFrame& fill, const KeyPlane* key)
{
    const std::size_t planeSize = std::size_t(fill.width) * std::size_t(fill.height);
    std::shared_ptr<std::uint8_t> plane = key ? key->buffer : nullptr;
    if (!plane) {
        // A fill without its key is fully transparent; the plane is kept while the size stays.
        if (!zeroKeyPlane_ || zeroKeyPlaneSize_ != planeSize) {
            zeroKeyPlane_ = VideoFrame::takeBuffer(planeSize);
            std::memset(zeroKeyPlane_.get(), 0, planeSize);
            zeroKeyPlaneSize_ = planeSize;
        }
        plane = zeroKeyPlane_;
    }
    std::shared_ptr<VideoFrame> picture = VideoFrame::create();
    picture->width = fill.width;
    picture->height = fill.height;
    picture->ptsUs = steadyNowUs();
    // The YCbCr picture is not copied: its planes point into the driver's frame and the key plane,
    // and the owner pair keeps both alive as long as the picture. The plane's address must be
    // taken before the plane is moved into that pair.
    if (fill.pixelFormat == PixelFormat::Yuv8Bit) {
        picture->format = UyvyAlpha;
        picture->planes[0] = fill.bytes;
        picture->strides[0] = fill.rowBytes;
        picture->planes[1] = plane.get();
        picture->strides[1] = fill.width;
        picture->colourSpace = colourSpaceForHeight(fill.height);
        picture->fullRange = false;
        picture->owner = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<std::uint8_t>>>(
            fill.holder, std::move(plane));
        deliver(std::move(picture));
        return;
    }
    // BGRA carries alpha inside the pixels, so the fill is copied and the key written over the
    // fourth byte of each pixel. Just width * 4 bytes are taken from each driver row, which drops
    // its padding. The picture then owns its buffer and needs neither the fill nor the key plane.
    const std::size_t stride = std::size_t(fill.width) * 4;
    std::shared_ptr<std::uint8_t> buffer = VideoFrame::takeBuffer(stride * std::size_t(fill.height));
    picture->format = Bgra;
    picture->planes[0] = buffer.get();
    picture->strides[0] = std::int32_t(stride);
    for (int y = 0; y < fill.height; ++y) {
        std::uint8_t* row = buffer.get() + stride * std::size_t(y);
        std::memcpy(row, fill.bytes + std::size_t(fill.rowBytes) * std::size_t(y), stride);
        const std::uint8_t* alpha = plane.get() + std::size_t(fill.width) * std::size_t(y);
        for (int x = 0; x < fill.width; ++x)
            row[std::size_t(x) * 4 + 3] = alpha[x];
    }
    picture->owner = std::move(buffer);
    deliver(std::move(picture));
}

// --- Status (any thread) ---

void DeckLinkSource::setKeyStatus(const std::string& text)
{
    {
        std::lock_guard lock(statusMutex_);
        // keyArrived calls this for nearly every frame, so an unchanged text ends here without a
        // report or a call to the pairer.
        if (text == keyStatus_)
            return;
        keyStatus_ = text;
        if (statusLine() != lastStatus_)
            reportStatusLocked({});
    }
    // An empty text means a usable key; any problem tells the pairer not to expect one. The call
    // comes after statusMutex_ is released, so the pairer is not entered with that mutex held.
    pairer_.setKeyExpected(text.empty());
}

std::string DeckLinkSource::keyLabelText() const
{
    std::lock_guard lock(statusMutex_);
    return keyLabel_;
}

std::int64_t DeckLinkSource::sourceDropped()
{
    // -1 stands for an input without a key, as distinct from 0 dropped fills.
    return keyMode_ ? pairer_.stats(steadyNowUs()).fillDropped : -1;
}

bool DeckLinkSource::statusDetail(SourceStatus& out)
{
    if (!keyMode_)
        return false;
    // The figures are fetched before statusMutex_ is taken, which keeps the pairer's lock and this
    // one from nesting.
    const KeyPairer::Stats stats = pairer_.stats(steadyNowUs());
    std::string keyStatus;
    {
        std::lock_guard lock(statusMutex_);
        out.keyFrom = keyLabel_;
        keyStatus = keyStatus_;
    }
    out.clock = hardwareTimestamps_ ? "hardware" : "host";
    // The first condition that holds wins: a key problem hides a missing fill signal, and the
    // pairing state shows only when neither is present.
    out.state = !keyStatus.empty() ? "Key: " + keyStatus
                : noSignal_        ? "No Signal"
                : stats.keyAlive   ? "Paired"
                                   : "Waiting for the key";
    out.pairs = stats.pairs;
    out.fillDropped = stats.fillDropped;
    out.keyDropped = stats.keyDropped;
    out.withoutKey = stats.withoutKey;
    out.skewMeanMs = stats.skewMeanUs / 1000;
    out.skewMaxMs = stats.skewMaxUs / 1000;
    out.keyAlive = stats.keyAlive;
    return true;
}

void DeckLinkSource::resetStats() { pairer_.zeroStats(); }

void DeckLinkSource::tick(double, const InputState&)
{
    // Gives the pairer the current host time, on the same clock as the arrival times passed with
    // the frames, so matching does not depend on frame callbacks alone.
    if (keyMode_)
        pairer_.matchAt(steadyNowUs());
}

}  // namespace kvn
