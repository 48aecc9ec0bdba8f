/*
 * Runs one camera input, from permission through the choice of a device to its pictures and sound.
 * start() leads to open(), which waits for the system's camera list, closes what was open, chooses
 * a device and tries Media Foundation, then DirectShow, then, for a device Qt lists, Qt's own
 * camera. A timer and Qt's change signal call checkDevice(), which turns a vanished device into
 * fail() and, while failed_ is set, opens again once a device can be chosen. currentDevice_ and
 * the shared openCameraDevices() record are set and cleared together, so that other cameras can
 * see what is held.
 */
#include "sources/capture/camera_source.h"

#include "app/engine_host.h"
#include "app/log.h"
#include "audio/audio_device_in.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "sources/capture/camera_devices.h"
#include "sources/capture/native_capture.h"
#include "sources/capture/system_cameras.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoSink>
#include <cstdio>
#include <set>

namespace kvn {

namespace {

const std::string kCameraType = "Camera";

// While this is null, chooseDevice() sees no other inputs' settings and request() falls back on
// the default display frame rate.
EngineHost* captureHost = nullptr;

// The show the cameras share; none before the capture module's init.
const Store* captureStore() { return captureHost ? &captureHost->store() : nullptr; }

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

std::vector<CaptureDeviceInfo> qtCandidates(const QList<QCameraDevice>& qtDevices)
{
    std::vector<CaptureDeviceInfo> list;
    for (const auto& device : qtDevices)
        list.push_back({device.id().toStdString(), device.description().toStdString(), {}});
    return list;
}

void deliverSolid(Source& source, QRgb colour)
{
    QImage image(64, 36, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor::fromRgba(colour));
    source.deliverImage(image);
}

}  // namespace

void setCaptureHost(EngineHost* host) { captureHost = host; }

CameraSource::CameraSource(const InputState& input)
    : QObject(nullptr), Source(input), permission_(this, PermissionKind::Camera), input_(input)
{
    ensureAudioRing(2, 48000);
}

CameraSource::~CameraSource() { close(); }

void CameraSource::start()
{
    permission_.start([this] { open(); }, [this] { accessDenied(); });
}

void CameraSource::accessDenied()
{
    SourceInfo info;
    info.error = accessDeniedText(PermissionKind::Camera);
    report(info);
    noteAccessDenied(PermissionKind::Camera);
    waitForPermission([this] { open(); });
}

void CameraSource::waitForPermission(const std::function<void()>& open) { permission_.waitForPermission(open); }

// Gives an index into Qt's devices followed by `extra`, or -1. Claimed are the ids other camera
// inputs are set to, running or not, and the ids other inputs have open now; the second covers a
// camera found by its label, whose settings may name no id or an old one. Inputs with virtualOf
// set are passed over.
int CameraSource::chooseDevice(const QList<QCameraDevice>& qtDevices,
                               const std::vector<CaptureDeviceInfo>& extra) const
{
    auto candidates = qtCandidates(qtDevices);
    candidates.insert(candidates.end(), extra.begin(), extra.end());
    std::set<std::string> claimed;
    static const std::vector<InputState> noInputs;
    const Store* store = captureStore();
    for (const auto& other : store ? store->state.inputs : noInputs) {
        if (other.key != input_.key && other.type == kCameraType && other.virtualOf.empty() && other.source.deviceId)
            claimed.insert(*other.source.deviceId);
    }
    for (const auto& [key, id] : openCameraDevices()) {
        if (key != input_.key)
            claimed.insert(id);
    }
    return pickCameraDevice(candidates, text(input_.source.deviceId), text(input_.source.deviceLabel), claimed);
}

// A resolution of "1920x1080" reads as both sizes, "1280" as a width alone with the height left at
// 0. A negative size counts as not given.
CameraSource::Request CameraSource::request() const
{
    Request r;
    // What does not read stays 0: any size.
    if (input_.source.resolution)
        std::sscanf(input_.source.resolution->c_str(), "%dx%d", &r.width, &r.height);
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    if (input_.source.frameRate) {
        char* end = nullptr;
        const double value = std::strtod(input_.source.frameRate->c_str(), &end);
        // `end` moves only when a number was read: "29.97 fps" gives 29.97, while "auto" or "0"
        // leaves the rate to the display setting below.
        if (end != input_.source.frameRate->c_str() && value > 0)
            r.fps = value;
    }
    if (r.fps <= 0) {
        const Store* store = captureStore();
        r.fps = videoFormatFieldRate(store ? store->settings.display.frameRate : AppSettings().display.frameRate);
    }
    r.pixelFormat = input_.source.videoFormat.value_or("Default");
    return r;
}

bool CameraSource::wantsAudio() const
{
    const std::string label = text(input_.source.audioDeviceLabel);
    return !label.empty() && label != "None";
}

void CameraSource::startCompanionAudio()
{
    if (!wantsAudio())
        return;
    audioCapture_.reset();
    audioCapture_ = std::make_unique<AudioDeviceIn>(*input_.source.audioDeviceLabel, "1 + 2", audio);
}

void CameraSource::open()
{
    if (!systemCamerasReady()) {
        // The media back end makes its first list beside the GUI thread;
        // the device is chosen once it is there.
        if (!awaitingCameras_)
            whenSystemCamerasReady(this, [this] { open(); });
        // Keeps further calls to open() from queuing a second callback while the list is still
        // being made.
        awaitingCameras_ = true;
        return;
    }
    // Made once and kept through close(), and before a device is chosen, so that a failure below
    // is still followed by checks. The signal covers only Qt's devices; the timer also finds
    // changes among the others.
    if (!deviceTimer_) {
        mediaDevices_ = new QMediaDevices(this);
        connect(mediaDevices_, &QMediaDevices::videoInputsChanged, this, [this] { checkDevice(); });
        deviceTimer_ = new QTimer(this);
        deviceTimer_->setInterval(3000);
        connect(deviceTimer_, &QTimer::timeout, this, [this] { checkDevice(); });
        deviceTimer_->start();
    }
    // openWindows() tells by mfCamera_ and dsCamera_ which back end opened, so both must be empty
    // before it runs.
    close();
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    const auto qtDevices = QMediaDevices::videoInputs();
    const auto extra = extraCaptureDevices(qtDevices, false);
    const int index = chooseDevice(qtDevices, extra);
    const std::string label = text(input_.source.deviceLabel);
    const std::string id = text(input_.source.deviceId);
    // With neither a label nor an id, -1 is no failure: the system's default camera stays in
    // `device`.
    if (index < 0 && (!label.empty() || !id.empty())) {
        fail("Camera not connected: " + (label.empty() ? id : label));
        return;
    }
    // Indexes past Qt's list belong to `extra`: with two Qt devices, 2 is extra[0].
    if (index >= qtDevices.size()) {
        failed_ = false;
        openNativeDevice(extra[std::size_t(index - qtDevices.size())]);
        return;
    }
    if (index >= 0)
        device = qtDevices[index];
    failed_ = false;
    if (device.isNull()) {
        SourceInfo info;
        info.error = "No camera found";
        report(info);
        return;
    }
    // Recorded before the opening is tried, so that checkDevice() can follow the device and other
    // inputs see it as claimed.
    currentDevice_ = device.id().toStdString();
    openCameraDevices()[input_.key] = currentDevice_;
    const Request r = request();
    const std::string name = device.description().toStdString();
    // Setting this variable sends devices Qt lists straight to Qt's camera; those from `extra`
    // have left above and do not heed it.
    if (!qEnvironmentVariableIsSet("KVN_QT_CAMERA")) {
        std::string error;
        if (openWindows(currentDevice_, name, r.width, r.height, r.fps, r.pixelFormat, &error))
            return;
        logWarning(QStringLiteral("Camera %1 : %2 - trying Qt's camera")
                       .arg(QString::fromStdString(name), QString::fromStdString(error)));
    }
    openQtCamera(device, r);
}

bool CameraSource::openWindows(const std::string& id, const std::string& name, int width, int height, double fps,
                               const std::string& pixelFormat, std::string* error)
{
    auto onFrame = [this](std::shared_ptr<const VideoFrame> frame) { deliver(std::move(frame)); };
    auto onError = [this](const std::string& message) {
        SourceInfo info;
        info.error = message;
        report(info);
    };
    MfChosen chosen;
    std::string mfError, dsError;
    // Ids that begin with "dshow:" go to DirectShow alone, so Media Foundation is not asked.
    const bool mfSkipped = id.rfind("dshow:", 0) == 0;
    if (!mfSkipped)
        mfCamera_ = openMfCamera(id, width, height, fps, pixelFormat, onFrame, onError, &chosen, &mfError);
    if (!mfCamera_)
        dsCamera_ = openDsCamera(id, width, height, fps, pixelFormat, onFrame, onError, &chosen, &dsError);
    if (mfCamera_ || dsCamera_) {
        SourceInfo info;
        info.width = chosen.width;
        info.height = chosen.height;
        // An interlaced rate below 35 is taken as frames and doubled to fields: 25 becomes 50,
        // 29.97 becomes 59.94. An interlaced 50 is taken as the field rate already and stays.
        info.fps = chosen.interlaced && chosen.fps < 35 ? chosen.fps * 2 : chosen.fps;
        info.interlaced = chosen.interlaced;
        info.hasAudio = wantsAudio();
        info.clearError = true;
        report(info);
        // Each arg() fills the lowest number left, so the back end's name comes last in the calls
        // though %7 stands early in the text.
        logInfo(QStringLiteral("Camera %1 (%7): %2x%3 %4 fps %5%6")
                    .arg(QString::fromStdString(name))
                    .arg(chosen.width)
                    .arg(chosen.height)
                    .arg(chosen.fps, 0, 'f', 2)
                    .arg(QString::fromStdString(chosen.format))
                    .arg(chosen.interlaced ? QStringLiteral(" interlaced") : QString())
                    .arg(mfCamera_ ? QStringLiteral("Media Foundation") : QStringLiteral("DirectShow")));
        startCompanionAudio();
        return true;
    }
    if (error) {
        if (mfSkipped)
            *error = dsError;
        else
            *error = dsError.empty() ? mfError : mfError + " (DirectShow: " + dsError + ")";
    }
    return false;
}

void CameraSource::openNativeDevice(const CaptureDeviceInfo& device)
{
    currentDevice_ = device.id;
    openCameraDevices()[input_.key] = device.id;
    const Request r = request();
    std::string error;
    if (!openWindows(device.id, device.name, r.width, r.height, r.fps, r.pixelFormat, &error)) {
        SourceInfo info;
        info.error = device.name + ": " + error;
        report(info);
    }
}

// Can be called again with nothing open, as when fail() follows the close() in open(): the
// pointers are nulled after deletion, and deleting null does nothing.
void CameraSource::close()
{
    openCameraDevices().erase(input_.key);
    currentDevice_.clear();
    mfCamera_.reset();
    dsCamera_.reset();
    if (camera_)
        camera_->stop();
    delete session_;
    delete sink_;
    delete camera_;
    session_ = nullptr;
    sink_ = nullptr;
    camera_ = nullptr;
    audioCapture_.reset();
}

void CameraSource::fail(const std::string& message)
{
    close();
    // close() has emptied currentDevice_, so failed_ is what keeps checkDevice() looking for a
    // device. The black picture below replaces the last one the camera gave.
    failed_ = true;
    SourceInfo info;
    info.error = message;
    report(info);
    deliverSolid(*this, qRgba(0, 0, 0, 255));
}

void CameraSource::checkDevice()
{
    const auto qtDevices = QMediaDevices::videoInputs();
    const auto extra = extraCaptureDevices(qtDevices, false);
    if (failed_) {
        if (chooseDevice(qtDevices, extra) >= 0) {
            failed_ = false;
            open();
        }
        return;
    }
    if (currentDevice_.empty())
        return;
    const bool present =
        std::any_of(qtDevices.begin(), qtDevices.end(),
                    [&](const QCameraDevice& d) { return d.id().toStdString() == currentDevice_; }) ||
        std::any_of(extra.begin(), extra.end(), [&](const CaptureDeviceInfo& d) { return d.id == currentDevice_; });
    if (present)
        return;
    const std::string label = text(input_.source.deviceLabel);
    fail("Camera disconnected" + (label.empty() ? std::string() : ": " + label));
}

}  // namespace kvn
