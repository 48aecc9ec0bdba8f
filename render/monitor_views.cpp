#include "render/monitor_views.h"

#include "render/gpu.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

int side(int production, int wanted)
{
    if (production < wanted)
        return production;
    return wanted > 15 ? wanted : 16;
}

int evenAtLeast16(int value)
{
    return std::max(value & ~1, 16);
}

}  // namespace

std::pair<int, int> MonitorViews::fitSize(int width, int height, int maxWidth, int maxHeight)
{
    int w = side(width, maxWidth);
    int h = side(height, maxHeight);
    const double aspect = double(width) / double(height < 2 ? 1 : height);
    if (double(w) / double(h) > aspect)
        w = int(std::lround(h * aspect));
    else
        h = int(std::lround(w / aspect));
    return {evenAtLeast16(w), evenAtLeast16(h)};
}

std::string MonitorViews::keyOf(const ViewKind& view, int width, int height)
{
    return std::to_string(int(view.kind)) + "|" + view.name + "|" + std::to_string(view.number) + "|"
           + std::to_string(width) + "x" + std::to_string(height);
}

MonitorViews::View& MonitorViews::note(const ViewKind& view, int width, int height, std::int64_t frame)
{
    if (frame != lastAskedIn_) {
        lastAskedIn_ = frame;
        ++askingFrames_;
    }
    View& entry = views_[keyOf(view, width, height)];
    entry.view = view;
    entry.width = width;
    entry.height = height;
    entry.lastRequested = frame;
    entry.lastAskingFrame = askingFrames_;
    return entry;
}

QImage MonitorViews::requestPicture(const ViewKind& view, int width, int height, std::int64_t frame)
{
    std::shared_ptr<Picture> picture;
    {
        std::lock_guard lock(mutex_);
        picture = note(view, width, height, frame).picture;
    }
    std::lock_guard lock(picture->mutex);
    return picture->image;
}

int MonitorViews::slotToDraw(const std::array<SlotState, kRingSize>& ring, std::uint64_t lastRead)
{
    std::uint64_t newestFinished = 0;
    for (const SlotState& slot : ring)
        if (slot.finished && slot.serial > newestFinished)
            newestFinished = slot.serial;
    int chosen = -1;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const SlotState& slot = ring[i];
        if (!slot.finished || (slot.serial != 0 && (slot.serial == newestFinished || slot.serial == lastRead)))
            continue;
        if (chosen < 0 || slot.serial < ring[std::size_t(chosen)].serial)
            chosen = int(i);
    }
    return chosen;
}

void MonitorViews::retire(CompositorTarget& target, std::int64_t frame)
{
    if (target.texture)
        retired_.emplace_back(frame + kRetireFrames, std::move(target));
    target = CompositorTarget{};
}

void MonitorViews::draw(Compositor& compositor, std::int64_t frame)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    // A drawing is read back once the GPU finished it and the picture comes
    // once the read-back finished: the render thread polls the device for
    // both every millisecond, far quicker than frames come. Rendering
    // inline nothing polls, and frames come as fast as the caller ticks
    // (back to back on an injected clock): a card asking every few frames
    // then found its picture only every few requests, as the GPU's speed
    // had it. Inline, this frame first waits for what the last one
    // submitted here, so that a drawing is read back the frame after it and
    // its picture is there the frame after that, whatever the pace.
    // Outside the lock: delivering and submitting run frame-end callbacks.
    const bool inlineFrames = !compositor.renderThreadRunning();
    if (inlineFrames && waitFor_ != 0 && submittedIn_ < frame) {
        gpu->waitFrames(waitFor_);
        waitFor_ = 0;
    }
    if (recordDrawings(compositor, *gpu, frame)) {
        const std::uint64_t submitted = gpu->submit(false);
        if (inlineFrames) {
            waitFor_ = submitted;
            submittedIn_ = frame;
        }
    }
}

