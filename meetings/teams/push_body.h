#pragma once
// What the push channel's requests carry: gzip bodies and the trace switch.
#include <QByteArray>

namespace kvn::teams {

// The inflated content of gzip data (RFC 1952, zlib's gzip mode: the
// trailer's CRC-32 and length are checked); empty, with a warning in the
// log, on any error and for content past 16 MiB.
QByteArray gunzip(const QByteArray& data);
// KVN_TEAMS_TRACE as a number, read once: how many bytes of each frame the
// log shows; 0 for none.
int traceLevel();

}  // namespace kvn::teams
