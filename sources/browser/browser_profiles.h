#pragma once
// The web profile of the browser inputs' pages from the network: the one
// profile "Kavren" (cookies, storage and cache in the data folder's
// "browser"), made on first use, parented to the application object.
// Pages from files are drawn by page hosts, each with a profile of its own
// that keeps nothing (page_host_process.h). GUI thread.
#include <functional>
#include <vector>

class QWebEngineProfile;

namespace kvn {

QWebEngineProfile* browserProfile();

// Where the profile's interceptor reads the program's own servers' ports
// (own_servers.h); set by the module's init.
void setOwnServerPortsSource(std::function<std::vector<int>()> ports);

}  // namespace kvn
