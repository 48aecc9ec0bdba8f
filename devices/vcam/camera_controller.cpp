/*
 * Runs the virtual cameras, each with a thread of its own that takes pictures from a queue and
 * sends them to its device. Settings changes start and stop cameras on the GUI thread, while the
 * compositor's frame hook fills the queues of those being fed. The two sides meet in Shared, whose
 * mutex guards the camera pointers and their views. A camera has to leave fedCameras before it is
 * destroyed, and its old thread has to be joined before the same index is opened again.
 */
#include "devices/vcam/camera_controller.h"

#include "app/log.h"
#include "devices/netvideo/output_slots.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/clock.h"
#include "platform/thread_qos.h"
#include "render/compositor.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace kvn::vcam {

namespace {

constexpr int kFirstSyncMs = 500;
constexpr int kWaitMs = 100;  // a camera thread looks at stop this often

// Clears the lowest bit, then applies the floor: 1081 gives 1080, while 1, 0 and negative values
// give 2.
int evenAtLeast2(int v) { return std::max(v & ~1, 2); }

// A camera's end: its thread joined, its device released.
void finish(std::unique_ptr<Controller::Camera> camera)
{
    // The join comes first because runCamera works on a plain reference to this camera and its
    // device.
    if (camera->thread.joinable())
        camera->thread.join();
    camera.reset();
}

}  // namespace

