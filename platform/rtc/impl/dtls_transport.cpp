/*
 * Runs a DTLS 1.2 session through OpenSSL without a socket: receive() feeds datagrams into a
 * memory BIO, step() advances the handshake or reads application data, and whatever OpenSSL writes
 * leaves through a custom BIO to events_.send. The sessions share one SSL_CTX with the process
 * certificate, and a peer is accepted only if its certificate matches an expected fingerprint.
 * When the handshake completes, finishHandshake() exports the SRTP keys and reports them.
 * Retransmission depends on the owner running the timer asked for through events_.armTimer and
 * calling handleTimeout().
 */
#include "platform/rtc/impl/dtls_transport.h"

#include "platform/rtc/impl/certificate.h"
#include "platform/rtc/impl/log.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <strings.h>

namespace kvn::rtc::detail {

// Gives the OpenSSL callbacks below, which are free functions, a way to the transport's
// writeDatagram and checkCertificate.
struct DtlsAccess {
    static void write(DtlsTransport& transport, const uint8_t* data, size_t size) { transport.writeDatagram(data, size); }
    static bool check(DtlsTransport& transport, X509* certificate) { return transport.checkCertificate(certificate); }
};

namespace {

// Our preference; OpenSSL as server picks the first of these the client offers.
constexpr const char* kSrtpProfiles = "SRTP_AEAD_AES_128_GCM:SRTP_AES128_CM_SHA1_80:SRTP_AEAD_AES_256_GCM:SRTP_AES128_CM_SHA1_32";
constexpr const char* kCiphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "ECDHE-ECDSA-AES128-SHA:ECDHE-RSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA:ECDHE-RSA-AES256-SHA";
// 20 bytes of IPv4 header and 8 of UDP. OpenSSL takes this off the link MTU, so 1200 leaves 1172
// for the datagram's content.
constexpr size_t kUdpIpOverhead = 28;

// The slot in which an SSL keeps its transport pointer. It is allocated once per process, so the
// constructor and verifyCertificate use the same one.
int transportIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Passes each write on as one datagram. The full size is reported even after the destructor has
// cleared the transport pointer, so OpenSSL sees no write error.
int writeBio(BIO* bio, const char* data, int size)
{
    if (auto* transport = static_cast<DtlsTransport*>(BIO_get_data(bio)); transport && size > 0)
        DtlsAccess::write(*transport, reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size));
    return size;
}

long controlBio(BIO*, int command, long, void*)
{
    switch (command) {
    // OpenSSL flushes after a handshake flight and takes 0 as not done, which would stall the
    // handshake.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_DGRAM_GET_MTU_OVERHEAD:
        return static_cast<long>(kUdpIpOverhead);
    default:  // no pending bytes, no MTU to query, no peer address
        return 0;
    }
}

int createBio(BIO* bio)
{
    // OpenSSL refuses to write to a BIO that is not marked initialised. The transport pointer
    // stays null until the constructor sets it.
    BIO_set_init(bio, 1);
    BIO_set_data(bio, nullptr);
    return 1;
}

// Made once, freed at exit (by then no transport is left).
BIO_METHOD* datagramMethod()
{
    static const std::unique_ptr<BIO_METHOD, decltype(&BIO_meth_free)> method(
        [] {
            BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "kavren DTLS datagrams");
            BIO_meth_set_write(made, writeBio);
            BIO_meth_set_ctrl(made, controlBio);
            BIO_meth_set_create(made, createBio);
            return made;
        }(),
        BIO_meth_free);
    return method.get();
}

// Called for the peer's certificate in place of chain verification: a
// WebRTC certificate is self-signed; what vouches for it is the
// fingerprint its description carried.
int verifyCertificate(X509_STORE_CTX* store, void*)
{
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* transport = ssl ? static_cast<DtlsTransport*>(SSL_get_ex_data(ssl, transportIndex())) : nullptr;
    // This is the peer's own certificate; others it may have sent along are not looked at.
    X509* certificate = X509_STORE_CTX_get0_cert(store);
    if (!transport || !certificate || !DtlsAccess::check(*transport, certificate)) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
        return 0;
    }
    return 1;
}

