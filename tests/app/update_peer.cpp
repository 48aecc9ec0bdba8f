/*
 * Runs a small HTTP service on its own thread for the updater's tests. The test thread sets the
 * answer, the served files and the delay, the server's handlers read them, and one mutex in Impl
 * guards what both sides touch. The port and the key are set before the thread starts and stay
 * unchanged while it runs, so they are read without the lock. The free functions at the end help
 * tests with files, hashes and waiting.
 */
#include "update_peer.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <thread>

namespace kvn::test {

// Lives on the heap, so the handlers can keep a reference to it until the destructor has joined
// the thread.
struct UpdatePeer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    EVP_PKEY* key = nullptr;
    mutable std::mutex mutex;
    std::string body;
    std::string signature;
    int status = 200;
    int delayMs = 0;
    std::string lastRequest;
    std::map<std::string, std::string> files;
};

UpdatePeer::UpdatePeer() : impl_(std::make_unique<Impl>())
{
    impl_->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    // Numbers the folders, so two peers in one process do not write their keys to the same file.
    static int peers = 0;
    keyPath_ = freshFolder(QStringLiteral("update-key-%1").arg(++peers)) + QStringLiteral("/service.pem");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, impl_->key);
    char* data = nullptr;
    // The data pointer goes into the BIO's own buffer, so the file must be written before
    // BIO_free().
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(keyPath_);
    if (file.open(QIODevice::WriteOnly))
        file.write(data, size);
    BIO_free(bio);

    Impl& impl = *impl_;
    impl.server.Post("/api/v1/update", [&impl](const httplib::Request& request, httplib::Response& response) {
        int delay = 0;
        {
            // The lock is dropped before the sleep, so the test can still call answer() or
            // lastRequest() during a delay. Body and status are read afterwards, so an answer set
            // meanwhile is the one sent.
            std::lock_guard lock(impl.mutex);
            impl.lastRequest = request.body;
            delay = impl.delayMs;
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard lock(impl.mutex);
        response.status = impl.status;
        if (!impl.signature.empty())
            response.set_header("Kavren-Signature", impl.signature);
        response.set_content(impl.body, "application/json");
    });
    impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(impl.mutex);
        // The path comes without its query, so a request for /dl/a.zip?t=1 finds the file served
        // as /dl/a.zip.
        const auto file = impl.files.find(request.path);
        if (file == impl.files.end()) {
            response.status = 404;
            return;
        }
        response.set_content(file->second, "application/octet-stream");
    });
    // Binding here rather than on the thread makes the port known by the time the constructor
    // returns.
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    // A stop before the loop runs would be lost, and the join would wait forever.
    while (!impl.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UpdatePeer::~UpdatePeer()
{
    // The order matters: stop() ends the listen loop, the join waits for it, and then nothing uses
    // the key any more.
    impl_->server.stop();
    impl_->thread.join();
    EVP_PKEY_free(impl_->key);
}

QString UpdatePeer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(impl_->port);
}

QByteArray UpdatePeer::sign(const QByteArray& bytes) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    // Ed25519 takes no separate digest, hence the null, and signs the whole message in one call.
    // Its signature is 64 bytes long.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, impl_->key);
    EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(bytes.constData()),
                   std::size_t(bytes.size()));
    EVP_MD_CTX_free(context);
    return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(length)).toBase64();
}

void UpdatePeer::answer(const QByteArray& body, const QByteArray& signature, int status)
{
    std::lock_guard lock(impl_->mutex);
    impl_->body = body.toStdString();
    impl_->signature = signature.toStdString();
    impl_->status = status;
}

void UpdatePeer::serve(const std::string& path, const QByteArray& bytes)
{
    std::lock_guard lock(impl_->mutex);
    impl_->files[path] = bytes.toStdString();
}

void UpdatePeer::delayAnswers(int ms)
{
    std::lock_guard lock(impl_->mutex);
    impl_->delayMs = ms;
}

QByteArray UpdatePeer::lastRequest() const
{
    std::lock_guard lock(impl_->mutex);
    return QByteArray::fromStdString(impl_->lastRequest);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // time-out of 0. Events are processed between tests because sockets, processes and timers of
    // this thread make progress there.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace kvn::test
