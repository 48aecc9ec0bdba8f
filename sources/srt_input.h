#pragma once
// "srt://" addresses read through an SRT receiver of the program's own
// (libsrt, loaded at run time by the network video module) instead of
// FFmpeg's "srt" protocol: used when FFmpeg has no such protocol, or when a
// test asks for it. The module installs the connector; without one such an
// address reports "SRT needs libsrt (not found)".
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvn {

struct SrtInputSettings {
    std::string mode = "caller";  // "caller", "listener" or "rendezvous"
    std::string host;
    int port = 10000;
    int latencyMs = 200;
    std::string passphrase;
    int keyLength = 16;
    std::string streamId;
};

// Reads an "srt://" address; false with a clear error text (never quoting
// the passphrase) when a number in it is not one.
bool parseSrtUrl(const std::string& url, SrtInputSettings& out, std::string& error);

struct SrtLinkStats {
    std::int64_t bytes = 0;
    double mbps = -1;
    double lossPct = -1;
    double rttMs = -1;
};

// The receiving side of one SRT connection; used by one media thread.
class SrtReceiver {
public:
    virtual ~SrtReceiver() = default;
    // Bytes received; 0 when nothing is ready; -1 on an error.
    virtual int recv(char* buffer, int size) = 0;
    virtual bool stats(SrtLinkStats& out) = 0;
};

// Opens a connection (a listener gives up once `stop` answers true); null
// with an error text on failure.
using SrtConnector = std::function<std::unique_ptr<SrtReceiver>(const SrtInputSettings&, const std::function<bool()>& stop,
                                                                std::string& error)>;
void setSrtConnector(SrtConnector connector);
const SrtConnector& srtConnector();

// Whether "srt://" goes through the connector: FFmpeg lacks "srt", or the
// test switch says so.
bool srtThroughConnector();
void setSrtThroughConnector(bool on);  // tests

// One read of FFmpeg's custom I/O: waits (sleeping `idleMs` between tries,
// never spinning) until bytes arrive, the receiver fails (end of file) or
// `stop` is set (exit).
int readSrt(SrtReceiver& receiver, const std::atomic<bool>& stop, std::uint8_t* buffer, int size, int idleMs = 2);

}  // namespace kvn