// Built on first use and shared from then on. If building throws, the static stays unset and the
// next call tries again.
SSL_CTX* context()
{
    static const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> made([] {
        const auto certificate = processCertificate();
        SSL_CTX* ctx = SSL_CTX_new(DTLS_method());
        if (!ctx)
            throw std::runtime_error("OpenSSL refused a DTLS context");
        SSL_CTX_set_min_proto_version(ctx, DTLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(ctx, DTLS1_2_VERSION);
        SSL_CTX_use_certificate(ctx, certificate->x509);
        SSL_CTX_use_PrivateKey(ctx, certificate->key);
        SSL_CTX_set_cipher_list(ctx, kCiphers);
        SSL_CTX_set1_groups_list(ctx, "P-256:X25519:P-384");
        // 0 is success for this one call.
        if (SSL_CTX_set_tlsext_use_srtp(ctx, kSrtpProfiles) != 0)
            throw std::runtime_error("OpenSSL refused the SRTP profiles");
        // The second flag matters when acting as server: a client that sends no certificate is
        // refused, as there would be nothing to compare with the fingerprint.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        SSL_CTX_set_cert_verify_callback(ctx, verifyCertificate, nullptr);
        // The MTU comes from DTLS_set_link_mtu, as controlBio cannot answer a query for it. With
        // no tickets and no session cache, each connection makes a full handshake, so the
        // certificate check is not skipped by resumption.
        SSL_CTX_set_options(ctx, SSL_OP_NO_QUERY_MTU | SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION);
        SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
        SSL_CTX_set_read_ahead(ctx, 1);
        return ctx;
    }(), SSL_CTX_free);
    return made.get();
}

// Empties the calling thread's error queue, oldest first, joining the entries with "; ".
std::string opensslError()
{
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

}  // namespace

DtlsTransport::DtlsTransport(Role role, std::vector<CertificateFingerprint> expected, size_t mtu, Events events)
    : role_(role), expected_(std::move(expected)), events_(std::move(events))
{
    ssl_ = SSL_new(context());
    if (!ssl_)
        throw std::runtime_error("OpenSSL refused a DTLS session");
    SSL_set_ex_data(ssl_, transportIndex(), this);
    BIO* in = BIO_new(BIO_s_mem());
    BIO_set_mem_eof_return(in, -1);  // empty means "wait", not end of file
    BIO* out = BIO_new(datagramMethod());
    BIO_set_data(out, this);
    // The SSL now owns both BIOs, which is why the destructor frees only ssl_.
    SSL_set_bio(ssl_, in, out);
    DTLS_set_link_mtu(ssl_, static_cast<long>(mtu));
    if (role_ == Role::Client)
        SSL_set_connect_state(ssl_);
    else
        SSL_set_accept_state(ssl_);
}

DtlsTransport::~DtlsTransport()
{
    if (ssl_) {
        // Detached first, so anything written while SSL_free runs is swallowed by writeBio instead
        // of reaching a transport being destroyed.
        BIO_set_data(SSL_get_wbio(ssl_), nullptr);
        SSL_free(ssl_);
    }
}

// Walks the records of a datagram, each a 13-byte header whose last two bytes give the body
// length. They must fill it exactly: bodies of 50 and 20 bytes need 96 in all, and 95 is refused.
bool DtlsTransport::wellFormed(const uint8_t* data, size_t size)
{
    size_t at = 0;
    if (size == 0)
        return false;
    while (at < size) {
        if (size - at < 13)
            return false;
        const uint8_t type = data[at];
        const size_t length = size_t(data[at + 11]) << 8 | data[at + 12];
        // Content types 20..26, version major 254 (DTLS), a length that fits.
        if (type < 20 || type > 26 || data[at + 1] != 0xfe || length > size - at - 13)
            return false;
        at += 13 + length;
    }
    return true;
}

void DtlsTransport::start()
{
    if (state_ != State::New)
        return;
    state_ = State::Connecting;
    // The client speaks first; a server waits for receive() to bring the first datagram.
    if (role_ == Role::Client)
        step();
}

void DtlsTransport::receive(const uint8_t* data, size_t size)
{
    const State now = state_.load();
    if (now == State::Failed || now == State::Closed)
        return;
    if (!wellFormed(data, size)) {
        ++rejected_;
        return;
    }
    // A datagram may come before start(). The handshake then begins here, and a later start() does
    // nothing.
    if (now == State::New)
        state_ = State::Connecting;
    // A memory BIO keeps no datagram boundaries, so each datagram is offered to OpenSSL before
    // another is added.
    BIO_write(SSL_get_rbio(ssl_), data, static_cast<int>(size));
    step();
}

void DtlsTransport::step()
{
    if (state_ == State::Connecting) {
        // SSL_get_error also looks at the thread's error queue; a stale entry would make a plain
        // "wait for more" look fatal.
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        if (result == 1) {
            finishHandshake();
        } else {
            const int error = SSL_get_error(ssl_, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                const std::string detail = opensslError();
                // checkCertificate runs inside SSL_do_handshake and leaves its reason in
                // mismatch_, which says more than OpenSSL's general error.
                fail(!mismatch_.empty() ? mismatch_ : "DTLS handshake failed" + (detail.empty() ? "" : ": " + detail));
                return;
            }
        }
    }
    // Not an else: the handshake may have completed just above, with application data already
    // waiting behind it.
    if (state_ == State::Connected) {
        uint8_t buffer[4096];
        for (;;) {
            ERR_clear_error();
            const int got = SSL_read(ssl_, buffer, sizeof buffer);
            if (got > 0) {
                if (events_.applicationData)
                    events_.applicationData(buffer, static_cast<size_t>(got));
                continue;
            }
            const int error = SSL_get_error(ssl_, got);
            // The peer's close_notify is an orderly end, so it raises closed rather than failed.
            if (error == SSL_ERROR_ZERO_RETURN) {
                state_ = State::Closed;
                if (events_.armTimer)
                    events_.armTimer(std::chrono::milliseconds(-1));
                if (events_.closed)
                    events_.closed();
                return;
            }
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                fail("DTLS error: " + opensslError());
                return;
            }
            break;
        }
    }
    rearm();
}

