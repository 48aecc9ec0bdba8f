#pragma once
// One direction of SRTP and SRTCP (RFC 3711, RFC 7714) keyed by DTLS-SRTP
// (RFC 5764), over libsrtp2. Inbound checks every packet's tag and its
// index against a replay window; outbound lets a packet be sent again with
// the same sequence number (retransmissions answer NACKs that way).
// Thread-safe: each call takes the session's lock.
#include <cstddef>
#include <cstdint>
#include <mutex>

struct srtp_ctx_t_;

namespace kvn::rtc::detail {

// The DTLS-SRTP protection profiles (RFC 5764, RFC 7714), by their ids.
enum class SrtpProfile { Aes128CmSha1_80 = 0x0001, Aes128CmSha1_32 = 0x0002, AeadAes128Gcm = 0x0007, AeadAes256Gcm = 0x0008 };

struct SrtpKeyLengths {
    size_t key;
    size_t salt;
};
SrtpKeyLengths srtpKeyLengths(SrtpProfile profile);

class SrtpSession {
public:
    enum class Direction { Inbound, Outbound };
    enum class Result { Ok, AuthFailed, Replayed, Malformed };

    // Room a protected packet needs after its bytes.
    static constexpr size_t kMaxTrailer = 148;

    // `keyAndSalt` holds the master key followed by the master salt.
    // Throws std::runtime_error when libsrtp refuses them.
    SrtpSession(SrtpProfile profile, Direction direction, const uint8_t* keyAndSalt, size_t length);
    ~SrtpSession();
    SrtpSession(const SrtpSession&) = delete;
    SrtpSession& operator=(const SrtpSession&) = delete;

    // `size` is updated; protecting needs kMaxTrailer bytes of room after it.
    Result protectRtp(uint8_t* packet, size_t& size);
    Result protectRtcp(uint8_t* packet, size_t& size);
    Result unprotectRtp(uint8_t* packet, size_t& size);
    Result unprotectRtcp(uint8_t* packet, size_t& size);

    // libsrtp2's process-wide set-up; the first session does it, cleanup()
    // undoes it once no session is left.
    static void shutdownLibrary();

private:
    enum class Operation { ProtectRtp, ProtectRtcp, UnprotectRtp, UnprotectRtcp };
    Result apply(Operation operation, uint8_t* packet, size_t& size);

    std::mutex mutex_;
    srtp_ctx_t_* session_ = nullptr;
};

}  // namespace kvn::rtc::detail
