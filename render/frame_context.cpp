// The frame being drawn: its number, snapshot and settings. Render thread.
#include "render/frame_context.h"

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

}  // namespace kvn