bool MonitorViews::recordDrawings(Compositor& compositor, Gpu& gpu, std::int64_t frame)
{
    std::lock_guard lock(mutex_);
    while (!retired_.empty() && retired_.front().first <= frame)
        retired_.pop_front();
    bool drew = false;
    for (auto it = views_.begin(); it != views_.end();) {
        View& entry = it->second;
        if (askingFrames_ - entry.lastAskingFrame >= kKeepFrames || frame - entry.lastRequested >= kIdleFrames) {
            for (Slot& slot : entry.ring)
                retire(slot.target, frame);
            it = views_.erase(it);
            continue;
        }
        std::array<SlotState, kRingSize> states;
        for (std::size_t i = 0; i < kRingSize; ++i)
            states[i] = {entry.ring[i].serial, !entry.ring[i].finished || entry.ring[i].finished->load()};
        // A read-back takes the newest drawing the GPU finished, never the
        // one just recorded: reading that would wait here for the frame.
        if (readFinished(gpu, entry))
            drew = true;
        // One drawing a request: a monitor that asks every few frames (a
        // card) or not at all (hidden) costs nothing in between.
        if (entry.lastRequested <= entry.drawnFor) {
            ++it;
            continue;
        }
        // Nothing new drawn since the newest drawing, or nothing new in this
        // view (a standing picture's card while the output fades): it
        // answers this request too (a still show's monitors cost nothing).
        const std::uint64_t content = compositor.contentGeneration();
        const std::uint64_t stamp = compositor.viewContentStamp(entry.view);
        const bool same = (content != 0 && content == entry.drawnContent) || (stamp != 0 && stamp == entry.drawnStamp);
        if (same && !entry.picture->lost.exchange(false)) {
            entry.drawnFor = entry.lastRequested;
            ++it;
            continue;
        }
        const int index = slotToDraw(states, entry.readSerial);
        if (index < 0) {
            ++it;  // the GPU is behind: the monitor keeps its picture
            continue;
        }
        Slot& slot = entry.ring[std::size_t(index)];
        if (slot.target.texture && (slot.target.width != entry.width || slot.target.height != entry.height))
            retire(slot.target, frame);
        if (!slot.target.texture)
            Gpu::makeTarget(slot.target, entry.width, entry.height, TextureFormat::Rgba8);
        if (slot.target.texture) {
            if (!compositor.drawViewInto(entry.view, slot.target)) {
                GpuTex* picture = compositor.renderView(entry.view);
                Gpu::beginTargetPass(slot.target, true, {0, 0, 0, 1});
                if (picture)
                    Gpu::replaceWhole(picture, entry.width, entry.height);
            }
            entry.drawnFor = entry.lastRequested;
            entry.drawnContent = content;
            entry.drawnStamp = stamp;
            slot.serial = nextSerial_++;
            slot.finished = std::make_shared<std::atomic<bool>>(false);
            gpu.onFrameEnd([finished = slot.finished] { finished->store(true); });
            drew = true;
        }
        ++it;
    }
    return drew;
}

bool MonitorViews::readFinished(Gpu& gpu, View& entry)
{
    const Slot* newest = nullptr;
    for (const Slot& slot : entry.ring)
        if (slot.target.texture && slot.serial > entry.readSerial && slot.finished && slot.finished->load()
            && slot.target.width == entry.width && slot.target.height == entry.height
            && (!newest || slot.serial > newest->serial))
            newest = &slot;
    if (!newest)
        return false;
    entry.readSerial = newest->serial;  // not drawn over before the read-back ran
    readBack(gpu, newest->target, entry.picture);
    return true;
}

// Render thread: the rows arrive bottom first; the monitor gets them top
// first, in the format a raster paint draws without converting.
void MonitorViews::readBack(Gpu& gpu, const CompositorTarget& target, const std::shared_ptr<Picture>& picture)
{
    gpu.readBack(target.texture, [picture, w = target.width, h = target.height](const QByteArray& pixels) {
        if (pixels.size() < qsizetype(w) * h * 4) {
            picture->lost = true;
            return;
        }
        const QImage read(reinterpret_cast<const uchar*>(pixels.constData()), w, h, w * 4,
                          QImage::Format_RGBA8888_Premultiplied);
        QImage image = read.mirrored(false, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::lock_guard lock(picture->mutex);
        picture->image = std::move(image);
    });
}

void MonitorViews::forgetInputs(const std::vector<std::string>& keys, std::int64_t frame)
{
    std::lock_guard lock(mutex_);
    for (auto it = views_.begin(); it != views_.end();) {
        const ViewKind& view = it->second.view;
        const bool ofInput = view.kind == ViewKind::Input || view.kind == ViewKind::MixPreview
                             || view.kind == ViewKind::MixOutput;
        if (!ofInput || std::find(keys.begin(), keys.end(), view.name) == keys.end()) {
            ++it;
            continue;
        }
        for (Slot& slot : it->second.ring)
            retire(slot.target, frame);
        it = views_.erase(it);
    }
}

std::size_t MonitorViews::size()
{
    std::lock_guard lock(mutex_);
    return views_.size();
}

}  // namespace kvn
