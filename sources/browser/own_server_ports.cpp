// The ports of the program's own servers, as the settings stand (own_servers.h).
#include "model/app_settings.h"
#include "remote/osc/osc_settings.h"
#include "sources/browser/own_servers.h"

namespace kvn {

// The call port is listed whatever the switches say; each other port depends on its own switch
// alone. With only tcpEnabled on, the result is callPort and tcpPort.
std::vector<int> ownServerPorts(const AppSettings& settings, const OscSettings& osc)
{
    std::vector<int> ports{settings.web.callPort};
    if (settings.web.enabled)
        ports.push_back(settings.web.port);
    if (settings.web.tcpEnabled)
        ports.push_back(settings.web.tcpPort);
    if (osc.enabled)
        ports.push_back(osc.port);
    return ports;
}

namespace {

// A static inside the function is ready at the first call, whatever the start-up order.
std::function<std::vector<int>()>& portsSource()
{
    static std::function<std::vector<int>()> ports;
    return ports;
}

}  // namespace

// Empty until a source is set, then asked afresh at each call.
std::vector<int> currentOwnServerPorts() { return portsSource() ? portsSource()() : std::vector<int>(); }

void setOwnServerPortsSource(std::function<std::vector<int>()> ports) { portsSource() = std::move(ports); }

}  // namespace kvn
