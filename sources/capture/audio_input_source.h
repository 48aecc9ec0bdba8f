#pragma once
// The AudioInput input: one audio capture device's sound in the input's
// ring, a small dark placeholder picture, and a check every 2 s that reports
// a vanished device and reopens it when it returns. GUI thread.
#include "model/input_state.h"
#include "sources/capture/capture_permission.h"
#include "sources/source.h"

#include <QObject>
#include <memory>
#include <string>

class QTimer;

namespace kvn {

class AudioDeviceIn;

class AudioInputSource : public QObject, public Source {
public:
    explicit AudioInputSource(const InputState& input);
    ~AudioInputSource() override;

    void start() override;

    void open();
    void checkDevice();
    void accessDenied();
    void waitForPermission(const std::function<void()>& open);

    // The label, else the id, else "default".
    std::string deviceName() const;
    // audioChannels, else "o+1 + o+2" from the channel offset.
    std::string channelSelection() const;

private:
    PermissionWait permission_;
    QTimer* deviceTimer_ = nullptr;
    bool missing_ = false;
    InputState input_;
    std::unique_ptr<AudioDeviceIn> audioCapture_;
};

}  // namespace kvn
