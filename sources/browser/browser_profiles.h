#pragma once
// The web profiles of the browser inputs. Pages from the network share the
// one profile "Kavren" (cookies, storage and cache in the data folder's
// "browser"), but for those a caller from elsewhere named
// (model/page_caller.h), each of which opens in a profile of its own, off
// the record: none of the operator's cookies, storage or cache, and
// nothing kept when it goes. Pages from files run in a profile of their own, whose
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
