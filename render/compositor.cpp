// The compositor's life cycle, the production size, the release of an
// input's GPU resources, and the statistics and render-thread operations it
// passes on to its parts.
#include "render/compositor_impl.h"

#include "render/gpu.h"
#include "render/input_pictures.h"
#include "render/input_views.h"
#include "render/monitor_views.h"
#include "render/multiviews.h"
#include "render/picture_drops.h"
#include "render/render_clock.h"
#include "render/views.h"

#include <QtGlobal>

namespace kvn {

Compositor::Impl::Impl(RenderClock& clock) : clock(clock), renderer(clock), captures(frameCounter) {}

Compositor::Compositor() : Compositor(RenderClock::steady()) {}

Compositor::Compositor(RenderClock& clock) : impl_(std::make_unique<Impl>(clock)) {}

Compositor::~Compositor() { stopRenderThread(); }

bool Compositor::init(std::string* error)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu) {
        if (error)
            *error = "No GPU device";
        return false;
    }
    impl_->requestedWidth.store(impl_->renderer.productionWidth());
    impl_->requestedHeight.store(impl_->renderer.productionHeight());
    impl_->renderer.createTargets();
    gpu->submit(true);
    return true;
}

void Compositor::setOutputSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        qWarning("Compositor: output size %dx%d refused", width, height);
        return;
    }
    // Every change of the settings asks again: only a new size goes to the
    // render thread, which applies it before it draws its next frame; the
    // caller never waits for the frame being drawn.
    if (width == impl_->requestedWidth.load() && height == impl_->requestedHeight.load())
        return;
    impl_->requestedWidth.store(width);
    impl_->requestedHeight.store(height);
    {
        std::lock_guard lock(impl_->planMutex);
        if (impl_->running) {
            impl_->pendingSize = std::pair(width, height);
            return;
        }
    }
    impl_->renderer.applyOutputSize(width, height);
}

int Compositor::requestedWidth() const { return impl_->requestedWidth.load(); }

int Compositor::requestedHeight() const { return impl_->requestedHeight.load(); }

void Compositor::disposeInput(const std::string& key) { disposeInputs({key}); }

void Compositor::disposeInputs(const std::vector<std::string>& keys, std::function<void()> released)
{
    if (keys.empty()) {
        if (released)
            released();
        return;
    }
    // Queued behind the plans already handed over: the frame being drawn
    // may still show these inputs, and a plan drawn from before their
    // removal has its stray uploads forgotten by the next frame.
    runLater([this, keys, monitors = std::weak_ptr<MonitorViews>(monitors_), released = std::move(released)] {
        for (const std::string& key : keys)
            impl_->renderer.disposeInput(key);
        // Their monitor views go with them, not once the monitors stop asking.
        if (const auto views = monitors.lock())
            views->forgetInputs(keys, impl_->renderer.frame().number());
        if (!released)
            return;
        // Textures released while the device has work go at its next submit.
        if (Gpu* gpu = Gpu::instance())
            gpu->onFrameEnd(released);
        else
            released();
    });
}

void Compositor::stallRender(int ms) { impl_->renderer.stallNextFrame(ms); }

const FrameStats& Compositor::frameStats() const { return impl_->stats; }

std::vector<FrameSample> Compositor::frameRecordsSince(std::int64_t cutoff) const
{
    return impl_->stats.recordsSince(cutoff);
}

std::int64_t Compositor::frameCounter() const { return impl_->frameCounter.load(); }

std::int64_t Compositor::flywheelFrames() const { return impl_->flywheelFrames.load(); }
std::int64_t Compositor::tickFrames() const { return impl_->tickFrames.load(); }
std::int64_t Compositor::unchangedFrames() const { return impl_->stats.unchangedFrames(); }
std::int64_t Compositor::lateFrames() const { return impl_->stats.lateFrames(); }
std::uint64_t Compositor::multiviewLabelDraws() const { return impl_->renderer.multiviews().labelDraws(); }

double Compositor::lastRenderMs() const { return impl_->renderer.lastRenderMs(); }
std::int64_t Compositor::frameMomentNs() const { return impl_->frameMoment; }

std::uint64_t Compositor::contentGeneration() const { return impl_->renderer.frame().contentGeneration(); }

std::uint64_t Compositor::viewContentStamp(const ViewKind& view) { return impl_->renderer.views().contentStamp(view); }

std::int64_t Compositor::droppedFrames(const std::string& key) { return impl_->renderer.drops().dropped(key); }

std::int64_t Compositor::passedOverPictures(const std::string& key)
{
    return impl_->renderer.drops().passedOver(key);
}

std::int64_t Compositor::timingDrops(const std::string& key) { return impl_->renderer.drops().timingDrops(key); }

void Compositor::resetInputStats() { impl_->renderer.drops().reset(); }

bool Compositor::holdsPicture(const std::string& key)
{
    bool held = false;
    runSync([&] { held = impl_->renderer.pictures().holds(key); });
    return held;
}

GpuTex* Compositor::inputView(const std::string& key, int depth)
{
    return impl_->renderer.inputViews().view(key, depth);
}

GpuTex* Compositor::renderView(const ViewKind& view) { return impl_->renderer.views().render(view); }

GpuTex* Compositor::renderedView(const ViewKind& view) { return impl_->renderer.views().rendered(view); }

bool Compositor::drawViewInto(const ViewKind& view, CompositorTarget& target)
{
    return impl_->renderer.views().drawInto(view, target);
}

GpuTex* Compositor::uploadPicture(const std::string& key, const FeedSnapshot& entry, bool premultiplied)
{
    return impl_->renderer.pictures().upload(key, entry, premultiplied);
}

}  // namespace kvn
