#pragma once
// The connections a server of this process accepted on one local TCP port,
// found through the process's open descriptors; for servers whose library
// keeps its connection sockets to itself.

namespace kvn {

enum class ConnectionShutdown { Reading, Both };

// Shuts down every connected TCP socket of this process whose local port is
// `port` (IPv4 or IPv6): its reading side, so that a connection idling
// between requests sees the end and closes while an answer being written
// still goes out, or both sides. Listening sockets are left alone. Returns
// how many were shut down. Any thread.
int shutDownPortConnections(int port, ConnectionShutdown how);

}  // namespace kvn
