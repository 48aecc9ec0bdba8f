// What the NDI and OMT functions read of a caller's Value and of a
// discovered source, from any bytes: the first line a SelectSourceByIndex
// Value, the next lines the sorted source list, each source's address cut
// to the camera's host, each Value also a PTZ speed; the source chosen is
// one of the list and is what the input then names.
#include "devices/netvideo/network_inputs.h"
#include "fuzz_check.h"
#include "model/store.h"
#include "remote/ptz/ptz.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string value;
    std::getline(lines, value);
    std::vector<std::string> names;
    for (std::string name; std::getline(lines, name);) {
        names.push_back(name);
        const std::string host = kvn::netout::addressHost(name);
        check(host.find(':') == std::string::npos && name.starts_with(host));
    }
    const double speed = kvn::ptzSpeed(value, 0.5);
    check(std::isfinite(speed) && speed > 0);
    const std::optional<std::string> chosen = kvn::netout::sourceAtPosition(value, names);
    if (!chosen)
        return 0;
    check(std::find(names.begin(), names.end(), *chosen) != names.end());
    kvn::Store& store = kvn::Store::instance();
    store.state.inputs.resize(1);
    store.state.inputs[0].key = "ndi";
    store.state.inputs[0].type = "NDI";
    kvn::netout::selectNetworkSource(store, "ndi", *chosen, "NDI");
    check(store.state.inputs[0].source.deviceLabel == *chosen);
    return 0;
}
