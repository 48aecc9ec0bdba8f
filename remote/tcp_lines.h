#pragma once
// The line framing of the TCP control API: commands end with "\n" or
// "\r\n" and are read as UTF-8 (ill-formed bytes replaced). Any thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kvn::net {

// The next complete line of `data` from `start`, its line end removed and
// trimmed, with `start` moved past it; none when the rest holds no complete
// line (it stays for the next read).
std::optional<QString> nextTcpLine(const QByteArray& data, qsizetype& start);

// Whether what `data` holds from `start` on begins a TLS record (a client's
// ClientHello starts with the handshake type 0x16, a control byte no
// command starts with): a TLS client, answered by no line, whatever its
// record holds after that byte.
bool tlsRecordAt(const QByteArray& data, qsizetype start);

}  // namespace kvn::net
