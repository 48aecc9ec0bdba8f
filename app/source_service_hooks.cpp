/*
 * Keeps the clip saver's probe in a function-local static and asks it at each call; an empty probe
 * gives false without being called.
 */
#include "app/source_service_hooks.h"

namespace kvn {
namespace {

struct Hooks {
    std::function<bool(const std::string&)> delaySaving;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

}  // namespace

bool isVideoDelaySaving(const std::string& inputKey)
{
    return hooks().delaySaving && hooks().delaySaving(inputKey);
}

void setVideoDelaySavingProbe(std::function<bool(const std::string& inputKey)> hook)
{
    hooks().delaySaving = std::move(hook);
}

}  // namespace kvn
