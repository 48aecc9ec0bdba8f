#pragma once
// The proxy of every browser input's web engine: the "Web Browser Proxy"
// dialog that edits it (the server takes effect at the next start) and the
// login the page hosts answer a proxy's request for credentials with.
#include <QString>
#include <utility>

namespace kvn {

class Store;

// Runs the modal dialog over the main window and saves a changed setting,
// the password sealed.
void showBrowserProxyDialog(Store& store);

// The saved user and (unsealed) password, as the settings stand.
std::pair<QString, QString> browserProxyLogin();

// Where browserProxyLogin reads the settings; set by the module.
void setBrowserProxyStore(Store* store);

}  // namespace kvn
