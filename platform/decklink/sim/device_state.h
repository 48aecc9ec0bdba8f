#pragma once
// One device of an installed rig, shared by every driver object that
// stands for it (the device, its input and output interfaces): what the
// rig says it is, its configuration items, keyer, what its connectors see
// and where its playout goes.
#include "platform/decklink/api.h"
#include "platform/decklink/sim/loop.h"
#include "platform/decklink/sim/monitor.h"
#include "platform/decklink/sim/rig.h"
#include "platform/decklink/sim/signal.h"

#include <memory>
#include <mutex>
#include <string_view>

namespace kvn::decklink::sim {

class Installed;
class InputPort;
class OutputPort;

class DeviceState {
public:
    DeviceState(const RigDevice& card, Installed& rig, std::shared_ptr<LoopFeed> loopIn, std::shared_ptr<LoopFeed> loopOut);
    ~DeviceState();

    const RigDevice& card() const { return card_; }
    Installed& rig() { return rig_; }
    // The rig refuses this call of this device (an empty method: asking for the interface).
    bool refused(std::string_view interfaceName, std::string_view method = {}) const;
    const RigMode* mode(DisplayMode code) const;

    InputPort& input() { return *input_; }
    OutputPort& output() { return *output_; }
    const Signal& signal() const { return *signal_; }
    LoopFeed* loopOut() const { return loopOut_.get(); }
    Monitor& monitor() { return monitor_; }

    // Profile attributes: the rig's items over what the device's description says.
    HRESULT attributeFlag(AttributeId id, bool* value) const;
    HRESULT attributeInt(AttributeId id, std::int64_t* value) const;
    HRESULT attributeFloat(AttributeId id, double* value) const;
    HRESULT attributeString(AttributeId id, std::string* value) const;
    bool hasFlag(AttributeId id) const;

    // Status: the rig's items over the live state of the ports.
    HRESULT statusFlag(StatusId id, bool* value);
    HRESULT statusInt(StatusId id, std::int64_t* value);
    HRESULT statusBytes(StatusId id, void* buffer, std::uint32_t* size);

    HRESULT configurationFlag(ConfigurationId id, bool* value);
    HRESULT configurationInt(ConfigurationId id, std::int64_t* value);
    HRESULT setConfigurationFlag(ConfigurationId id, bool value);
    HRESULT setConfigurationInt(ConfigurationId id, std::int64_t value);

    HRESULT keyerEnable(bool external);
    HRESULT keyerLevel(std::uint8_t level);
    HRESULT keyerDisable();
    Monitor::Keyer keyer();

    // Stops both ports without a callback (the rig is taken away).
    void shutDown();

private:
    RigDevice card_;
    Installed& rig_;
    std::shared_ptr<LoopFeed> loopIn_;
    std::shared_ptr<LoopFeed> loopOut_;
    std::unique_ptr<Signal> signal_;
    Monitor monitor_;
    std::unique_ptr<InputPort> input_;
    std::unique_ptr<OutputPort> output_;
    std::mutex mutex_;  // configuration and keyer
    RigItems configuration_;
    Monitor::Keyer keyer_;
};

}  // namespace kvn::decklink::sim
