#include "devices/decklink/sdi_hooks.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

std::atomic<std::shared_ptr<DeviceHooks>>& installed()
{
    static std::atomic<std::shared_ptr<DeviceHooks>> hooks;
    return hooks;
}

}  // namespace

DeviceHooks::~DeviceHooks() = default;
void DeviceHooks::ingestInputFrame(const std::string&, InputFrameData&&, double) {}
void DeviceHooks::setInputSignal(const std::string&, const nlohmann::ordered_json&) {}
void DeviceHooks::forgetInput(const std::string&) {}

void installDeviceHooks(std::shared_ptr<DeviceHooks> hooks) { installed().store(std::move(hooks)); }

void ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps)
{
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

}  // namespace kvn::sdi
