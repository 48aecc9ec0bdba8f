/*
 * Chained calls edit one FrameState held by the builder; state() and plan() hand out a fresh copy
 * of it. A plan given to a compositor therefore keeps its inputs and feed counters while the test
 * goes on changing the builder.
 */
#include "plan_builder.h"

namespace kvn::test {

PlanBuilder& PlanBuilder::frameRate(double rate)
{
    state_.frameRate = rate;
    return *this;
}

PlanBuilder& PlanBuilder::input(const TestInput& in)
{
    InputState state;
    state.key = in.key;
    state.type = in.type;
    state.title = in.key;
    // Number and index are both taken before the push: the first input gets number 1 and index 0.
    state.number = int(state_.inputs.size()) + 1;
    state_.indexByKey[in.key] = std::int64_t(state_.inputs.size());
    state_.inputs.push_back(std::move(state));
    if (in.picture)
        state_.feeds[in.key] = FeedSnapshot{.picture = in.picture, .counter = in.counter};
    return *this;
}

PlanBuilder& PlanBuilder::aspect(PictureAspect aspect)
{
    state_.aspect = aspect;
    return *this;
}

PlanBuilder& PlanBuilder::picture(const std::string& key, std::shared_ptr<const VideoFrame> picture)
{
    FeedSnapshot& feed = state_.feeds[key];
    feed.picture = std::move(picture);
    ++feed.counter;
    return *this;
}

// Call input() first: back() on an empty list is undefined behaviour.
InputState& PlanBuilder::last() { return state_.inputs.back(); }

PlanBuilder& PlanBuilder::showsView(const std::string& key, const ViewKind& view)
{
    state_.inputViews[key] = view;
    return *this;
}

std::shared_ptr<FrameState> PlanBuilder::state() const { return std::make_shared<FrameState>(state_); }

RenderPlan PlanBuilder::plan(const std::string& programme, const std::string& preview) const
{
    RenderPlan p;
    p.main.programme = programme;
    p.previewInput = preview;
    p.frameState = state();
    return p;
}

}  // namespace kvn::test
