#pragma once
// The Camera input: one video capture device, chosen by id or label among
// Qt's cameras and the devices only the native back ends list, opened
// natively first and through Qt's camera when that fails. It reports what
// the device delivers, turns a vanished device into an error with a black
// picture and reopens it when it returns. GUI thread, except deliver().
#include "model/input_state.h"
#include "sources/capture/capture_device_info.h"
#include "sources/capture/capture_permission.h"
#include "sources/source.h"

#include <QList>
#include <QObject>
#include <memory>
#include <string>

class QCamera;
class QCameraDevice;
class QMediaCaptureSession;
class QMediaDevices;
class QTimer;
class QVideoSink;

namespace kvn {

class AudioDeviceIn;
class DsCamera;
class EngineHost;
class MfCamera;

class CameraSource : public QObject, public Source {
public:
    explicit CameraSource(const InputState& input);
    ~CameraSource() override;

    void start() override;

    void open();
    bool openWindows(const std::string& id, const std::string& name, int width, int height, double fps,
                     const std::string& pixelFormat, std::string* error);
    void openNativeDevice(const CaptureDeviceInfo& device);
    void close();
    void fail(const std::string& text);
    void checkDevice();
    int chooseDevice(const QList<QCameraDevice>& qtDevices, const std::vector<CaptureDeviceInfo>& extra) const;
    void accessDenied();
    void waitForPermission(const std::function<void()>& open);

    bool failed() const { return failed_; }
    const std::string& currentDevice() const { return currentDevice_; }

private:
    struct Request {
        int width = 0;
        int height = 0;
        double fps = 0;
        std::string pixelFormat;
    };
    Request request() const;
    void openQtCamera(const QCameraDevice& device, const Request& request);
    void startCompanionAudio();
    bool wantsAudio() const;

    PermissionWait permission_;
    QTimer* deviceTimer_ = nullptr;
    QMediaDevices* mediaDevices_ = nullptr;
    std::string currentDevice_;
    bool failed_ = false;
    bool awaitingCameras_ = false;  // an open waits for the media back end's first list
    InputState input_;
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QVideoSink* sink_ = nullptr;
    std::shared_ptr<MfCamera> mfCamera_;
    std::shared_ptr<DsCamera> dsCamera_;
    std::unique_ptr<AudioDeviceIn> audioCapture_;
};

// The engine the capture inputs read the show and the frame rate of, which
// the capture module hands over at its init; without one no other input
// claims a device and the default frame rate applies.
void setCaptureHost(EngineHost* host);

}  // namespace kvn
