#pragma once
// Who a "Connect to Call" input sends its password and offer to. The
// callee's call server shows a certificate it made for itself, so it is
// known by that certificate's SHA-256: the one its link names ("fp"), else
// the one first seen for that host and port, kept in the user's settings
// ("callPins" in ext). A certificate that is neither is refused before
// anything is posted. GUI thread.
#include <QString>
#include <functional>
#include <string>

class QObject;
class QSslCertificate;

namespace kvn::call {

// The SHA-256 of the certificate's DER bytes, 64 lower-case hexadecimal digits.
std::string certificateFingerprint(const QSslCertificate& certificate);

// The fingerprint kept for "host:port" (DirectTarget::hostPort); empty when none.
std::string pinnedFingerprint(const std::string& hostPort);
void pinFingerprint(const std::string& hostPort, const std::string& fingerprint);

enum class CalleeVerdict {
    Known,        // the one the link names, or the one kept
    FirstSeen,    // no link fingerprint and none kept: kept from now on
    NotLinked,    // the link names another
    Changed,      // another than the one kept, and the link names none
};
// `linked` from the address, `pinned` as kept, `seen` as shown now.
CalleeVerdict judgeCallee(const std::string& linked, const std::string& pinned, const std::string& seen);

// The refusal for a certificate that is not the callee's.
std::string calleeRefusal(CalleeVerdict verdict, const std::string& hostPort, const std::string& seen);

// Learns the certificate the TLS server at host:port shows: one handshake,
// nothing sent, closed at once. `done` gets a null certificate and the
// reason when there is none; it is not called once `context` is gone.
using CertificateSeen = std::function<void(const QSslCertificate& certificate, const QString& error)>;
void probeCertificate(QObject* context, const QString& host, quint16 port, int timeoutMs, CertificateSeen done);

}  // namespace kvn::call
