#pragma once
// Frame states and render plans for tests: inputs by key and type, each
// with an optional picture.
#include "render/render_plan.h"

#include <memory>
#include <string>
#include <vector>

namespace kvn::test {

struct TestInput {
    std::string key;
    std::string type = "Colour";
    std::shared_ptr<const VideoFrame> picture{};  // none: the input has no picture
    std::uint64_t counter = 1;
};

class PlanBuilder {
public:
    PlanBuilder& frameRate(double rate);
    PlanBuilder& aspect(PictureAspect aspect);
    PlanBuilder& input(const TestInput& input);
    // The last input added, to change its settings.
    InputState& last();
    // A new picture for the input (its feed counter rises).
    PlanBuilder& picture(const std::string& key, std::shared_ptr<const VideoFrame> picture);
    // The input shows an engine view beneath its picture.
    PlanBuilder& showsView(const std::string& key, const ViewKind& view);

    std::shared_ptr<FrameState> state() const;
    // A plan whose main mix shows `programme` and whose preview shows `preview`.
    RenderPlan plan(const std::string& programme, const std::string& preview = {}) const;

private:
    FrameState state_;
};

}  // namespace kvn::test
