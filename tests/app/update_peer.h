#pragma once
// A stand-in update service for the updater's tests: an HTTP server on a
// free loopback port that answers /api/v1/update with a signed answer and
// serves packages, signing with a key of its own whose public half it
// writes for KVN_UPDATE_KEY.
#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kvn::test {

class UpdatePeer {
public:
    UpdatePeer();
    ~UpdatePeer();

    QString address() const;  // "http://127.0.0.1:<port>"
    // The PEM public key file that checks this peer's signatures.
    QString publicKeyPath() const { return keyPath_; }
    // The base64 signature of `bytes` by this peer.
    QByteArray sign(const QByteArray& bytes) const;

    // The next answers: `body` with `signature` (empty: none) and `status`.
    void answer(const QByteArray& body, const QByteArray& signature, int status = 200);
    // `body` signed by this peer, status 200.
    void answerSigned(const QByteArray& body) { answer(body, sign(body)); }
    // Every request to `path` is answered with `bytes`.
    void serve(const std::string& path, const QByteArray& bytes);
    // Requests to /api/v1/update wait this long before their answer.
    void delayAnswers(int ms);
    // The last request body to /api/v1/update.
    QByteArray lastRequest() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString keyPath_;
};

// The hex SHA-256 of `bytes`, lower case.
QByteArray sha256Hex(const QByteArray& bytes);

// Small file and wait helpers of the updater's tests.
QByteArray fileBytes(const QString& path);  // empty when unreadable
bool writeBytes(const QString& path, const QByteArray& bytes);  // creates the folder
// Runs the event loop until `done` or `ms` passed; false on the time-out.
bool waitFor(const std::function<bool()>& done, int ms);

}  // namespace kvn::test