Controller::Controller(QObject* parent, std::unique_ptr<Backend> backend, netout::OutputController::Services services)
    : QObject(parent), backend_(std::move(backend)), services_(std::move(services)), shared_(std::make_shared<Shared>())
{
    if (Compositor* compositor = services_.compositor ? services_.compositor() : nullptr) {
        shared_->compositor = compositor;
        // The hook holds its own reference to Shared and not to this controller, so a call after
        // the destructor still finds valid memory, with no camera to feed.
        compositor->addFrameHook(
            [shared = shared_](std::int64_t frameNumber, double fps) { frame(*shared, frameNumber, fps); });
    }
    Store& store = services_.store;
    // Syncing first means refreshViews passes over the cameras this change has just stopped.
    connect(&store, &Store::settingsChanged, this, [this] {
        sync();
        refreshViews();
    });
    connect(&store, &Store::changed, this, [this] { refreshViews(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { stopAll(); });
    QTimer::singleShot(kFirstSyncMs, this, [this] { sync(); });
}

Controller::~Controller()
{
    {
        // frame() holds this mutex for its whole run, so once the pointers are cleared no hook
        // call can still be using a camera.
        std::lock_guard lock(shared_->mutex);
        shared_->fedCameras.fill(nullptr);
    }
    for (int i = 0; i < kCameras; ++i) {
        awaitEnd(i);
        if (std::unique_ptr<Camera> camera = std::move(running_[std::size_t(i)])) {
            camera->stop.store(true);
            camera->queue.close();
            finish(std::move(camera));
        }
        claims_[std::size_t(i)].reset();
    }
}

bool Controller::running(int index) const { return index >= 0 && index < kCameras && running_[std::size_t(index)]; }

bool Controller::start(int index, std::string* error)
{
    if (index < 0 || index >= kCameras) {
        if (error)
            *error = "Invalid virtual camera";
        return false;
    }
    // A running camera counts as success and keeps the size it was opened with.
    if (running(index))
        return true;
    awaitEnd(index);  // the device of its last run lets go of the camera first
    const netout::SlotContext context = netout::slotContextOf(services_);
    int width = 0;
    int height = 0;
    netout::outputSlotSize(context, index, width, height);
    std::vector<std::string> names;
    for (const std::unique_ptr<Camera>& camera : running_)
        if (camera)
            names.push_back(camera->deviceName);
    const double fps = services_.frameRate ? services_.frameRate() : 29.97;
    Backend::OpenResult opened = backend_->open(index, width, height, fps, names);
    if (!opened.device) {
        if (error)
            *error = opened.error;
        logWarning(QStringLiteral("virtual camera %1: %2").arg(index + 1).arg(QString::fromStdString(opened.error)));
        return false;
    }
    auto camera = std::make_unique<Camera>();
    camera->device = std::move(opened.device);
    camera->deviceName = camera->device->name();
    camera->captureName = "vcam:" + std::to_string(index);
    // The size the device took, not the one requested, is what captures are later asked for.
    camera->width = evenAtLeast2(opened.width);
    camera->height = evenAtLeast2(opened.height);
    camera->format = opened.format;
    camera->gpu = backend_->acceptsGpuFrames();
    // The raw pointer stays good when the unique_ptr moves into running_, as the Camera itself
    // does not move. The fields above are set before the thread can read them.
    camera->thread = std::thread([raw = camera.get()] { runCamera(*raw); });
    running_[std::size_t(index)] = std::move(camera);
    // Needs running_ filled in, since it hands that pointer to the frame hook; pictures flow only
    // from here on.
    setView(index);
    setState(index, true);
    const Camera& started = *running_[std::size_t(index)];
    logInfo(QStringLiteral("virtual camera %1: %2 at %3x%4")
                .arg(index + 1)
                .arg(QString::fromStdString(started.deviceName))
                .arg(started.width)
                .arg(started.height));
    return true;
}

void Controller::stop(int index)
{
    if (!running(index))
        return;
    // Taken out at once, so running(index) is already false for the rest of this function.
    std::unique_ptr<Camera> camera = std::move(running_[std::size_t(index)]);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->fedCameras[std::size_t(index)] = nullptr;  // never fed again
    }
    // The flag is set before the queue closes: when runCamera finds the queue closed and goes back
    // to its loop test, stop is already true.
    camera->stop.store(true);
    camera->queue.close();
    if (shared_->compositor)
        shared_->compositor->dropCapture(camera->captureName);  // needs no GPU context
    // Released here because refreshViews skips cameras that are not running.
    if (claims_[std::size_t(index)])
        claims_[std::size_t(index)]->set(false);
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // end is joined first. The new join gets its own thread because Device::send may block and
    // would hold up the GUI.
    awaitEnd(index);
    ending_[std::size_t(index)] = std::thread(finish, std::move(camera));
    setState(index, false);
}

void Controller::stopAll()
{
    for (int i = 0; i < kCameras; ++i) {
        stop(i);
        awaitEnd(i);  // at quit: every camera let go before the engine stops
    }
}

void Controller::awaitEnd(int index)
{
    std::thread& ending = ending_[std::size_t(index)];
    if (ending.joinable())
        ending.join();
}

void Controller::sync()
{
    const std::vector<OutputSlot>& slots = services_.store.settings.outputs.slots;
    for (int i = 0; i < kCameras; ++i) {
        const bool wanted = std::size_t(i) < slots.size() && slots[std::size_t(i)].virtualCam;
        // Acts only when the slot's flag changes. As the new value is stored before start() is
        // tried, a camera that failed to open is not tried again until its flag goes off and on.
        if (wanted == lastWanted_[std::size_t(i)])
            continue;
        lastWanted_[std::size_t(i)] = wanted;
        if (wanted)
            start(i, nullptr);
        else
            stop(i);
    }
}

void Controller::setView(int index)
{
    const ViewKind view = netout::outputSlotView(netout::slotContextOf(services_), index);
    std::unique_ptr<netout::MultiviewClaim>& claim = claims_[std::size_t(index)];
    // Made on first use and kept across stops; it is set only while the camera shows a multiview.
    if (!claim)
        claim = std::make_unique<netout::MultiviewClaim>(services_.views);
    claim->set(view.kind == ViewKind::Multiview);
    // View and pointer change under one lock, so the hook never feeds a newly started camera with
    // the view of an earlier run.
    std::lock_guard lock(shared_->mutex);
    shared_->cameraViews[std::size_t(index)] = view;
    shared_->fedCameras[std::size_t(index)] = running_[std::size_t(index)].get();
}

void Controller::refreshViews()
{
    for (int i = 0; i < kCameras; ++i)
        if (running(i))
            setView(i);
}

void Controller::setState(int index, bool on)
{
    services_.store.patch(
        [index, on](ProductionState& state) {
            std::vector<bool>& flags = state.outputsStatus.virtualCameraOn;
            // A shorter list is grown so that the index below is valid; a longer one is left as it
            // is.
            if (flags.size() < std::size_t(kCameras))
                flags.resize(std::size_t(kCameras), false);
            flags[std::size_t(index)] = on;
        },
        false);
}

void Controller::frame(Shared& shared, std::int64_t frameNumber, double fps)
{
    // Held to the end, so stop() waits here until no camera is in use by this call.
    std::lock_guard lock(shared.mutex);
    if (!shared.compositor)
        return;
    Compositor& compositor = *shared.compositor;
    const netout::RateFraction rate = netout::frameRateFraction(fps);
    // Rates below 1 count as 1, which keeps the division sound; 25 fps gives 40,000 microseconds.
    const auto intervalUs = std::int64_t(1'000'000.0 / std::max(fps, 1.0));
    const std::int64_t now = nowUs();
    for (int i = 0; i < kCameras; ++i) {
        Camera* camera = shared.fedCameras[std::size_t(i)];
        if (!camera)
            continue;
        camera->fpsNumerator.store(rate.numerator);
        camera->fpsDenominator.store(rate.denominator);
        const auto fill = [camera, now, intervalUs](int age) {
            camera->scratch.width = camera->width;
            camera->scratch.height = camera->height;
            camera->scratch.format = camera->format;
            // Dates a late picture back to its own frame: at 25 fps, age 2 lies 80,000
            // microseconds before now.
            camera->scratch.ptsUs = now - std::int64_t(age) * intervalUs;
            camera->queue.push(camera->scratch);
        };
        const ViewKind& view = shared.cameraViews[std::size_t(i)];
        // A negative result falls through to the byte path below; zero or more ends this camera's
        // turn.
        if (camera->gpu &&
            compositor.takeCaptures(
                camera->captureName, view, camera->width, camera->height, camera->format,
                [camera, &fill](std::shared_ptr<void> surface, int age) {
                    // The scratch frame is reused, so each path empties the other's field and a
                    // picture carries either a surface or bytes.
                    camera->scratch.pixels.clear();
                    camera->scratch.gpu = std::move(surface);
                    fill(age);
                },
                frameNumber) >= 0)
            continue;
        compositor.drainCapture(
            camera->captureName, view, camera->width, camera->height, camera->format,
            [camera, &fill](std::vector<std::uint8_t>& bytes, int age) {
                camera->scratch.gpu.reset();
                // Swapping avoids copying the picture and leaves the previous buffer with the
                // caller.
                camera->scratch.pixels.swap(bytes);
                fill(age);
            },
            frameNumber);
    }
}

void Controller::runCamera(Camera& camera)
{
    setThreadQos(ThreadWorker);
    netout::Frame picture;
    while (!camera.stop.load()) {
        {
            std::unique_lock lock(camera.queue.mutex);
            // A timeout, a closed queue and an empty one all lead back to the stop test, so
            // pictures left in a closed queue are not sent.
            if (!camera.queue.waitFor(lock, kWaitMs) || camera.queue.closed || camera.queue.count == 0)
                continue;
            camera.queue.pop(picture);
        }
        // Sent after the queue lock is released, so a device that blocks for pacing does not keep
        // the frame hook from pushing.
        camera.device->send(picture, camera.fpsNumerator.load(), camera.fpsDenominator.load());
    }
}

}  // namespace kvn::vcam