void DtlsTransport::finishHandshake()
{
    // Set before the event, so a connected handler can already call send().
    state_ = State::Connected;
    const SRTP_PROTECTION_PROFILE* profile = SSL_get_selected_srtp_profile(ssl_);
    // No SRTP profile was agreed. The session still carries application data, so it is reported as
    // connected, without keys.
    if (!profile) {
        log(LogLevel::Info, "DTLS connected without SRTP");
        if (events_.connected)
            events_.connected(std::nullopt);
        return;
    }
    Keys keys;
    keys.profile = static_cast<SrtpProfile>(profile->id);
    const SrtpKeyLengths lengths = srtpKeyLengths(keys.profile);
    if (lengths.key == 0) {
        fail("DTLS chose an unknown SRTP profile");
        return;
    }
    // RFC 5764 section 4.2: client key, server key, client salt, server salt.
    std::vector<uint8_t> material(2 * (lengths.key + lengths.salt));
    static const char kLabel[] = "EXTRACTOR-dtls_srtp";
    // The label goes in without its terminating zero, and no context is used; both ends must do
    // the same to get the same keys.
    if (SSL_export_keying_material(ssl_, material.data(), material.size(), kLabel, sizeof kLabel - 1, nullptr, 0, 0) != 1) {
        fail("DTLS gave no SRTP keys");
        return;
    }
    // With a 16-byte key and a 14-byte salt the material is 60 bytes: keys at 0 and 16, salts at
    // 32 and 46.
    const uint8_t* clientKey = material.data();
    const uint8_t* serverKey = clientKey + lengths.key;
    const uint8_t* clientSalt = serverKey + lengths.key;
    const uint8_t* serverSalt = clientSalt + lengths.salt;
    const auto join = [&](const uint8_t* key, const uint8_t* salt) {
        std::vector<uint8_t> out(key, key + lengths.key);
        out.insert(out.end(), salt, salt + lengths.salt);
        return out;
    };
    const bool client = role_ == Role::Client;
    // Each side sends with the keys of its own role, so one end's local is the other's remote.
    // Each value is the key followed by its salt.
    keys.local = client ? join(clientKey, clientSalt) : join(serverKey, serverSalt);
    keys.remote = client ? join(serverKey, serverSalt) : join(clientKey, clientSalt);
    log(LogLevel::Info, std::string("DTLS connected, SRTP profile ") + profile->name);
    if (events_.connected)
        events_.connected(std::move(keys));
}

