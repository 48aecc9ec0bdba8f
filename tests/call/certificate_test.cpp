// The call server's certificate: what it names, when it is reused and what
// its files look like.
#include "meetings/call/certificate.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvn::call {
namespace {

constexpr std::time_t kDay = 86400;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CallCertificate, NamesAndKeyForm)
{
    QByteArray cert, key;
    QString error;
    ASSERT_TRUE(makeCertificate({"192.168.1.20", "fe80::1", "127.0.0.1", "10.0.0.7", "not an address"}, &cert, &key,
                                &error))
        << error.toStdString();
    const QSslCertificate parsed(cert, QSsl::Pem);
    EXPECT_EQ(parsed.subjectInfo(QSslCertificate::CommonName), QStringList{"Kavren Call"});
    EXPECT_EQ(parsed.subjectInfo(QSslCertificate::Organization), QStringList{"Kavren"});
    EXPECT_EQ(parsed.issuerDisplayName(), parsed.subjectDisplayName());
    const auto names = parsed.subjectAlternativeNames();
    EXPECT_EQ(names.values(QSsl::DnsEntry), QStringList{"localhost"});
    // Only IPv4 addresses, 127.0.0.1 once.
    QStringList ips = names.values(QSsl::IpAddressEntry);
    ips.sort();
    EXPECT_EQ(ips, (QStringList{"10.0.0.7", "127.0.0.1", "192.168.1.20"}));
    EXPECT_TRUE(key.startsWith("-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_FALSE(QSslKey(key, QSsl::Rsa, QSsl::Pem).isNull());
    const qint64 days = parsed.effectiveDate().daysTo(parsed.expiryDate());
    EXPECT_EQ(days, 826);  // a day back, 825 ahead
}

TEST(CallCertificate, ReusedOnlyWhileUsable)
{
    QByteArray cert, key, otherCert, otherKey;
    QString error;
    ASSERT_TRUE(makeCertificate({"10.0.0.7"}, &cert, &key, &error));
    ASSERT_TRUE(makeCertificate({"10.0.0.7"}, &otherCert, &otherKey, &error));
    const std::time_t now = std::time(nullptr);
    const std::time_t expiry = now + 71280000;
    EXPECT_TRUE(certificateUsable(cert, key, {"10.0.0.7"}, now));
    EXPECT_TRUE(certificateUsable(cert, key, {}, expiry - 31 * kDay));
    EXPECT_FALSE(certificateUsable(cert, key, {}, expiry - 29 * kDay));
    EXPECT_FALSE(certificateUsable(cert, key, {"10.0.0.7", "10.0.0.8"}, now));  // a new address
    EXPECT_FALSE(certificateUsable(cert, otherKey, {}, now));                  // another pair's key
    EXPECT_FALSE(certificateUsable("garbage", key, {}, now));
    EXPECT_FALSE(certificateUsable(cert, "garbage", {}, now));
    // A spelling OpenSSL reads and the server's TLS does not.
    QByteArray x509 = cert;
    x509.replace("BEGIN CERTIFICATE", "BEGIN X509 CERTIFICATE").replace("END CERTIFICATE", "END X509 CERTIFICATE");
    EXPECT_FALSE(certificateUsable(x509, key, {}, now));
}

TEST(CallCertificate, FilesKeptMadeAgainAndOwnerOnly)
{
    QTemporaryDir folder;
    const QString certPath = folder.path() + "/call-cert.pem";
    const QString keyPath = folder.path() + "/call-key.pem";
    QByteArray cert, key;
    QString error;
    ASSERT_TRUE(loadOrCreateCertificate(folder.path(), {"10.0.0.7"}, &cert, &key, &error));
    EXPECT_EQ(readAll(certPath), cert);
    EXPECT_EQ(readAll(keyPath), key);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    QByteArray again, againKey;
    ASSERT_TRUE(loadOrCreateCertificate(folder.path(), {"10.0.0.7"}, &again, &againKey, &error));
    EXPECT_EQ(again, cert);
    EXPECT_EQ(againKey, key);

    // A certificate file of garbage, and a new address, each make a new pair.
    QFile garbage(certPath);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a certificate");
    garbage.close();
    ASSERT_TRUE(loadOrCreateCertificate(folder.path(), {"10.0.0.7"}, &again, &againKey, &error));
    EXPECT_NE(again, cert);
    EXPECT_EQ(readAll(certPath), again);
    ASSERT_TRUE(loadOrCreateCertificate(folder.path(), {"10.0.0.7", "10.0.0.9"}, &cert, &key, &error));
    EXPECT_NE(cert, again);
    EXPECT_TRUE(certificateUsable(readAll(certPath), readAll(keyPath), {"10.0.0.9"}));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);  // no temporary files left
}

TEST(CallCertificate, UnwritableFolderServesTheRun)
{
    // Not even root writes into /proc: the pair is made and handed out.
    QByteArray cert, key;
    QString error;
    ASSERT_TRUE(loadOrCreateCertificate("/proc/self", {}, &cert, &key, &error));
    EXPECT_TRUE(certificateUsable(cert, key, {}));
    EXPECT_FALSE(QFile::exists("/proc/self/call-key.pem"));
}

}  // namespace
}  // namespace kvn::call
