#pragma once
// One SRT connection over libsrt, loaded at run time (KVN_LIBSRT, else
// Debian's gnutls flavour, the one FFmpeg links): caller, listener or
// rendezvous, sending or receiving MPEG-TS in 1316-byte units.
//
// Threads: the library loads once from any thread; a socket belongs to one
// thread at a time (its owner's).
#include <cstdint>
#include <functional>
#include <string>

namespace kvn {

// An SRT connection's settings.
struct SrtSettings {
    std::string mode = "caller";  // "listener" binds and waits; "rendezvous"; anything else calls
    std::string host;             // empty: "0.0.0.0" for a listener, "127.0.0.1" for a caller
    int port = 10000;
    int latency = 200;  // ms, at least 20 in effect
    std::string passphrase;  // empty: no encryption
    int pbkeylen = 32;
    std::string streamid;

    bool operator==(const SrtSettings&) const = default;
};

class SrtSocket {
public:
    using Params = SrtSettings;
    struct Stats {
        std::uint64_t bytes = 0;  // sent, or received by a receiving socket
        double mbps = 0;
        double lossPercent = 0;
        double rttMs = 0;
    };

    SrtSocket() = default;
    ~SrtSocket();
    SrtSocket(const SrtSocket&) = delete;
    SrtSocket& operator=(const SrtSocket&) = delete;

    // Whether libsrt could be loaded; `name` receives the file loaded, or the load error.
    static bool available(std::string* name = nullptr);

    // Blocks: up to the 3 s connect time-out for a caller, until a peer comes
    // or `stopRequested` answers true for a listener. False with the reason.
    bool open(const Params& params, const std::function<bool()>& stopRequested, std::string* error, bool receive);
    // Bytes received; 0 when nothing came within 500 ms; -1 on an error.
    int recv(std::uint8_t* buffer, int length);
    // In chunks of at most 1316 bytes; false on the first that fails (`error`).
    bool send(const std::uint8_t* data, int length);
    bool stats(Stats* out) const;
    void close();
    const std::string& error() const { return error_; }

private:
    bool applyOptions(int socket, const Params& params) const;
    void fail(std::string* error, const std::string& text);

    bool receive_ = false;
    int socket_ = -1;
    int listenSocket_ = -1;
    std::string error_;
};

}  // namespace kvn
