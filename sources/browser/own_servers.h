#pragma once
// The program's own servers, which no Browser page may reach: a page the
// program shows is drawn by a page host of the program's, so the servers
// would take its requests for this user's own (the HTTP API's loopback
// waiver) or for a caller of this computer. The ports are the program's
// (own_server_ports.cpp); the rest is read in the page hosts too. Any
// thread unless said.
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

namespace kvn {

struct AppSettings;
struct OscSettings;

// The ports the program listens on for others: the web server's and the
// TCP API's while they are on, the call server's, and OSC's while it is on.
std::vector<int> ownServerPorts(const AppSettings& settings, const OscSettings& osc);
// The same as the settings stand now, read where the module's init said
// (setOwnServerPortsSource); none before. GUI thread.
std::vector<int> currentOwnServerPorts();
void setOwnServerPortsSource(std::function<std::vector<int>()> ports);

// Whether a host names this machine: "localhost" and the names below it,
// this machine's name, and loopback, unspecified and this machine's own
// interface addresses (an IPv4-mapped one as its IPv4 address).
bool namesThisMachine(const QString& host);

// Whether `url` is addressed to one of `ports` on this machine.
bool reachesOwnServer(const QUrl& url, const std::vector<int>& ports);

}  // namespace kvn
