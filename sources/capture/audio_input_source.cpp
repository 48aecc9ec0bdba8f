/*
 * Feeds one audio device's sound into the input's ring and shows a flat dark picture in place of
 * video. start() goes through the permission gate to open(), which runs again whenever a lost
 * device comes back; a timer made by the first open() calls checkDevice(). missing_ carries the
 * state between the two: it is set while the device is absent, so that a loss is reported once and
 * a return reopens it once.
 */
#include "sources/capture/audio_input_source.h"

#include "audio/audio_device_in.h"
#include "audio/audio_devices.h"

#include <QImage>
#include <QTimer>
#include <algorithm>

namespace kvn {

namespace {

SourceInfo placeholderInfo()
{
    SourceInfo info;
    info.width = 16;
    info.height = 9;
    info.hasAudio = true;
    return info;
}

}  // namespace

AudioInputSource::AudioInputSource(const InputState& input)
    : QObject(nullptr), Source(input), permission_(this, PermissionKind::Microphone), input_(input)
{
    ensureAudioRing(2, 48000);
}

AudioInputSource::~AudioInputSource() { audioCapture_.reset(); }

std::string AudioInputSource::deviceName() const
{
    if (input_.source.audioDeviceLabel)
        return *input_.source.audioDeviceLabel;
    if (input_.source.audioDeviceId)
        return *input_.source.audioDeviceId;
    return "default";
}

std::string AudioInputSource::channelSelection() const
{
    if (input_.source.audioChannels)
        return *input_.source.audioChannels;
    // The offset counts from 0 and the label from 1: no offset gives "1 + 2", an offset of 2 gives
    // "3 + 4".
    const int o = input_.source.audioChannelOffset.value_or(0);
    return std::to_string(o + 1) + " + " + std::to_string(o + 2);
}

void AudioInputSource::start()
{
    permission_.start([this] { open(); }, [this] { accessDenied(); });
}

void AudioInputSource::accessDenied()
{
    SourceInfo info = placeholderInfo();
    info.error = accessDeniedText(PermissionKind::Microphone);
    report(info);
    noteAccessDenied(PermissionKind::Microphone);
    waitForPermission([this] { open(); });
}

void AudioInputSource::waitForPermission(const std::function<void()>& open)
{
    permission_.waitForPermission(open);
}

void AudioInputSource::open()
{
    const std::string name = deviceName();
    const std::string selection = channelSelection();
    int channels = 2;
    // "All" takes the device's own channel count, held to 1 to 64; with no match in the list it
    // stays 2. A name of "default" matches the device flagged as the default.
    if (selection == "All") {
        for (const auto& device : captureDeviceList()) {
            const bool match = device.name == name || ((name == "default" || name == "Default") && device.isDefault);
            if (match)
                channels = std::clamp(device.channels, 1, 64);
        }
    }
    // The old capture was handed the ring, so it ends before the ring is set up for another
    // channel count.
    audioCapture_.reset();
    ensureAudioRing(channels, 96000);
    audioCapture_ = std::make_unique<AudioDeviceIn>(name, selection, audio);

    SourceInfo info = placeholderInfo();
    info.fps = 0;
    info.audioChannels = channels;
    if (audioCapture_->ok)
        info.clearError = true;
    else
        info.error = audioCapture_->error;
    report(info);
    // A device that is listed yet failed to open is not missing, so checkDevice() leaves it alone.
    missing_ = !audioCapture_->ok && !audioInputAvailable(name);

    if (!deviceTimer_) {
        deviceTimer_ = new QTimer(this);
        deviceTimer_->setInterval(2000);
        connect(deviceTimer_, &QTimer::timeout, this, [this] { checkDevice(); });
        deviceTimer_->start();
    }
    QImage image(64, 36, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(0x14, 0x18, 0x1D));
    deliverImage(image);
}

void AudioInputSource::checkDevice()
{
    const std::string name = deviceName();
    if (audioInputAvailable(name)) {
        if (missing_) {
            missing_ = false;
            open();
        }
        return;
    }
    if (missing_)
        return;
    missing_ = true;
    audioCapture_.reset();
    ensureAudioRing(2, 96000);
    SourceInfo info = placeholderInfo();
    info.error = "Audio device disconnected: " + name;
    report(info);
}

}  // namespace kvn
