#pragma once
// The source of one Audio Visualizer input: its tap on the chosen sound,
// drained and analysed on the render worker at every pass.
#include "sources/generated/gen_source.h"
#include "sources/generated/tap_drain.h"
#include "sources/generated/visualizer.h"

#include <memory>
#include <mutex>
#include <string>

namespace kvn::gen {

class VisualizerSource : public GenSource {
public:
    VisualizerSource(const InputState& input, EngineHost* host);
    ~VisualizerSource() override;

    // Opens a tap for `name` unless the current one already carries it.
    void setSource(const std::string& name);
    std::shared_ptr<AudioTap> currentTap() const;

protected:
    bool needsRedraw(const Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const Params& params, double t, std::int64_t frameIndex, bool changed) override;
    void applyParams(const Params& oldParams, const Params& newParams) override;

private:
    mutable std::mutex tapMutex_;
    TapSlot tap_;             // guarded
    VizAnalyser analyser_;    // worker
    double lastTime_ = -1;    // worker
    bool wasIdle_ = false;    // worker
};

}  // namespace kvn::gen
