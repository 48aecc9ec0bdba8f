#pragma once
// The test plug-ins' common body, built on our own VST3 declarations: a
// factory of one processor class and (optionally) its controller class, a
// processor with the buses and parameters a plug-in describes, and a
// controller of those parameters without a view. Each plug-in file defines
// its description, `kvn::testplug::plugin()`.
#include "audio/vst/vst3/component.h"
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/processor.h"

#include <vector>

namespace kvn::testplug {

using namespace kvn::vst3;

struct BusDesc {
    MediaType media;
    BusDirection direction;
    BusType type;
    int32 channels;
    const char* name;
};

struct ParamDesc {
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    double defaultValue;
    int32 flags;
};

// Processes one block after the block's parameter changes were applied to
// `values` (in the order of `params`).
using ProcessFn = void (*)(ProcessData& data, const std::vector<double>& values);

struct PluginDesc {
    const char* name;
    const char* subCategories;
    Uid processorId;
    Uid controllerId;  // all zero: no controller
    std::vector<BusDesc> buses;
    std::vector<ParamDesc> params;
    ProcessFn process = nullptr;  // null: main input copied to main output
    // The processor's latency in samples from the parameter values.
    uint32 (*latency)(const std::vector<double>& values) = nullptr;
    // The controller was given a value (restart triggers).
    void (*valueSet)(IComponentHandler* handler, ParamID id, double value) = nullptr;
    // Runs first in GetPluginFactory (misbehaving modules).
    void (*beforeFactory)() = nullptr;
    // Classes the factory gives through factory 1 only (no sub-categories).
    bool factoryOneOnly = false;
    // setActive(true) fails.
    bool refusesActivation = false;
};

const PluginDesc& plugin();

inline constexpr const char* kVendor = "Kavren Tests";

// The main input bus's channels copied to the main output's (both may be
// missing); what the default process does.
void copyMainBus(ProcessData& data);

}  // namespace kvn::testplug
