// VideoDelay inputs: a ring of reduced-size pictures of a source (the output
// unless the input names another input), played back some seconds later.
// Render thread.
#include "render/frame_renderer.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

constexpr double kDefaultSeconds = 2;
constexpr double kDefaultRate = 29.97;
constexpr int kDefaultWidth = 960;
constexpr int kMinWidth = 320;
constexpr int kWidthStep = 64;
constexpr double kMaxRingBytes = 671088640;  // 640 MiB of RGBA pictures

int widthOf(const std::optional<std::string>& resolution)
{
    int w = 0;
    int h = 0;
    if (!resolution || std::sscanf(resolution->c_str(), "%dx%d", &w, &h) < 1 || w < 1)
        return kDefaultWidth;
    return w;
}

bool paramOr(const InputState& input, const char* name, bool otherwise)
{
    if (!input.source.params)
        return otherwise;
    const Json& params = input.source.params->object();
    const auto it = params.find(name);
    return it != params.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

}  // namespace

FrameRenderer::Sized FrameRenderer::videoDelay(const InputState& input, const std::string& key)
{
    const double rate = frameRate_ > 0 ? frameRate_ : kDefaultRate;
    const double seconds = input.source.delaySeconds.value_or(kDefaultSeconds);
    const int frames = std::max(1, int(std::min(std::lround(seconds * rate), std::lround(rate * 60))));
    const double canvas = double(productionHeight) / std::max(productionWidth, 1);
    int width = std::min(widthOf(input.source.resolution), productionWidth);
    while (width > kMinWidth && std::round(canvas * width) * frames * width * 4.0 > kMaxRingBytes)
        width -= kWidthStep;
    const int height = std::max(1, int(std::lround(canvas * width)));

    VideoDelayRing& ring = videoDelays_[key];
    if (ring.frames != frames || ring.width != width || ring.height != height) {
        ring = VideoDelayRing{};
        ring.frames = frames;
        ring.width = width;
        ring.height = height;
    }

    const bool recording = paramOr(input, "delayRecording", true) && !paramOr(input, "delaySaving", false);
    if (recording) {
        const std::string source = input.source.delaySource.value_or("Output");
        const InputState* from = source.empty() || source == "Output" ? nullptr : frameState_->find(source);
        GpuTex* picture = from ? inputView(from->key, 0) : outputCopy_.texture;
        if (ring.targets.size() < std::size_t(frames)) {
            ring.targets.emplace_back();
            Gpu::makeTarget(ring.targets.back(), width, height, TextureFormat::Rgba8);
        }
        // While the ring fills, the picture just appended is the one at the write count.
        Target& slot = ring.targets[std::size_t(ring.written % frames)];
        Gpu::beginTargetPass(slot, true, {0, 0, 0, 0});
        if (picture) {
            BlitParams scaled;
            scaled.width = float(width);
            scaled.height = float(height);
            blit(picture, pixelTransform(0, 0, width, height, width, height), scaled);
        }
        slot.frame = currentFrame_;
        ++ring.written;
    }

    const double oldest = double(ring.written - std::int64_t(ring.targets.size()));
    if (!ring.started || recording) {
        ring.position = oldest;
        ring.started = true;
    } else {
        ring.position += input.rate > 0 ? std::min(input.rate, 1.0) : 1.0;
        if (ring.position > double(ring.written - 1))
            ring.position = oldest;
        ring.position = std::max(ring.position, oldest);
    }
    if (ring.targets.empty())
        return {empty_.texture, width, height};
    const auto index = std::size_t(std::int64_t(std::floor(ring.position)) % std::int64_t(ring.targets.size()));
    return {ring.targets[index].texture, width, height};
}

QImage FrameRenderer::delayFrame(const std::string& key, int n)
{
    const auto it = videoDelays_.find(key);
    if (it == videoDelays_.end())
        return {};
    const VideoDelayRing& ring = it->second;
    const auto count = std::int64_t(ring.targets.size());
    if (count == 0 || n < 0 || n >= count || ring.written == 0)
        return {};
    std::int64_t index = ring.written - 1 - n;
    if (count >= ring.frames)
        index %= ring.frames;
    const Target& target = ring.targets[std::size_t(index % count)];
    if (!Gpu::instance() || !target.texture)
        return {};
    QImage read(target.width, target.height, QImage::Format_RGBA8888_Premultiplied);
    read.fill(Qt::black);
    readBackInto(target.texture, read);
    return read.mirrored(false, true);
}

int FrameRenderer::delayFrameCount(const std::string& key) const
{
    const auto it = videoDelays_.find(key);
    return it != videoDelays_.end() ? int(it->second.targets.size()) : 0;
}

}  // namespace kvn
