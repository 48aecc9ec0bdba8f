/*
 * Runs the openssl program step by step in one temporary folder, then loads the resulting PEM
 * files into Qt objects. The CA comes first, because the two certificates it signs need its files;
 * the self-signed one stands apart. The first step that fails ends the chain, and its message
 * travels back in the returned struct's error field.
 */
#include "tests/meetmedia/test_certificates.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace kvn::test {

namespace {

bool run(const QString& folder, const QStringList& arguments, QString& error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    // The wait also returns false when the program could not be started, so a machine without
    // openssl ends up here too, with nothing on standard error to quote.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl %1: %2").arg(arguments.join(' '), QString::fromUtf8(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TlsIdentity load(const QString& folder, const QString& name)
{
    return {QSslCertificate(readAll(folder + "/" + name + ".crt")),
            QSslKey(readAll(folder + "/" + name + ".key"), QSsl::Rsa)};
}

// A key and a certificate for `subject` with `san`, signed by the CA (or by itself).
bool make(const QString& folder, const QString& name, const QString& san, bool selfSigned, QString& error)
{
    // The names go through a file because `x509 -req` does not carry extensions over from a
    // request by default; the self-signed branch passes them with -addext instead.
    QFile ext(folder + "/" + name + ".ext");
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write(("subjectAltName=" + san + "\n").toUtf8());
    ext.close();
    if (selfSigned)
        return run(folder,
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".crt",
                    "-days", "2", "-subj", "/CN=" + name, "-addext", "subjectAltName=" + san},
                   error);
    return run(folder,
               {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                "/CN=" + name},
               error) &&
           run(folder,
               {"x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                name + ".crt", "-days", "2", "-extfile", name + ".ext"},
               error);
}

TestCertificates makeAll()
{
    TestCertificates made;
    // Static, so the folder lasts until the process exits rather than being removed when this
    // function returns.
    static QTemporaryDir folder;
    const QString at = folder.path();
    if (!run(at,
             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
              "-subj", "/CN=Kavren test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign,cRLSign"},
             made.error) ||
        !make(at, "localhost", "DNS:localhost,IP:127.0.0.1", false, made.error) ||
        !make(at, "other", "DNS:other.test", false, made.error) ||
        !make(at, "untrusted", "DNS:localhost,IP:127.0.0.1", true, made.error))
        return made;
    made.localhost = load(at, "localhost");
    made.otherHost = load(at, "other");
    made.untrusted = load(at, "untrusted");
    // This is a copy, so the CA takes effect only once it is set back as the default.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromData(readAll(at + "/ca.crt")));
    QSslConfiguration::setDefaultConfiguration(configuration);
    return made;
}

}  // namespace

const TestCertificates& testCertificates()
{
    // A failed run is kept as well: later callers get the same error and openssl is not started
    // again.
    static const TestCertificates certificates = makeAll();
    return certificates;
}

}  // namespace kvn::test
