#pragma once
// The frame's render plan: every mix with its programme, transition,
// stinger, overlays and fade to black, the watched views, and the snapshot
// of every input with its source's latest picture. GUI thread.
#include "engine/engine_hooks.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvn {

class EngineDevices;
class FramePacer;
class OverlayChannels;
class RunningSources;
class Store;
class Switcher;
class ViewDemand;
struct FrameState;
struct MixPlan;
struct MultiviewOverlay;
struct RenderPlan;

class RenderPlanner {
public:
    RenderPlanner(const Store& store, EngineDevices& devices, const RunningSources& sources, const FramePacer& pacer,
                  const Switcher& switcher, const OverlayChannels& overlays, const ViewDemand& views,
                  const EngineHooks::InputViewHook& inputViewHook);
    RenderPlanner(const RenderPlanner&) = delete;
    RenderPlanner& operator=(const RenderPlanner&) = delete;

    // Step of the tick: the frame's plan to the compositor, with the GPU
    // device current.
    void submitPlan();
    // The frame's whole plan: buildPlan with the snapshot and the watched views.
    RenderPlan makeFramePlan() const;
    RenderPlan buildPlan() const;
    MixPlan buildMixPlan(const std::string& mix) const;
    std::shared_ptr<const FrameState> snapshotFrameState() const;
    // Where the plans' multiviews come from (index 0 or 1; none: not drawn).
    using MultiviewSource = std::function<std::optional<MultiviewOverlay>(int index)>;
    void setMultiviewSource(MultiviewSource source) { multiviews_ = std::move(source); }

private:
    const Store& store_;
    EngineDevices& devices_;
    const RunningSources& sources_;
    const FramePacer& pacer_;
    const Switcher& switcher_;
    const OverlayChannels& overlays_;
    const ViewDemand& views_;
    const EngineHooks::InputViewHook& inputViewHook_;  // the engine's hook; may be empty
    MultiviewSource multiviews_;
};

}  // namespace kvn
