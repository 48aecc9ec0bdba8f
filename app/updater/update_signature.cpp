/*
 * Checks an Ed25519 signature over the exact bytes of a service answer with OpenSSL. answerSigned
 * decodes the signature, gets the PEM text from keyPem, turns it into a key with readKey and
 * verifies. A failure at any of these steps gives false, so the caller cannot tell an unreadable
 * key from a wrong signature. The state shared between threads is one atomic flag, set by
 * setTestKeyAllowed and read at each check.
 */
#include "app/updater/update_signature.h"

#include "app/call_gate.h"
#include "model/bounded_file.h"

#include <atomic>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace kvn::updater {

namespace {

// The update service's public key. Its private half never leaves the service.
constexpr char kServiceKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAtK4MR7UL+YmEMg1EZcc2fGVJUEQUHY6qmGw8YI45tS0=\n"
    "-----END PUBLIC KEY-----\n";

constexpr int kSignatureBytes = 64;

std::atomic<bool> testKeyAllowed{false};

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

QByteArray keyPem()
{
    const QByteArray testKey = qgetenv("KVN_UPDATE_KEY");
    // The variable has no effect while the flag is off.
    if (testKeyAllowed && !testKey.isEmpty()) {
        // A test key that cannot be read trusts nothing rather than falling back.
        return tryReadBoundedFile(QString::fromLocal8Bit(testKey), kMaxTableBytes).value_or(QByteArray());
    }
    return QByteArray(kServiceKey);
}

Key readKey(const QByteArray& pem)
{
    // The BIO reads the caller's bytes without copying them, so `pem` has to outlive it.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    // PEM can carry other key types, such as RSA; these are refused here.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

}  // namespace

bool answerSigned(const QByteArray& body, const QByteArray& signatureBase64)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureBytes)
        return false;
    const Key key = readKey(keyPem());
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; OpenSSL wants null here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    const QByteArray& signature = decoded.decoded;
    // Compared with 1 because OpenSSL can return a negative value for an error, which would read
    // as true.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            std::size_t(signature.size()), reinterpret_cast<const unsigned char*>(body.constData()),
                            std::size_t(body.size())) == 1;
}

void setTestKeyAllowed(bool allowed)
{
    testKeyAllowed = allowed;
}

}  // namespace kvn::updater
