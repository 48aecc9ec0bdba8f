#pragma once
// The OSC server's settings: the object under "osc" of the settings' ext.
#include <QString>
#include <vector>

class QHostAddress;

namespace kvn {

struct OscSettings {
    bool enabled = false;
    int port = 9000;               // 1..65535
    std::vector<QString> targets;  // "host:port" feedback receivers
    bool replyToSender = true;
    int rate = 20;                 // state evaluations per second, 1..60
    bool meters = false;
    bool inputMeters = false;
    // Who may send: addresses ("192.168.1.20") and subnets ("10.0.0.0/24",
    // "fd00::/8"). Empty: any LAN address while the web settings restrict
    // access to the LAN, as for the web API; otherwise only these, LAN or
    // not.
    std::vector<QString> allowedSenders;

    bool operator==(const OscSettings&) const = default;
};

// Defaults for what is missing or not an object; port and rate clamped;
// targets and allowedSenders keep the non-empty strings in order. GUI thread.
OscSettings readOscSettings();
// Every key, through the store's settings patch. GUI thread.
void writeOscSettings(const OscSettings& settings);

// "host:port" split at the last colon: the port (1..65535) read in base 10,
// the host not empty; false otherwise.
bool splitHostPort(const QString& text, QString* host, int* port);

}  // namespace kvn

namespace kvn {

// An entry of allowedSenders: an IPv4 or IPv6 address, or one with a
// prefix length ("10.0.0.0/24").
bool oscSenderEntryValid(const QString& entry);
// Whether the list names the sender (an IPv4-mapped sender as its IPv4
// address). Entries that are not valid name nobody.
bool oscSenderListed(const std::vector<QString>& allowed, const QHostAddress& sender);

}  // namespace kvn
