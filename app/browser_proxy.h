#pragma once
#include "model/json.h"

#include <QByteArray>
#include <QString>

namespace kvn {

// The web engine's proxy switches for the settings' ext object
// ("browser" -> "proxy" -> {type, host, port}): "--proxy-server=<type>://<host>:<port>
// --proxy-bypass-list=<local>", or empty when no proxy applies. A host that
// is neither a host name nor an IP literal gives no switches and a `warning`.
QString browserProxySwitches(const Json& settingsExt, QString* warning = nullptr);

// `flags` with `switches` appended, one space between them.
QByteArray appendChromiumFlags(const QByteArray& flags, const QString& switches);

// Applies the proxy to QTWEBENGINE_CHROMIUM_FLAGS; before any web page exists.
void applyBrowserProxy(const Json& settingsExt);

}  // namespace kvn
