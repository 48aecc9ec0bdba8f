// The process monitor on the process engine: its meters, frame rate, the
// Output capture, the master tap, the call path and the alarm player.
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/audio_mix.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/monitor.h"
#include "render/compositor.h"

#include <QApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace kvn::automation {

namespace {

const std::string kCapture = "automation:watchdog";

}  // namespace

MonitorProbe engineProbe()
{
    MonitorProbe probe;
    probe.meterPeak = [] {
        const StereoLevel master = Engine::instance().audioMix().masterLevels();
        return double(std::max(master.left, master.right));
    };
    probe.outputFps = [] { return Engine::instance().pacer().frameRate(); };
    probe.pollPicture = [](std::vector<std::uint8_t>& pixels) {
        Compositor* compositor = Engine::instance().devices().compositor();
        return compositor && compositor->pollCapture(kCapture, ViewKind{ViewKind::Output}, 160, 90, CaptureFormat::Rgba, pixels);
    };
    probe.dropPicture = [] {
        if (Compositor* compositor = Engine::instance().devices().compositor())
            compositor->dropCapture(kCapture);
    };
    probe.addTap = []() -> std::shared_ptr<AudioTap> {
        AudioEngine* audio = Engine::instance().devices().audioEngine();
        return audio ? audio->addTap("Master", 2) : nullptr;
    };
    probe.removeTap = [](const std::shared_ptr<AudioTap>& tap) {
        if (AudioEngine* audio = Engine::instance().devices().audioEngine())
            audio->removeTap(tap);
    };
    probe.run = [](const FunctionCall& call, std::string* error) {
        // The checks are set in the monitor's window only: they are this user's.
        return execute(call, Caller{.origin = CallOrigin::Automation}, error);
    };
    // The player belongs to the application: the monitor outlives it (a
    // function-local static), and a sound effect torn down after the
    // application has gone corrupts the heap at exit.
    probe.playSound = [player = QPointer<QSoundEffect>()](const QString& path) mutable {
        if (path.isEmpty()) {
            QApplication::beep();
            return;
        }
        if (!player)
            player = new QSoundEffect(qApp);
        const QUrl url = QUrl::fromLocalFile(path);
        if (player->source() != url)
            player->setSource(url);
        player->setVolume(0.8f);
        player->play();
    };
    return probe;
}

Monitor& Monitor::instance()
{
    static Monitor monitor(Store::instance(), engineProbe());
    static const bool connected = [] {
        QObject::connect(&Engine::instance(), &Engine::frameRendered, &monitor, [] { monitor.analyseFrame(); });
        return true;
    }();
    (void)connected;
    return monitor;
}

}  // namespace kvn::automation
