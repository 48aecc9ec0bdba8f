#pragma once
// Certificates for TLS stubs, made once per test process with the openssl
// program in a temporary folder: a test CA (added to the process's default
// TLS configuration, as a system certificate would be), a server
// certificate it signs for localhost and 127.0.0.1, one it signs for
// another host name, and a self-signed one nobody trusts.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace kvn::test {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

struct TestCertificates {
    TlsIdentity localhost;  // signed by the test CA
    TlsIdentity otherHost;  // signed by the test CA for "other.test"
    TlsIdentity untrusted;  // self-signed for localhost
    QString error;          // why they could not be made; empty when they were
};

// Made on first use; the CA joins the default configuration's CA list.
const TestCertificates& testCertificates();

}  // namespace kvn::test
