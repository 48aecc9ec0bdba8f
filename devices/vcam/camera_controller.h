#pragma once
// The virtual cameras 1 to 4: camera N shows what output slot N is set to
// show (its source and overlay selection, at its resolution, fixed at
// start). A camera runs while its slot's virtualCam setting is on (acting
// on changes only) or a function started it. The compositor's frame hook
// reads back each fed camera's capture "vcam:<index>" and exchanges the
// picture into the camera's two-entry queue; the camera's own thread hands
// the pictures to its device, which may block to pace them.
//
// Threads: the GUI thread starts, stops, syncs and refreshes; frame() runs
// on the render thread under the Shared mutex, which the GUI thread takes to
// change which cameras are fed and what they show; a stopped camera's
// thread is joined and its device released on a thread of its own, so the
// GUI thread never waits for a pacing camera (only a restart of that very
// camera waits for its end).
#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/sender_controller.h"
#include "devices/vcam/backend.h"
#include "devices/vcam/camera_lib.h"
#include "render/view_kind.h"

#include <QObject>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::vcam {

class Controller : public QObject {
public:
    struct Camera {
        std::unique_ptr<Device> device;
        std::string deviceName;
        std::string captureName;  // "vcam:<index>"
        std::thread thread;
        std::atomic<bool> stop{false};
        netout::FrameQueue queue;
        netout::Frame scratch;  // the frame hook's
        int width = 0;
        int height = 0;
        CaptureFormat format = CaptureFormat::Bgra;
        bool gpu = false;
        std::atomic<int> fpsNumerator{30000};
        std::atomic<int> fpsDenominator{1001};
    };

    struct Shared {
        std::mutex mutex;
        std::array<Camera*, kCameras> fedCameras{};  // null: not fed
        std::array<ViewKind, kCameras> cameraViews{};
        Compositor* compositor = nullptr;
    };

    // Follows the settings, the show and the application's quit; the first
    // sync comes 500 ms after construction.
    Controller(QObject* parent, std::unique_ptr<Backend> backend, netout::OutputController::Services services);
    ~Controller() override;

    // Starts camera `index` (a running one counts as started); false with
    // the back end's reason in *error.
    bool start(int index, std::string* error);
    void stop(int index);
    void stopAll();
    bool running(int index) const;
    // The slots' virtualCam settings: a change starts or stops the camera.
    void sync();
    // The running cameras' views again (the size stays as started).
    void refreshViews();

    // Render thread: one frame's read-backs for every fed camera.
    static void frame(Shared& shared, std::int64_t frameNumber, double fps);

private:
    // Camera thread.
    static void runCamera(Camera& camera);
    void setState(int index, bool on);
    void setView(int index);
    void awaitEnd(int index);

    std::unique_ptr<Backend> backend_;
    const netout::OutputController::Services services_;
    std::array<std::unique_ptr<Camera>, kCameras> running_;
    std::array<std::unique_ptr<netout::MultiviewClaim>, kCameras> claims_;
    std::array<std::thread, kCameras> ending_;  // a stopped camera's end
    std::shared_ptr<Shared> shared_;
    std::array<bool, kCameras> lastWanted_{};
};

}  // namespace kvn::vcam
