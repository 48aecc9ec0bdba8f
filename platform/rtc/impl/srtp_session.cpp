/*
 * Wraps one libsrtp2 session per direction behind a small result type. The constructor checks the
 * key length, starts the library on first use, fills one policy for RTP and RTCP and creates the
 * session from it. The four protect and unprotect calls go through apply(), which locks the
 * session and rewrites the packet in place. A process-wide count of sessions tells
 * shutdownLibrary() whether the library may be stopped.
 */
#include "platform/rtc/impl/srtp_session.h"

#include <srtp2/srtp.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kvn::rtc::detail {
namespace {

// With kMaxTrailer at 148, SRTP_MAX_TRAILER_LEN may be up to 144; a libsrtp with longer trailers
// stops the build here instead of writing past a caller's buffer.
static_assert(SrtpSession::kMaxTrailer >= SRTP_MAX_TRAILER_LEN + 4, "room for the SRTCP index and tag");

std::mutex gLibraryMutex;
bool gLibraryReady = false;
std::atomic<int> gSessions{0};

void initLibrary()
{
    // The flag is set after srtp_init succeeds, so a failed start throws and the next session
    // tries again.
    std::lock_guard lock(gLibraryMutex);
    if (gLibraryReady)
        return;
    if (srtp_init() != srtp_err_status_ok)
        throw std::runtime_error("libsrtp2 did not start");
    gLibraryReady = true;
}

void setPolicies(SrtpProfile profile, srtp_policy_t& policy)
{
    switch (profile) {
    case SrtpProfile::Aes128CmSha1_80:
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
        return;
    case SrtpProfile::Aes128CmSha1_32:
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
        // This profile shortens the tag of RTP to 4 bytes; RTCP keeps its 10.
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);  // RFC 5764 section 4.1.2
        return;
    case SrtpProfile::AeadAes128Gcm:
        srtp_crypto_policy_set_aes_gcm_128_16_auth(&policy.rtp);
        srtp_crypto_policy_set_aes_gcm_128_16_auth(&policy.rtcp);
        return;
    case SrtpProfile::AeadAes256Gcm:
        srtp_crypto_policy_set_aes_gcm_256_16_auth(&policy.rtp);
        srtp_crypto_policy_set_aes_gcm_256_16_auth(&policy.rtcp);
        return;
    }
    // Reached when the enum holds a number outside its named values, for instance one cast from an
    // integer.
    throw std::runtime_error("Unknown SRTP profile");
}

// Both replay errors, a repeated index and one behind the window, become Replayed. Malformed is
// the catch-all: it also stands for failures that have nothing to do with the packet's form.
SrtpSession::Result resultOf(srtp_err_status_t status)
{
    switch (status) {
    case srtp_err_status_ok:
        return SrtpSession::Result::Ok;
    case srtp_err_status_auth_fail:
        return SrtpSession::Result::AuthFailed;
    case srtp_err_status_replay_fail:
    case srtp_err_status_replay_old:
        return SrtpSession::Result::Replayed;
    default:
        return SrtpSession::Result::Malformed;
    }
}

}  // namespace

SrtpKeyLengths srtpKeyLengths(SrtpProfile profile)
{
    switch (profile) {
    case SrtpProfile::Aes128CmSha1_80:
    case SrtpProfile::Aes128CmSha1_32:
        return {16, 14};
    case SrtpProfile::AeadAes128Gcm:
        return {16, 12};
    case SrtpProfile::AeadAes256Gcm:
        return {32, 12};
    }
    return {0, 0};
}

SrtpSession::SrtpSession(SrtpProfile profile, Direction direction, const uint8_t* keyAndSalt, size_t length)
{
    const SrtpKeyLengths lengths = srtpKeyLengths(profile);
    // For Aes128CmSha1_80 this wants 16 + 14 = 30 bytes, for AeadAes256Gcm 32 + 12 = 44. An
    // unknown profile has lengths 0 and 0, so an empty key gets past this line and setPolicies
    // throws.
    if (length != lengths.key + lengths.salt)
        throw std::runtime_error("SRTP key of the wrong length");
    initLibrary();
    srtp_policy_t policy;
    // srtp_create follows the policy's `next` pointer and its other optional pointers; zeroing
    // ends the list after this one policy.
    std::memset(&policy, 0, sizeof policy);
    setPolicies(profile, policy);
    policy.ssrc.type = direction == Direction::Inbound ? ssrc_any_inbound : ssrc_any_outbound;
    // The policy wants a pointer to mutable bytes, hence the copy; it has to last until
    // srtp_create returns.
    std::vector<unsigned char> key(keyAndSalt, keyAndSalt + length);
    policy.key = key.data();
    // Inbound: video arrives in bursts and out of order, and what a NACK
    // asked for comes late; the window covers a second of it. Outbound: a
    // packet resent for a NACK keeps its index, which must still lie inside
    // the window (libsrtp refuses older ones even with repeats allowed): as
    // far back as the NACK responder keeps packets. libsrtp shifts the
    // window on every packet, so it is no larger than that.
    policy.window_size = direction == Direction::Outbound ? 2048 : 1024;
    policy.allow_repeat_tx = direction == Direction::Outbound ? 1 : 0;
    srtp_t session = nullptr;
    const srtp_err_status_t status = srtp_create(&session, &policy);
    if (status != srtp_err_status_ok)
        throw std::runtime_error("libsrtp2 refused the session keys (" + std::to_string(int(status)) + ")");
    session_ = session;
    // Counted last: a constructor that throws runs no destructor, so an earlier increment would
    // never be taken back.
    ++gSessions;
}

SrtpSession::~SrtpSession()
{
    if (session_)
        srtp_dealloc(session_);
    --gSessions;
}

// libsrtp reads and writes the length through an int: a 1000-byte RTP packet with a 10-byte tag
// comes back as 1010, and unprotecting takes it back to 1000. `size` is written on failure too, so
// callers go by the result first.
SrtpSession::Result SrtpSession::apply(Operation operation, uint8_t* packet, size_t& size)
{
    int length = static_cast<int>(size);
    srtp_err_status_t status = srtp_err_status_fail;
    std::lock_guard lock(mutex_);
    switch (operation) {
    case Operation::ProtectRtp:
        status = srtp_protect(session_, packet, &length);
        break;
    case Operation::ProtectRtcp:
        status = srtp_protect_rtcp(session_, packet, &length);
        break;
    case Operation::UnprotectRtp:
        status = srtp_unprotect(session_, packet, &length);
        break;
    case Operation::UnprotectRtcp:
        status = srtp_unprotect_rtcp(session_, packet, &length);
        break;
    }
    size = static_cast<size_t>(length);
    return resultOf(status);
}

SrtpSession::Result SrtpSession::protectRtp(uint8_t* packet, size_t& size)
{
    return apply(Operation::ProtectRtp, packet, size);
}

SrtpSession::Result SrtpSession::protectRtcp(uint8_t* packet, size_t& size)
{
    return apply(Operation::ProtectRtcp, packet, size);
}

SrtpSession::Result SrtpSession::unprotectRtp(uint8_t* packet, size_t& size)
{
    return apply(Operation::UnprotectRtp, packet, size);
}

SrtpSession::Result SrtpSession::unprotectRtcp(uint8_t* packet, size_t& size)
{
    return apply(Operation::UnprotectRtcp, packet, size);
}

void SrtpSession::shutdownLibrary()
{
    std::lock_guard lock(gLibraryMutex);
    if (!gLibraryReady || gSessions.load() > 0)
        return;
    srtp_shutdown();
    gLibraryReady = false;
}

}  // namespace kvn::rtc::detail
