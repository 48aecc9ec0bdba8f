// The TLS stub's certificates for the Jitsi session's sanitizer program,
// read from the folder KVN_TSAN_CERTS that its test command fills with
// the openssl program first (ca.crt, localhost.crt, localhost.key): the
// program itself starts no child process.
#include "tests/meetmedia/test_certificates.h"

#include <QFile>
#include <QSslConfiguration>

namespace kvn::test {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TestCertificates load()
{
    TestCertificates made;
    const QString folder = qEnvironmentVariable("KVN_TSAN_CERTS");
    made.localhost = {QSslCertificate(readAll(folder + "/localhost.crt")),
                      QSslKey(readAll(folder + "/localhost.key"), QSsl::Rsa)};
    if (made.localhost.certificate.isNull() || made.localhost.key.isNull()) {
        made.error = QStringLiteral("no certificates in KVN_TSAN_CERTS (%1)").arg(folder);
        return made;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromData(readAll(folder + "/ca.crt")));
    QSslConfiguration::setDefaultConfiguration(configuration);
    return made;
}

}  // namespace

const TestCertificates& testCertificates()
{
    static const TestCertificates made = load();
    return made;
}

}  // namespace kvn::test
