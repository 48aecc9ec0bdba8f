#pragma once
// The process's one DTLS certificate: ECDSA on P-256, self-signed, made on
// first use; its SHA-256 fingerprint is what every local description shows.
#include "platform/rtc/description.h"

#include <memory>
#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace kvn::rtc::detail {

struct Certificate {
    ~Certificate();
    X509* x509 = nullptr;
    EVP_PKEY* key = nullptr;
    CertificateFingerprint fingerprint;  // SHA-256
};

// Throws std::runtime_error when OpenSSL cannot make one.
std::shared_ptr<const Certificate> processCertificate();

// The certificate's digest as upper-case hex bytes joined by ":"; empty
// when OpenSSL refuses the algorithm.
std::string fingerprintOf(X509* certificate, CertificateFingerprint::Algorithm algorithm);

}  // namespace kvn::rtc::detail
