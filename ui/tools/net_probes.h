#pragma once
// What a speed-test service's probe list says, as the Network Test reads
// it: the addresses of its latency, download and upload probes. Any thread.
#include <QString>

class QByteArray;
class QJsonDocument;

namespace kvn {

// Bytes of every upload request: 8 MiB of "x".
inline constexpr int kUploadBytes = 8388608;

struct NetProbes {
    QString latency;   // the first at "/ping"
    QString download;  // the first at "/probes/50mb"
    QString upload;    // the first at "/upload?", its "size=" made kUploadBytes
    bool complete() const { return !latency.isEmpty() && !download.isEmpty() && !upload.isEmpty(); }
};

// The probes of a list's answer; empty addresses for what it lacks (an
// answer that is not such an object lacks them all).
NetProbes readProbeList(const QByteArray& body);

// The first "url" of json[group].probes containing `needle` and not
// "timeout="; empty for none or for a body that is not such an object.
QString probeUrl(const QJsonDocument& json, const QString& group, const QString& needle);

}  // namespace kvn
