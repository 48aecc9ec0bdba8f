/*
 * Keeps the process's one ApiBackend in a function-local static and reads the show and settings
 * through it, falling back to default-built ones while those functions are unset.
 */
#include "remote/api_backend.h"

#include "model/app_settings.h"
#include "model/production_state.h"
#include "remote/state_publisher.h"

namespace kvn::net {

namespace {

ApiBackend& backend()
{
    static ApiBackend instance;
    return instance;
}

}  // namespace

void setApiBackend(ApiBackend b)
{
    backend() = std::move(b);
    followNewBackend();
}

const ApiBackend& apiBackend() { return backend(); }

const ProductionState& currentShow()
{
    if (backend().show)
        return backend().show();
    // Static because a reference to it is returned.
    static const ProductionState empty;
    return empty;
}

const AppSettings& currentSettings()
{
    if (backend().settings)
        return backend().settings();
    static const AppSettings defaults;
    return defaults;
}

}  // namespace kvn::net
