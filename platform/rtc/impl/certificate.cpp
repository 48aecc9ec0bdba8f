/*
 * Makes a self-signed DTLS certificate with its key once and hands the same one to every caller in
 * the process. processCertificate guards the single instance with a mutex and calls
 * makeCertificate when there is none yet; that fills in the fields, signs, and stores the
 * fingerprint. Callers share ownership, and the OpenSSL objects go when the last reference does.
 */
#include "platform/rtc/impl/certificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <mutex>
#include <stdexcept>

namespace kvn::rtc::detail {
namespace {

const EVP_MD* digestOf(CertificateFingerprint::Algorithm algorithm)
{
    switch (algorithm) {
    case CertificateFingerprint::Algorithm::Sha1:
        return EVP_sha1();
    case CertificateFingerprint::Algorithm::Sha224:
        return EVP_sha224();
    case CertificateFingerprint::Algorithm::Sha256:
        return EVP_sha256();
    case CertificateFingerprint::Algorithm::Sha384:
        return EVP_sha384();
    case CertificateFingerprint::Algorithm::Sha512:
        return EVP_sha512();
    }
    // Reached for a value outside the enum; fingerprintOf answers it with an empty text.
    return nullptr;
}

std::shared_ptr<const Certificate> makeCertificate()
{
    // The OpenSSL objects belong to the Certificate from the moment they are made, so the throws
    // below release them through its destructor.
    auto certificate = std::make_shared<Certificate>();
    certificate->key = EVP_EC_gen("P-256");
    certificate->x509 = X509_new();
    if (!certificate->key || !certificate->x509)
        throw std::runtime_error("Unable to make the DTLS key");
    X509* x509 = certificate->x509;
    // The field counts from zero: 2 means X.509 version 3.
    X509_set_version(x509, 2);
    // A random positive serial, so peers that cache by issuer and serial
    // never confuse two runs.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the number fits a signed 16-byte INTEGER without a leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x509));
    BN_free(number);
    // Valid from a day ago (clocks differ) for 30 days: a process runs shorter.
    X509_gmtime_adj(X509_getm_notBefore(x509), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 30L * 24 * 3600);
    // The name still belongs to the certificate and must not be freed; using it as issuer as well
    // makes the certificate self-signed.
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("kavren"), -1, -1, 0);
    X509_set_issuer_name(x509, name);
    X509_set_pubkey(x509, certificate->key);
    // Signing follows all the setters, since the signature covers their fields.
    if (X509_sign(x509, certificate->key, EVP_sha256()) <= 0)
        throw std::runtime_error("Unable to sign the DTLS certificate");
    certificate->fingerprint.algorithm = CertificateFingerprint::Algorithm::Sha256;
    // The digest covers the whole encoded certificate, signature included, so it can only be taken
    // after signing.
    certificate->fingerprint.value = fingerprintOf(x509, CertificateFingerprint::Algorithm::Sha256);
    return certificate;
}

}  // namespace

Certificate::~Certificate()
{
    // Both functions accept null, which a half-made certificate may hold.
    X509_free(x509);
    EVP_PKEY_free(key);
}

std::shared_ptr<const Certificate> processCertificate()
{
    static std::mutex mutex;
    static std::shared_ptr<const Certificate> certificate;
    // The lock is held while the certificate is made, so callers racing on first use get the same
    // one. If making it throws, the pointer stays empty and the next call tries again.
    std::lock_guard lock(mutex);
    if (!certificate)
        certificate = makeCertificate();
    return certificate;
}

std::string fingerprintOf(X509* certificate, CertificateFingerprint::Algorithm algorithm)
{
    const EVP_MD* digest = digestOf(algorithm);
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!certificate || !digest || X509_digest(certificate, digest, bytes, &length) != 1)
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes 0a ff become "0A:FF"; a SHA-256 digest gives 32 pairs and 31 colons.
    for (unsigned int i = 0; i < length; ++i) {
        if (i)
            out += ':';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

}  // namespace kvn::rtc::detail