void DtlsTransport::handleTimeout()
{
    if (state_ != State::Connecting && state_ != State::Connected)
        return;
    // Resends the last flight if its time has come. An early call does nothing and returns 0; a
    // negative result means OpenSSL has given up.
    if (DTLSv1_handle_timeout(ssl_) < 0) {
        fail("DTLS handshake timed out");
        return;
    }
    rearm();
}

void DtlsTransport::rearm()
{
    if (!events_.armTimer)
        return;
    timeval timeout{};
    // The extra millisecond makes up for rounding down: 999600 microseconds become 1000 ms, not
    // 999, so the timer does not fire before OpenSSL's deadline. With no timer running, -1 disarms
    // the owner's.
    if (DTLSv1_get_timeout(ssl_, &timeout) == 1)
        events_.armTimer(std::chrono::milliseconds(timeout.tv_sec * 1000 + timeout.tv_usec / 1000 + 1));
    else
        events_.armTimer(std::chrono::milliseconds(-1));
}

bool DtlsTransport::send(const uint8_t* data, size_t size)
{
    if (state_ != State::Connected)
        return false;
    ERR_clear_error();
    return SSL_write(ssl_, data, static_cast<int>(size)) == static_cast<int>(size);
}

void DtlsTransport::close()
{
    // The exchange lets only the call that finds Connected send close_notify. events_.closed is
    // not raised here; it reports the peer's close.
    const State was = state_.exchange(State::Closed);
    if (was == State::Connected) {
        ERR_clear_error();
        SSL_shutdown(ssl_);  // close_notify; the peer need not answer
    }
    if (events_.armTimer)
        events_.armTimer(std::chrono::milliseconds(-1));
}

std::string DtlsTransport::peerFingerprint() const
{
    std::lock_guard lock(peerMutex_);
    return peerFingerprint_;
}

void DtlsTransport::fail(const std::string& reason)
{
    // A repeated failure finds Failed and returns, so the owner hears of it once.
    const State was = state_.exchange(State::Failed);
    if (was == State::Failed || was == State::Closed)
        return;
    if (events_.armTimer)
        events_.armTimer(std::chrono::milliseconds(-1));
    log(LogLevel::Error, reason);
    if (events_.failed)
        events_.failed(reason);
}

bool DtlsTransport::checkCertificate(X509* certificate)
{
    {
        // Locked because peerFingerprint() may read it from another thread. It is stored before
        // the comparison, so it can also be read after a mismatch.
        std::lock_guard lock(peerMutex_);
        peerFingerprint_ = fingerprintOf(certificate, CertificateFingerprint::Algorithm::Sha256);
    }
    for (const CertificateFingerprint& expected : expected_) {
        const std::string actual = fingerprintOf(certificate, expected.algorithm);
        // One matching fingerprint is enough, and letter case is ignored. The sizes must agree
        // because strncasecmp alone would accept a longer expected value that merely begins with
        // the actual one.
        if (!actual.empty() && actual.size() == expected.value.size() &&
            strncasecmp(actual.c_str(), expected.value.c_str(), actual.size()) == 0)
            return true;
    }
    mismatch_ = expected_.empty() ? "The peer announced no DTLS fingerprint"
                                  : "The peer's DTLS certificate does not match its fingerprint";
    return false;
}

// Reached through writeBio from within OpenSSL calls, so events_.send runs while start(),
// receive(), send(), close() or handleTimeout() is still in progress.
void DtlsTransport::writeDatagram(const uint8_t* data, size_t size)
{
    if (events_.send)
        events_.send(data, size);
}

}  // namespace kvn::rtc::detail
