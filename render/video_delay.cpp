// VideoDelay inputs: a ring of reduced-size pictures of a source (the output
// unless the input names another input), played back some seconds later.
// Render thread.
#include "render/input_views_impl.h"

#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "model/size_text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

constexpr double kDefaultSeconds = 2;
constexpr double kDefaultRate = 29.97;
constexpr int kDefaultWidth = 960;
constexpr int kMinWidth = 320;
constexpr int kWidthStep = 64;
constexpr double kMaxRingBytes = 671088640;  // 640 MiB of RGBA pictures

// Only the width of the size text counts, as the height follows the canvas shape. Missing or
// unreadable text, or a width below 1, gives the default.
int widthOf(const std::optional<std::string>& resolution)
{
    const std::optional<SizeText> size = resolution ? readSizeText(*resolution) : std::nullopt;
    return size && size->width >= 1 ? size->width : kDefaultWidth;
}

// A value that is not a JSON boolean, such as 1 or "true", counts as absent.
bool paramOr(const InputState& input, const char* name, bool otherwise)
{
    if (!input.source.params)
        return otherwise;
    const Json& params = input.source.params->object();
    const auto it = params.find(name);
    return it != params.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

}  // namespace

// Records one picture or moves playback one step per call, so the delay is counted in calls, not
// in clock time. The returned texture stays the ring's own and is drawn over when its slot comes
// round again.
GpuTex* InputViews::Impl::videoDelay(const InputState& input, const std::string& key)
{
    const double rate = frame.settings().frameRate > 0 ? frame.settings().frameRate : kDefaultRate;
    const double seconds = input.source.delaySeconds.value_or(kDefaultSeconds);
    // 2 s at 29.97 gives 60 pictures. The count is held to a minute's worth, and to at least 1
    // because it divides the write count below.
    const int frames = std::max(1, int(std::min(std::lround(seconds * rate), std::lround(rate * 60))));
    const double shape = double(canvas.height()) / std::max(canvas.width(), 1);
    int width = std::min(widthOf(input.source.resolution), canvas.width());
    // Long delays trade width for length. On a 1920 x 1080 canvas, 20 s at 29.97 is 599 pictures,
    // and the width drops from 960 to 704 before they fit.
    while (width > kMinWidth && std::round(shape * width) * frames * width * 4.0 > kMaxRingBytes)
        width -= kWidthStep;
    const int height = std::max(1, int(std::lround(shape * width)));

    VideoDelayRing& ring = videoDelays[key];
    // A new length or size drops everything recorded, since the slots must share one size and one
    // modulus.
    if (ring.frames != frames || ring.width != width || ring.height != height) {
        ring = VideoDelayRing{};
        ring.frames = frames;
        ring.width = width;
        ring.height = height;
    }

    const bool recording = paramOr(input, "delayRecording", true) && !paramOr(input, "delaySaving", false);
    if (recording) {
        const std::string source = input.source.delaySource.value_or("Output");
        const InputState* from = source.empty() || source == "Output" ? nullptr : frame.find(source);
        // The output also stands in when no input is found under the name.
        GpuTex* picture = from ? view(from->key, 0) : targets.outputCopy();
        // Targets are made one per recorded picture, so a ring that is still filling holds only
        // what it has recorded.
        if (ring.targets.size() < std::size_t(frames)) {
            ring.targets.emplace_back();
            Gpu::makeTarget(ring.targets.back(), width, height, TextureFormat::Rgba8);
        }
        // While the ring fills, the picture just appended is the one at the write count.
        Target& slot = ring.targets[std::size_t(ring.written % frames)];
        Gpu::beginTargetPass(slot, true, {0, 0, 0, 0});
        // Without a picture the slot stays transparent but still counts, which keeps the delay's
        // length.
        if (picture) {
            BlitParams scaled;
            scaled.width = float(width);
            scaled.height = float(height);
            canvas.blit(picture, canvas.pixelTransform(0, 0, width, height, width, height), scaled);
        }
        slot.frame = frame.number();
        ++ring.written;
    }

    // Positions count pictures since the ring began. With 150 written and 60 kept, the oldest is
    // 90, in slot 30, the next to be overwritten.
    const double oldest = double(ring.written - std::int64_t(ring.targets.size()));
    if (!ring.started || recording) {
        // While recording, the oldest picture is shown; until the ring is full that is the first
        // one, held still.
        ring.position = oldest;
        ring.started = true;
    } else {
        // With recording stopped the kept pictures play in a loop. A rate of 0.5 shows each twice;
        // rates above 1, or not above 0, play at normal speed.
        ring.position += input.rate > 0 ? std::min(input.rate, 1.0) : 1.0;
        if (ring.position > double(ring.written - 1))
            ring.position = oldest;
        ring.position = std::max(ring.position, oldest);
    }
    if (ring.targets.empty())
        return canvas.empty();
    const auto index = std::size_t(std::int64_t(std::floor(ring.position)) % std::int64_t(ring.targets.size()));
    return ring.targets[index].texture;
}

// Counts back from the newest picture, n = 0. With 150 written in a full ring of 60, n = 0 is slot
// 29 and n = 59 is slot 30. Holding n below the count keeps the index from going negative.
const CompositorTarget* InputViews::delayPicture(const std::string& key, int n) const
{
    const auto it = impl_->videoDelays.find(key);
    if (it == impl_->videoDelays.end())
        return nullptr;
    const VideoDelayRing& ring = it->second;
    const auto count = std::int64_t(ring.targets.size());
    if (count == 0 || n < 0 || n >= count || ring.written == 0)
        return nullptr;
    std::int64_t index = ring.written - 1 - n;
    if (count >= ring.frames)
        index %= ring.frames;
    const CompositorTarget& target = ring.targets[std::size_t(index % count)];
    return target.texture ? &target : nullptr;
}

// Grows while the ring fills, then stays at its length; an unknown key gives 0.
int InputViews::delayPictureCount(const std::string& key) const
{
    const auto it = impl_->videoDelays.find(key);
    return it != impl_->videoDelays.end() ? int(it->second.targets.size()) : 0;
}

}  // namespace kvn
