#pragma once
// The web profiles of the browser inputs. Pages from the network share the
// one profile "Kavren" (cookies, storage and cache in the data folder's
// "browser"); pages from files run in a profile of their own, whose
// interceptor and scheme handler keep each page to its folder
// (local_page_scheme.h, page_requests.h). A navigation the program makes
// between the two moves the input's page to the other profile. Both are
// made on first use, parented to the application object. GUI thread.
#include <functional>
#include <vector>

class QWebEngineProfile;

namespace kvn {

QWebEngineProfile* browserProfile();
QWebEngineProfile* localPagesProfile();

// Where the profiles' interceptors read the program's own servers' ports
// (own_servers.h); set by the module's init.
void setOwnServerPortsSource(std::function<std::vector<int>()> ports);

}  // namespace kvn
