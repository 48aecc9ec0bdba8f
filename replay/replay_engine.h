#pragma once
// The instant replay: one process-wide engine that turns the primary Replay
// input's settings into a recording session (a camera recorder per replay
// camera, their sound and the master sound, and the Clips recorders), takes
// the cameras' pictures off the render thread with smoothed wall-clock time
// stamps, pumps the sound after every frame and guards the disk.
//
// Threads: everything on the GUI thread except onFrame (the render thread's
// frame hook). The GUI thread swaps the capture list under the capture
// mutex; onFrame holds it for the whole hook and, inside it, one recorder's
// queue lock per push. Recorders are shared: a capture, a reader or an
// import keeps a replaced recorder alive until it lets go.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QString;

namespace kvn {

class AudioRecorder;
class AudioTapHost;
class CameraRecorder;
class Engine;
class Store;
struct InputState;
struct ReplaySource;
struct ViewKind;

// The primary Replay input (the first whose title does not end with " - B")
// and its configuration; null without one.
const InputState* replayInput(const Store& store);
const ReplaySource* replayConfig(const Store& store);

class ReplayEngine : public QObject {
    Q_OBJECT

public:
    // Bytes free on the volume of a path; none when it cannot be measured.
    using FreeSpace = std::function<std::optional<std::uint64_t>(const QString& path)>;

    // What the engine works with; init fills it from the process engine,
    // tests hand their own (a null compositor or audio host is passed over).
    struct Services {
        Store* store = nullptr;
        AudioTapHost* taps = nullptr;
        std::function<double()> frameRate;  // frames per second
        std::function<double()> nowMs;      // wall clock, ms since the epoch
        FreeSpace freeSpace;                // QStorageInfo when empty
        // The render thread's read-backs (NV12); the compositor's
        // drainCapture and dropCapture when init fills them.
        using PixelSink = std::function<void(std::vector<std::uint8_t>& pixels, int age)>;
        std::function<int(const std::string& name, const ViewKind& view, int width, int height,
                          const PixelSink& sink, std::int64_t frame)>
            drainCapture;
        std::function<void(const std::string& name)> dropCapture;
    };

    static ReplayEngine& instance();
    ReplayEngine();
    ~ReplayEngine() override;

    // Start-up: wires the engine into the process engine (frame hook,
    // frameRendered, Store::changed, the quit).
    void init(Engine& engine);
    // The wiring's data alone, without connections (tests).
    void attach(Services services);

    // Rebuilds the session when its settings changed.
    void syncSession();
    void setRecording(bool on);
    bool isRecording() const;
    // Render thread, after every frame.
    void onFrame(std::int64_t frame, double frameRate);
    // GUI thread, after every rendered frame.
    void afterFrame();
    void checkDiskSpace();

    // The recorder of camera 0..15 or 16 (the Clips); the audio recorder of
    // key -1 (master), 0..15 or 16; null when there is none.
    std::shared_ptr<CameraRecorder> recorder(int camera) const;
    std::shared_ptr<AudioRecorder> audioRecorder(int key) const;
    // The recorded picture of camera number 1..16 (17: the Clips) at
    // `timeMs` (0 or less: the newest); null on failure.
    QImage cameraImage(int cameraNumber, double timeMs);
    // Deletes the session's recorded video and sound (not the Clips).
    void deleteSessionVideo();
    // Ends imports; the import queue comes with clip import.
    void stopImports();
    // The session folder of the current settings; empty without a Replay input.
    std::string sessionFolder() const;
    // Test harness: every recorder's files, records and times as JSON.
    std::string recordersJson() const;

Q_SIGNALS:
    void changed();
    void positionChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn
