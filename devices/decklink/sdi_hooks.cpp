/*
 * Passes SDI data calls on to one exchangeable hooks object held in a process-wide atomic shared
 * pointer. Each free function loads its own copy of the pointer and calls through that, so no lock
 * is held during a hook and calls on several threads may overlap.
 */
#include "devices/decklink/sdi_hooks.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

std::atomic<std::shared_ptr<DeviceHooks>>& installed()
{
    // Built on first use, so a call during another file's static initialisation still finds it; it
    // starts out null.
    static std::atomic<std::shared_ptr<DeviceHooks>> hooks;
    return hooks;
}

}  // namespace

// These defaults give the same answers as the free functions below when nothing is installed.
DeviceHooks::~DeviceHooks() = default;
void DeviceHooks::ingestInputFrame(const std::string&, InputFrameData&&, double) {}
void DeviceHooks::setInputSignal(const std::string&, const nlohmann::ordered_json&) {}
void DeviceHooks::forgetInput(const std::string&) {}
void DeviceHooks::outputStarted(int, const OutputDesc&, const Json&) {}
void DeviceHooks::outputStopped(int) {}
OutputFrameData DeviceHooks::prepareOutputFrame(int, const OutputDesc&, std::uint64_t, std::int64_t) { return {}; }
void DeviceHooks::outputFrameCompleted(int, std::uint64_t, bool) {}
bool DeviceHooks::tenBitWanted() { return false; }
bool DeviceHooks::timecodeOn() { return true; }

// Null brings the defaults back. Calls already running finish on the old object, which their
// copies keep alive, so its destructor may run on the thread of the last such call.
void installDeviceHooks(std::shared_ptr<DeviceHooks> hooks) { installed().store(std::move(hooks)); }

void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps)
{
    // With no hooks the frame is not moved from and keeps its contents for the caller.
    if (const std::shared_ptr<DeviceHooks> hooks = installed().load())
        hooks->ingestInputFrame(inputId, std::move(frame), fps);
}

void setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal)
{
    if (const std::shared_ptr<DeviceHooks> hooks = installed().load())
        hooks->setInputSignal(inputId, signal);
}

void forgetInput(const std::string& inputId)
{
    if (const std::shared_ptr<DeviceHooks> hooks = installed().load())
        hooks->forgetInput(inputId);
}

void outputStarted(int output, const OutputDesc& desc, const Json& features)
{
    if (const std::shared_ptr<DeviceHooks> hooks = installed().load())
        hooks->outputStarted(output, desc, features);
}

void outputStopped(int output)
{
    if (const std::shared_ptr<DeviceHooks> hooks = installed().load())
        hooks->outputStopped(output);
}

OutputFrameData prepareOutputFrame(int output, const OutputDesc& desc, std::uint64_t sequence, std::int64_t slot)
{
    const std::shared_ptr<DeviceHooks> hooks = installed().load();
    return hooks ? hooks->prepareOutputFrame(output, desc, sequence, slot) : OutputFrameData{};
}

void outputFrameCompleted(int output, std::uint64_t sequence, bool dropped)
{
    if (const std::shared_ptr<DeviceHooks> hooks = installed().load())
        hooks->outputFrameCompleted(output, sequence, dropped);
}

bool tenBitWanted()
{
    const std::shared_ptr<DeviceHooks> hooks = installed().load();
    return hooks && hooks->tenBitWanted();
}

bool timecodeOn()
{
    const std::shared_ptr<DeviceHooks> hooks = installed().load();
    // Without hooks timecode counts as on, whereas ten bit above counts as not wanted.
    return !hooks || hooks->timecodeOn();
}

}  // namespace kvn::sdi
