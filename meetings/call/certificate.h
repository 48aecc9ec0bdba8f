#pragma once
// The call server's TLS identity: a self-signed RSA certificate for
// "Kavren Call" naming localhost, 127.0.0.1 and this machine's IPv4
// addresses, kept as "call-cert.pem" and "call-key.pem" (PKCS #1, owner
// read and write only from its first byte) in the data folder, and made
// again when a file is missing or unreadable, when it expires within 30
// days, when the key does not match it or when an address is missing from
// it; a pair made in place of files that were there is logged with why.
// Any thread: these touch only their arguments and the two files.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ctime>

namespace kvn::call {

bool loadOrCreateCertificate(const QString& folder, const QStringList& addresses, QByteArray* certificatePem,
                             QByteArray* keyPem, QString* error);

// A new key and certificate; false with "certificate: "<step>" failed".
bool makeCertificate(const QStringList& addresses, QByteArray* certificatePem, QByteArray* keyPem, QString* error);

// Whether the pair may be served on: the first certificate parses, the key
// is an unencrypted RSA key of that certificate (each read by OpenSSL and
// by the TLS the call server serves with), it is valid for 30 more days
// after `now` and names every address as an IP alternative name.
bool certificateUsable(const QByteArray& certificatePem, const QByteArray& keyPem, const QStringList& addresses,
                       std::time_t now = std::time(nullptr));

}  // namespace kvn::call
