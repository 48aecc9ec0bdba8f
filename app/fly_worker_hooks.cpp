/*
 * Keeps one replaceable status callback in a function-local static; asking for the status calls
 * it, or returns a fixed text while it is empty.
 */
#include "app/fly_worker_hooks.h"

namespace kvn {
namespace {

std::function<std::string()>& provider()
{
    static std::function<std::string()> installed;
    return installed;
}

}  // namespace

std::string flyWorkerStatus()
{
    return provider() ? provider()() : std::string("Not running (starts with the first fly-through or calibration)");
}

void setFlyWorkerStatusProvider(std::function<std::string()> hook) { provider() = std::move(hook); }

}  // namespace kvn
