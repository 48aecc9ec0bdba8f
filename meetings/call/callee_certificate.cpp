/*
 * Fetches the certificate a host shows, reduces it to a fingerprint and decides whether it belongs
 * to the callee. A caller probes first, then takes the fingerprint, then judges it against the
 * link's and the kept one, and pins it last. Judging is plain string comparison, so each side must
 * be lower-case hexadecimal without colons. The pins form one JSON object in the settings, keyed
 * by host and port.
 */
#include "meetings/call/callee_certificate.h"

#include "model/json.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <memory>
#include <utility>

namespace kvn::call {

namespace {

constexpr char kPinsKey[] = "callPins";

}  // namespace

std::string certificateFingerprint(const QSslCertificate& certificate)
{
    return certificate.digest(QCryptographicHash::Sha256).toHex().toStdString();
}

std::string pinnedFingerprint(const std::string& hostPort)
{
    const Json pins = settingsExt(Store::instance(), kPinsKey);
    if (!pins.is_object())
        return {};
    const auto found = pins.find(hostPort);
    return found != pins.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void pinFingerprint(const std::string& hostPort, const std::string& fingerprint)
{
    // The whole object is read, changed and written back, so the pins of other hosts survive.
    Json pins = settingsExt(Store::instance(), kPinsKey);
    if (!pins.is_object())
        pins = Json::object();
    pins[hostPort] = fingerprint;
    setSettingsExt(Store::instance(), kPinsKey, pins);
}

CalleeVerdict judgeCallee(const std::string& linked, const std::string& pinned, const std::string& seen)
{
    // A link's fingerprint decides alone. With "aa" linked, "bb" pinned and "aa" seen the result
    // is Known, which is how a callee with a new certificate is accepted again.
    if (!linked.empty())
        return seen == linked ? CalleeVerdict::Known : CalleeVerdict::NotLinked;
    if (pinned.empty())
        return CalleeVerdict::FirstSeen;
    return seen == pinned ? CalleeVerdict::Known : CalleeVerdict::Changed;
}

std::string calleeRefusal(CalleeVerdict verdict, const std::string& hostPort, const std::string& seen)
{
    if (verdict == CalleeVerdict::NotLinked)
        return "The Kavren at " + hostPort + " is not the one its link names (its certificate is SHA-256 " + seen +
               "): nothing was sent";
    // Every verdict other than NotLinked ends here, so call this for refusals only.
    return "The Kavren at " + hostPort + " shows another certificate than before (now SHA-256 " + seen +
           "): nothing was sent. If it made a new one, add fp=<SHA-256> from its link to the address";
}

void probeCertificate(QObject* context, const QString& host, quint16 port, int timeoutMs, CertificateSeen done)
{
    auto* socket = new QSslSocket(context);
    // Learn, do not judge: the judgement is the fingerprint's.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslConfiguration tls = socket->sslConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    socket->setSslConfiguration(tls);
    // `end` is copied into three handlers. They must share one flag, as a plain bool would be
    // separate in each copy and `done` could run more than once.
    auto ended = std::make_shared<bool>(false);
    const auto end = [socket, ended, done = std::move(done)](const QSslCertificate& certificate, const QString& error) {
        if (std::exchange(*ended, true))
            return;
        socket->abort();
        // This can run inside one of the socket's own signals, so the socket must not be deleted
        // on the spot.
        socket->deleteLater();
        if (done)
            done(certificate, error);
    };
    QObject::connect(socket, &QSslSocket::encrypted, socket, [socket, end] {
        end(socket->peerCertificate(), socket->peerCertificate().isNull() ? QStringLiteral("no certificate") : QString());
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [socket, end](QAbstractSocket::SocketError) { end(QSslCertificate(), socket->errorString()); });
    // The socket is the timer's context: once it is deleted, the timeout no longer fires.
    QTimer::singleShot(timeoutMs, socket, [end] { end(QSslCertificate(), QStringLiteral("no answer in time")); });
    socket->connectToHostEncrypted(host, port);
}

}  // namespace kvn::call
