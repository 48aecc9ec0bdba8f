#pragma once
// The OSC server's settings: the object under "osc" of the settings' ext.
#include <QString>
#include <vector>

namespace kvn {

struct OscSettings {
    bool enabled = false;
    int port = 9000;               // 1..65535
    std::vector<QString> targets;  // "host:port" feedback receivers
    bool replyToSender = true;
    int rate = 20;                 // state evaluations per second, 1..60
    bool meters = false;
    bool inputMeters = false;

    bool operator==(const OscSettings&) const = default;
};

// Defaults for what is missing or not an object; port and rate clamped;
// targets keep the non-empty strings in order. GUI thread.
OscSettings readOscSettings();
// All seven keys, through the store's settings patch. GUI thread.
void writeOscSettings(const OscSettings& settings);

// "host:port" split at the last colon: the port (1..65535) read in base 10,
// the host not empty; false otherwise.
bool splitHostPort(const QString& text, QString* host, int* port);

}  // namespace kvn
