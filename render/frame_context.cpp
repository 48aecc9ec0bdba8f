// The frame being drawn: its number, snapshot and settings, and the origin
// of every input's picture, resolved once a snapshot. Render thread.
#include "render/frame_context.h"

#include "model/input_kinds.h"

#include <functional>

namespace kvn {

namespace {

FrameSettings settingsOf(const FrameState& state)
{
    return {state.frameRate, state.aspect, state.deintCamera, state.deintVideo, state.convertYuvRange};
}

}  // namespace

FrameContext::FrameContext() = default;

FrameContext::~FrameContext() = default;

void FrameContext::begin(std::int64_t number, std::shared_ptr<const FrameState> state)
{
    number_ = number;
    state_ = std::move(state);
    if (state_)
        adopt(settingsOf(*state_));
    resolveOrigins();
}

void FrameContext::adopt(const FrameSettings& settings)
{
    if (settings.aspect != settings_.aspect || settings.deintCamera != settings_.deintCamera
        || settings.deintVideo != settings_.deintVideo || settings.convertYuvRange != settings_.convertYuvRange)
        ++settingsGeneration_;
    settings_ = settings;
}

void FrameContext::decide(bool draws)
{
    unchanged_ = !draws;
    if (!draws)
        return;
    drawing_ = number_;
    ++contentGeneration_;
}

void FrameContext::forget(const std::string& key) { taken_.erase(key); }

const InputState* FrameContext::find(std::string_view reference) const
{
    return state_ ? state_->find(reference) : nullptr;
}

const FeedSnapshot* FrameContext::pictureFor(const std::string& key) const
{
    if (const auto it = taken_.find(key); it != taken_.end())
        return &it->second;
    if (!state_)
        return nullptr;
    const auto it = state_->feeds.find(key);
    return it != state_->feeds.end() ? &it->second : nullptr;
}

// Every draw asks the origins of the inputs it meets: a look-up by type name
// each time would show in frames of many inputs. An input of the snapshot
// reads the origin resolved for it; a copy (the clean and source views draw
// copies) asks its kind.
PictureOrigin FrameContext::origin(const InputState& input) const
{
    if (state_ && !state_->inputs.empty()) {
        const InputState* first = state_->inputs.data();
        const std::less<const InputState*> before;
        if (!before(&input, first) && before(&input, first + state_->inputs.size()))
            return origins_[std::size_t(&input - first)];
    }
    return inputKind(input.type).picture;
}

// Kinds do not change while an engine runs (model/input_kinds.h), so an
// origin stays right for as long as its place holds the same type name.
void FrameContext::resolveOrigins()
{
    const std::size_t count = state_ ? state_->inputs.size() : 0;
    origins_.resize(count, PictureOrigin::Source);
    originTypes_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& type = state_->inputs[i].type;
        if (originTypes_[i] == type)
            continue;
        originTypes_[i] = type;
        origins_[i] = inputKind(type).picture;
    }
}

}  // namespace kvn
