#pragma once
// DTLS 1.2 (RFC 6347) over the ICE pair, with OpenSSL 3: records in
// through a memory BIO one datagram at a time, out through a BIO that
// sends each datagram as OpenSSL writes it, timers from DTLSv1_get_timeout.
// The peer's certificate must match one of the fingerprints its
// description announced (RFC 8122); then DTLS-SRTP (RFC 5764) gives the
// SRTP keys. Loop thread only, but for peerFingerprint() and state().
#include "platform/rtc/description.h"
#include "platform/rtc/impl/srtp_session.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct x509_st X509;

namespace kvn::rtc::detail {

class DtlsTransport {
public:
    enum class Role { Client, Server };
    enum class State { New, Connecting, Connected, Failed, Closed };

    struct Keys {
        SrtpProfile profile;
        std::vector<uint8_t> local;   // this side's master key and salt (outbound)
        std::vector<uint8_t> remote;  // the peer's (inbound)
    };
    struct Events {
        std::function<void(const uint8_t* data, size_t size)> send;  // one datagram to the peer
        // Call handleTimeout() after this long; a negative one disarms.
        std::function<void(std::chrono::milliseconds delay)> armTimer;
        // The handshake is done and the certificate checked; no keys when
        // the peer negotiated no SRTP profile.
        std::function<void(std::optional<Keys> keys)> connected;
        std::function<void(const std::string& reason)> failed;
        std::function<void(const uint8_t* data, size_t size)> applicationData;
        std::function<void()> closed;  // the peer's close_notify
    };

    DtlsTransport(Role role, std::vector<CertificateFingerprint> expected, size_t mtu, Events events);
    ~DtlsTransport();
    DtlsTransport(const DtlsTransport&) = delete;
    DtlsTransport& operator=(const DtlsTransport&) = delete;

    Role role() const { return role_; }
    State state() const { return state_.load(); }
    void start();  // the client's ClientHello; a server waits for one
    void receive(const uint8_t* data, size_t size);
    void handleTimeout();
    bool send(const uint8_t* data, size_t size);
    void close();

    // SHA-256 fingerprint of the certificate the peer presented ("" until then).
    std::string peerFingerprint() const;
    // Datagrams that did not hold whole DTLS records (dropped).
    uint64_t rejected() const { return rejected_.load(); }

    // Whether the datagram is a run of whole DTLS records (RFC 6347 section 4.1).
    static bool wellFormed(const uint8_t* data, size_t size);

private:
    friend struct DtlsAccess;
    void step();
    void finishHandshake();
    void fail(const std::string& reason);
    void rearm();
    bool checkCertificate(X509* certificate);
    void writeDatagram(const uint8_t* data, size_t size);

    Role role_;
    std::vector<CertificateFingerprint> expected_;
    Events events_;
    SSL* ssl_ = nullptr;
    std::atomic<State> state_{State::New};
    std::string mismatch_;  // why the certificate was refused
    mutable std::mutex peerMutex_;
    std::string peerFingerprint_;
    std::atomic<uint64_t> rejected_{0};
};

}  // namespace kvn::rtc::detail
