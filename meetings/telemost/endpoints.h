#pragma once
// Where the Telemost service lives: one table of the addresses the client
// uses. A test session may hand its own table to the Goloom and the link
// helpers (the meeting sandbox's fakes answer under these names anyway).
#include <QString>
#include <QStringList>

namespace kvn::telemost {

struct Endpoints {
    QString origin;     // "https://" and the main web host: link prefix, "Origin" and "Referer"
    QStringList hosts;  // the hosts meeting links are published under (lower case)
    QString api;        // "https://" and the conference API's host
    QString stunProbe;  // the STUN host whose route tells whether media would cross a VPN
};

const Endpoints& defaultEndpoints();

// The browser the client introduces itself as, to the API and the media server.
inline constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/140.0.0.0 Safari/537.36 Kavren";

}  // namespace kvn::telemost
