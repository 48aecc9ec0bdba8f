/*
 * Keeps a self-signed TLS pair on disk and makes a new one when the stored one will not do.
 * loadOrCreateCertificate reads both files and has pairFault judge them; an empty fault hands the
 * stored bytes back, otherwise makeCertificate builds a pair in memory, which is served whether or
 * not writeAtomically can store it. pairFault and makeCertificate have to agree: what the first
 * demands of key type, lifetime and names the second has to produce, or a new pair would be made
 * at the next load. OpenSSL objects are held in Owned, so early returns free them.
 */
#include "meetings/call/certificate.h"

#include "app/log.h"
#include "model/bounded_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

namespace kvn::call {

namespace {

// A certificate or key in PEM: a few KB.
constexpr qint64 kMaxPemBytes = 1 << 20;

// Both offsets count from the moment of making. Starting a day back lets a peer whose clock is up
// to a day slow accept a new certificate.
constexpr long kNotBeforeSeconds = -86400;
constexpr long kNotAfterSeconds = 71280000;  // 825 days
// With 825 days given at making and 30 demanded at loading, a stored pair is replaced from about
// day 795 on.
constexpr std::time_t kMinimumLifeSeconds = 30L * 86400;

// One deleter with an overload for each OpenSSL type held here; unique_ptr picks it by pointer
// type and skips null. A further type put in Owned needs its own overload.
struct Free {
    void operator()(X509* x) const { X509_free(x); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(BIGNUM* n) const { BN_free(n); }
    void operator()(X509_EXTENSION* e) const { X509_EXTENSION_free(e); }
    void operator()(GENERAL_NAMES* g) const { GENERAL_NAMES_free(g); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// A read-only view, not a copy: the bytes have to outlive the BIO. The length narrows to int,
// which files read under kMaxPemBytes stay far below.
Owned<BIO> memoryOf(const QByteArray& bytes)
{
    return Owned<BIO>(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

// BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied out before the BIO is
// freed.
QByteArray contentsOf(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// The IP alternative names of the certificate, as text.
QStringList ipNames(X509* certificate)
{
    QStringList out;
    Owned<GENERAL_NAMES> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    // Null when the extension is absent or appears twice; with no names, any address asked for
    // counts as missing.
    if (!names)
        return out;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type != GEN_IPADD)
            continue;
        const ASN1_OCTET_STRING* ip = name->d.iPAddress;
        char text[INET6_ADDRSTRLEN] = {};
        if (ip->length == 4)
            inet_ntop(AF_INET, ip->data, text, sizeof text);
        else if (ip->length == 16)
            inet_ntop(AF_INET6, ip->data, text, sizeof text);
        if (text[0])
            out << QString::fromLatin1(text);
    }
    return out;
}

// Returns false in all cases, so a failing step can report and return in one statement; a null
// error drops the text.
bool fail(QString* error, const char* step)
{
    if (error)
        *error = QStringLiteral("certificate: \"%1\" failed").arg(QLatin1String(step));
    return false;
}

// The certificate stands as both issuer and subject, being self-signed. The value "hash" is worked
// out from the subject's public key, so X509_set_pubkey has to come first. X509_add_ext stores a
// copy, which is why the extension is still freed here.
bool addExtension(X509* certificate, int nid, const QByteArray& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// Written beside the target under a temporary name made owner-only before
// its first byte, flushed, then renamed over the target.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    // mkstemp writes the chosen name into this buffer, and the rename and unlink below use it.
    // Sharing the target's folder keeps the rename on one file system, where it replaces the
    // target in one step.
    QByteArray pattern = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(pattern.data());  // mode 0600
    if (fd < 0)
        return false;
    qsizetype written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other failure leaves written short, which the check after
    // the loop catches.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // The flush comes before the rename so that a crash cannot leave the target's name on contents
    // that never reached the disk.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(pattern.constData());
        return false;
    }
    return true;
}

}  // namespace

namespace {

// Why the pair may not be served on, empty when it may: read as OpenSSL
// and as the call server's TLS (Qt) read it, which do not take the same
// spellings ("BEGIN X509 CERTIFICATE" is OpenSSL's alone).
QString pairFault(const QByteArray& certificatePem, const QByteArray& keyPem, const QStringList& addresses, std::time_t now)
{
    Owned<BIO> certBio = memoryOf(certificatePem);
    Owned<X509> certificate(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate || QSslCertificate(certificatePem, QSsl::Pem).isNull())
        return QStringLiteral("the certificate cannot be read");
    Owned<BIO> keyBio = memoryOf(keyPem);
    // With no callback given, OpenSSL takes a non-null last argument as the passphrase itself. A
    // null one would make it prompt on the terminal for an encrypted key and wait there.
    char empty[] = "";
    Owned<EVP_PKEY> key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, empty) : nullptr);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || QSslKey(keyPem, QSsl::Rsa, QSsl::Pem).isNull())
        return QStringLiteral("the key cannot be read");
    // A key of another certificate would fail every handshake.
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
        return QStringLiteral("the key is not the certificate's");
    // With now at day 0, an end on day 29 lies before the limit and is refused, while one on day
    // 31 passes. X509_cmp_time gives -1 for equal times too, so exactly 30 days left is refused.
    std::time_t limit = now + kMinimumLifeSeconds;
    if (X509_cmp_time(X509_get0_notAfter(certificate.get()), &limit) < 0)
        return QStringLiteral("the certificate expires within 30 days");
    const QStringList names = ipNames(certificate.get());
    // Compared as text, so each address has to be spelled as inet_ntop writes it. An empty list
    // demands no names.
    for (const QString& address : addresses)
        if (!names.contains(address))
            return QStringLiteral("the certificate does not name ") + address;
    return {};
}

}  // namespace

bool certificateUsable(const QByteArray& certificatePem, const QByteArray& keyPem, const QStringList& addresses,
                       std::time_t now)
{
    return pairFault(certificatePem, keyPem, addresses, now).isEmpty();
}

// The outputs are written after the last step that can fail, so on false the caller's arrays are
// as they were.
bool makeCertificate(const QStringList& addresses, QByteArray* certificatePem, QByteArray* keyPem, QString* error)
{
    Owned<EVP_PKEY> key(EVP_RSA_gen(2048));
    if (!key)
        return fail(error, "RSA key generation");

    Owned<X509> certificate(X509_new());
    if (!certificate)
        return fail(error, "X509_new");
    unsigned char serialBytes[12];
    Owned<BIGNUM> serial;
    // Without random bytes serial stays null, and the chain below stops at its first term.
    if (RAND_bytes(serialBytes, sizeof serialBytes) == 1) {
        // A clear top bit keeps the serial within 95 bits, so its DER form needs no leading zero
        // byte to mark it positive.
        serialBytes[0] &= 0x7F;
        serial.reset(BN_bin2bn(serialBytes, sizeof serialBytes, nullptr));
    }
    // Points into the certificate, which owns it: entries added through it change the subject in
    // place, and it is not freed here.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // Runs in order and stops at the first failure. Version 2 stands for X.509 v3, which
    // extensions need. X509_set_issuer_name copies the name, so it follows both entries; otherwise
    // issuer and subject would differ.
    const bool built = serial && X509_set_version(certificate.get(), 2) == 1 &&
                       BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) &&
                       X509_gmtime_adj(X509_getm_notBefore(certificate.get()), kNotBeforeSeconds) &&
                       X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kNotAfterSeconds) &&
                       X509_set_pubkey(certificate.get(), key.get()) == 1 &&
                       X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                                  reinterpret_cast<const unsigned char*>("Kavren Call"), -1, -1, 0) &&
                       X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                                  reinterpret_cast<const unsigned char*>("Kavren"), -1, -1, 0) &&
                       X509_set_issuer_name(certificate.get(), name) == 1;
    if (!built)
        return fail(error, "X509_new");

    QByteArray alternatives = "DNS:localhost,IP:127.0.0.1";
    for (const QString& address : addresses) {
        QHostAddress parsed;
        if (address != QLatin1String("127.0.0.1") && parsed.setAddress(address) &&
            parsed.protocol() == QAbstractSocket::IPv4Protocol && parsed.toString() == address)
            alternatives += ",IP:" + address.toLatin1();
    }
    const bool extended = addExtension(certificate.get(), NID_subject_alt_name, alternatives) &&
                          addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE") &&
                          addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
                          addExtension(certificate.get(), NID_ext_key_usage, "serverAuth") &&
                          addExtension(certificate.get(), NID_subject_key_identifier, "hash");
    if (!extended)
        return fail(error, "X509 extensions");
    // Signing comes last because the signature covers everything set above; a later change would
    // make it invalid.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        return fail(error, "X509_sign");

    Owned<BIO> certOut(BIO_new(BIO_s_mem()));
    if (!certOut || PEM_write_bio_X509(certOut.get(), certificate.get()) != 1)
        return fail(error, "PEM certificate");
    Owned<BIO> keyOut(BIO_new(BIO_s_mem()));
    // The traditional form: "BEGIN RSA PRIVATE KEY" (PKCS #1).
    if (!keyOut ||
        PEM_write_bio_PrivateKey_traditional(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return fail(error, "PEM key");
    *certificatePem = contentsOf(certOut.get());
    *keyPem = contentsOf(keyOut.get());
    return true;
}

// False only when no pair can be made; a failed write is not reported. The key is written first,
// and the certificate only if that worked. A stop between the two leaves a new key beside an old
// certificate, which pairFault finds at the next load, and a new pair is made.
bool loadOrCreateCertificate(const QString& folder, const QStringList& addresses, QByteArray* certificatePem,
                             QByteArray* keyPem, QString* error)
{
    const QString certPath = folder + QStringLiteral("/call-cert.pem");
    const QString keyPath = folder + QStringLiteral("/call-key.pem");
    // Plain files only: a pipe in their place is made anew, never waited on.
    QString unread;
    const std::optional<QByteArray> cert = tryReadBoundedFile(certPath, kMaxPemBytes, &unread);
    // The key is read only once the certificate has been, so unread tells of the first file that
    // failed.
    const std::optional<QByteArray> key = cert ? tryReadBoundedFile(keyPath, kMaxPemBytes, &unread) : std::nullopt;
    // An empty fault leads to both optionals being dereferenced, so this relies on
    // tryReadBoundedFile filling unread whenever it returns nothing.
    const QString fault = key ? pairFault(*cert, *key, addresses, std::time(nullptr)) : unread;
    if (fault.isEmpty()) {
        *certificatePem = *cert;
        *keyPem = *key;
        return true;
    }
    QByteArray madeCert, madeKey;
    if (!makeCertificate(addresses, &madeCert, &madeKey, error))
        return false;
    // Asked before the writes below create the files. On a first run neither exists and nothing is
    // logged.
    if (QFileInfo::exists(certPath) || QFileInfo::exists(keyPath))
        logWarning(QStringLiteral("Kavren Call: a new certificate is made, as %1 cannot be served (%2)").arg(certPath, fault));
    // A folder that cannot be written keeps its files; the new pair serves this run.
    if (writeAtomically(keyPath, madeKey))
        writeAtomically(certPath, madeCert);
    *certificatePem = madeCert;
    *keyPem = madeKey;
    return true;
}

}  // namespace kvn::call
