#pragma once
// The proxy of every browser input's web engine: the "Web Browser Proxy"
// dialog that edits it (the server takes effect at the next start) and the
// answer to a proxy's request for credentials.
class QAuthenticator;
class QString;
class QUrl;

namespace kvn {

class Store;

// Runs the modal dialog over the main window and saves a changed setting,
// the password sealed.
void showBrowserProxyDialog(Store& store);

// Fills the saved user and (unsealed) password into `authenticator`.
void fillBrowserProxyCredentials(const QUrl& requestUrl, QAuthenticator* authenticator, const QString& proxyHost);

// Where fillBrowserProxyCredentials reads the settings; set by the module.
void setBrowserProxyStore(Store* store);

}  // namespace kvn
