#pragma once
// The connections a server of this process accepted on one local TCP port,
// found through the process's open descriptors; for servers whose library
// keeps its connection sockets to itself.
#include <functional>
#include <string>

namespace kvn {

enum class ConnectionShutdown { Reading, Both };

// The peer of a connection: its address as text ("10.0.0.7") and port.
using PeerFilter = std::function<bool(const std::string& address, int port)>;

// Shuts down the connected TCP sockets of this process whose local port is
// `port` (IPv4 or IPv6), reading side only or both, except those whose peer
// `spare` names. Listening sockets are left alone. Returns how many were
// shut down. Any thread.
int shutDownPortConnections(int port, ConnectionShutdown how, const PeerFilter& spare = {});

}  // namespace kvn
