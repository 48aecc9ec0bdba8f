#pragma once
// The running output sessions as the outputs service reports them
// (Outputs::statsJson of the object "kvn.outputs"), read by key into
// records. Targets are masked: no stream key or passphrase is kept. GUI thread.
#include <QString>

#include <cstdint>
#include <vector>

namespace kvn {

struct OutputStat {
    QString kind;  // "srt", "stream", "recording", ...
    QString name;
    QString target;
    QString source;
    QString audio;
    QString resolution;
    QString codec;
    QString encoder;
    double durationMs = 0;
    double kbps = 0;
    double bytes = 0;
    double fps = 0;
    std::int64_t dropped = 0;
    // The first sink; absent sinks leave hasSink false and the values -1.
    bool hasSink = false;
    QString sinkTarget;
    double lossPct = -1;
    double rttMs = -1;
};

// Elements of a JSON array; anything else (not JSON, not an array) is none.
std::vector<OutputStat> parseOutputStats(const QString& json);
// The outputs service's sessions; none when it is missing.
std::vector<OutputStat> fetchOutputStats();

}  // namespace kvn
