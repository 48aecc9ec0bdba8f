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

MonitorViews::Request& MonitorViews::note(const ViewKind& view, int width, int height, std::int64_t frame)
{
    if (frame != lastAskedIn_) {
        lastAskedIn_ = frame;
        ++askingFrames_;
    }
    Request& entry = requests_[keyOf(view, width, height)];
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

void MonitorViews::drop(std::map<std::string, View>::iterator view, std::int64_t frame)
{
    for (Slot& slot : view->second.ring)
        retire(slot.target, frame);
    views_.erase(view);
}

bool MonitorViews::recordDrawings(Compositor& compositor, Gpu& gpu, std::int64_t frame)
{
    // The requests as they stand, the stale ones dropped: the drawing
    // below runs without the lock.
    std::vector<std::pair<std::string, Request>> asked;
    {
        std::lock_guard lock(mutex_);
        for (auto it = requests_.begin(); it != requests_.end();) {
            const Request& request = it->second;
            if (askingFrames_ - request.lastAskingFrame >= kKeepFrames || frame - request.lastRequested >= kIdleFrames) {
                it = requests_.erase(it);
                continue;
            }
            asked.emplace_back(it->first, request);
            ++it;
        }
    }
    while (!retired_.empty() && retired_.front().first <= frame)
        retired_.pop_front();
    // Views no request stands for any more (dropped, or noted again since
    // with a picture of their own).
    for (auto it = views_.begin(); it != views_.end();) {
        const auto request = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == it->first; });
        if (request == asked.end() || request->second.picture != it->second.picture)
            drop(it++, frame);
        else
            ++it;
    }
    bool drew = false;
    for (const auto& [key, request] : asked) {
        View& entry = views_[key];
        entry.picture = request.picture;
        std::array<SlotState, kRingSize> states;
        for (std::size_t i = 0; i < kRingSize; ++i)
            states[i] = {entry.ring[i].serial, !entry.ring[i].finished || entry.ring[i].finished->load()};
        // A read-back takes the newest drawing the GPU finished, never the
        // one just recorded: reading that would wait here for the frame.
        if (readFinished(gpu, entry, request.width, request.height))
            drew = true;
        // One drawing a request: a monitor that asks every few frames (a
        // card) or not at all (hidden) costs nothing in between.
        if (request.lastRequested <= entry.drawnFor)
            continue;
        // Nothing new drawn since the newest drawing, or nothing new in this
        // view (a standing picture's card while the output fades): it
        // answers this request too (a still show's monitors cost nothing).
        const std::uint64_t content = compositor.contentGeneration();
        const std::uint64_t stamp = compositor.viewContentStamp(request.view);
        const bool same = (content != 0 && content == entry.drawnContent) || (stamp != 0 && stamp == entry.drawnStamp);
        if (same && !entry.picture->lost.exchange(false)) {
            entry.drawnFor = request.lastRequested;
            continue;
        }
        const int index = slotToDraw(states, entry.readSerial);
        if (index < 0)
            continue;  // the GPU is behind: the monitor keeps its picture
        Slot& slot = entry.ring[std::size_t(index)];
        if (slot.target.texture && (slot.target.width != request.width || slot.target.height != request.height))
            retire(slot.target, frame);
        if (!slot.target.texture)
            Gpu::makeTarget(slot.target, request.width, request.height, TextureFormat::Rgba8);
        if (slot.target.texture) {
            if (!compositor.drawViewInto(request.view, slot.target)) {
                GpuTex* picture = compositor.renderView(request.view);
                Gpu::beginTargetPass(slot.target, true, {0, 0, 0, 1});
                if (picture)
                    Gpu::replaceWhole(picture, request.width, request.height);
            }
            entry.drawnFor = request.lastRequested;
            entry.drawnContent = content;
            entry.drawnStamp = stamp;
            slot.serial = nextSerial_++;
            slot.finished = std::make_shared<std::atomic<bool>>(false);
            gpu.onFrameEnd([finished = slot.finished] { finished->store(true); });
            drew = true;
        }
    }
    return drew;
}

bool MonitorViews::readFinished(Gpu& gpu, View& entry, int width, int height)
{
    const Slot* newest = nullptr;
    for (const Slot& slot : entry.ring)
        if (slot.target.texture && slot.serial > entry.readSerial && slot.finished && slot.finished->load()
            && slot.target.width == width && slot.target.height == height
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
    std::vector<std::string> gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = requests_.begin(); it != requests_.end();) {
            const ViewKind& view = it->second.view;
            const bool ofInput = view.kind == ViewKind::Input || view.kind == ViewKind::MixPreview
                                 || view.kind == ViewKind::MixOutput;
            if (!ofInput || std::find(keys.begin(), keys.end(), view.name) == keys.end()) {
                ++it;
                continue;
            }
            gone.push_back(it->first);
            it = requests_.erase(it);
        }
    }
    for (const std::string& key : gone)
        if (const auto it = views_.find(key); it != views_.end())
            drop(it, frame);
}

std::size_t MonitorViews::size()
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}

}  // namespace kvn
