#pragma once
// The web profiles of the browser inputs' pages from the network. They
// share the one profile "Kavren" (cookies, storage and cache in the data
// folder's "browser"), but for those a caller from elsewhere named
// (model/page_caller.h), each of which opens in a profile of its own, off
// the record: none of the operator's cookies, storage or cache, and
// nothing kept when it goes. The persistent one is made on first use,
// parented to the application object. Pages from files are drawn by page
// hosts, each with a profile of its own that keeps nothing
// (page_host_process.h). GUI thread.
#include <functional>
#include <vector>

class QWebEngineProfile;

namespace kvn {

QWebEngineProfile* browserProfile();
// A new off-the-record profile for one page of the network, with the
// network profile's interceptor (no file, no page from a file, none of the
// program's own ports) and user agent. It goes with the page that uses it:
// the caller hands it to one page only (endsWithPage).
QWebEngineProfile* offTheRecordProfile();
// Deletes an off-the-record `profile` once `page` is gone (a profile must
// outlive its pages); the persistent ones stay.
void endsWithPage(QWebEngineProfile* profile, QObject* page);

// Where the profiles' interceptors read the program's own servers' ports
// (own_servers.h); set by the module's init.
void setOwnServerPortsSource(std::function<std::vector<int>()> ports);

}  // namespace kvn
