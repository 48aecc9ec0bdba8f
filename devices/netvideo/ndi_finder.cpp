#include "devices/netvideo/ndi_finder.h"

namespace kvn::ndi {

FinderState& finderState()
{
    static FinderState* state = new FinderState;  // its thread may still run at exit
    return *state;
}

std::string urlOf(const std::string& name)
{
    FinderState& state = finderState();
    std::lock_guard lock(state.mutex);
    for (const FinderSource& source : state.sources)
        if (source.name == name)
            return source.url;
    return {};
}

}  // namespace kvn::ndi
