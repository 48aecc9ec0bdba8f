// What any HTTPS server answers a meeting service's request (the Teams
// client's requests, the MTS Link client's calls, every service's capped
// answers): a status, a network error, a stated length and a body in
// pieces from the bytes, delivered to the request sendCappedHttps made
// over a network that answers at once, and read as JSON beside the GUI
// thread as Teams and MTS Link read them. The completion comes exactly
// once; an answer cut off, or none, keeps no status and no body; what is
// kept is within the cap; the JSON is the body's or none.
#include "fake_reply.h"
#include "fuzz_check.h"
#include "meetings/common/capped_https.h"
#include "model/beside_gui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace {

using kvn::fuzz::check;
using kvn::fuzz::FakeReply;

constexpr qint64 kCap = 2048;

class FakeNetwork : public QNetworkAccessManager {
public:
    FakeReply* last = nullptr;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override
    {
        last = new FakeReply(operation, request);
        return last;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    static const QNetworkReply::NetworkError kErrors[] = {
        QNetworkReply::NoError, QNetworkReply::NoError, QNetworkReply::HostNotFoundError,
        QNetworkReply::TimeoutError, QNetworkReply::ContentNotFoundError, QNetworkReply::RemoteHostClosedError,
        QNetworkReply::InternalServerError, QNetworkReply::SslHandshakeFailedError};
    const QNetworkReply::NetworkError error = kErrors[data[0] % 8];
    const bool readAsJson = data[0] & 0x08;
    const bool plain = (data[0] & 0x70) == 0x70;  // an address without HTTPS
    const int status = (data[1] << 8 | data[2]) % 600;
    const qint64 stated = data[3] < 0x80 ? -1 : qint64(data[3] & 0x7F) * 32;
    FakeNetwork network;
    QObject context;
    int completions = 0;
    kvn::meeting::HttpsAnswer got;
    QNetworkRequest request(QUrl(plain ? QStringLiteral("http://service.test/x") : QStringLiteral("https://service.test/x")));
    kvn::meeting::HttpsRead read;
    if (readAsJson)
        read = kvn::meeting::readJson;
    QNetworkReply* reply = kvn::meeting::sendCappedHttps(
        network, &context, request, "GET", QByteArray(), "Fuzz", read,
        [&](const kvn::meeting::HttpsAnswer& answer) {
            ++completions;
            got = answer;
        },
        kvn::meeting::Schemes::HttpsOnly, {.maxBytes = kCap});
    check((reply == nullptr) == plain);
    if (FakeReply* fake = network.last) {
        fake->head(status, stated);
        for (std::size_t at = 4; at < size && !fake->isFinished();) {
            const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 64);
            fake->deliver(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(piece)));
            at += piece;
        }
        fake->end(error);
    }
    QElapsedTimer clock;
    clock.start();
    while (completions == 0 && clock.elapsed() < 5000) {
        kvn::waitForReaders();
        QCoreApplication::processEvents();
    }
    check(completions == 1);
    if (plain || got.cut != kvn::AnswerCut::None) {
        check(got.transport && got.status == 0 && got.body.isEmpty() && !got.error.isEmpty());
    } else {
        check(got.body.size() <= kCap);
        check(got.nameNotFound == (error == QNetworkReply::HostNotFoundError));
        check(got.transport == (error != QNetworkReply::NoError && error < 200));
    }
    if (!readAsJson || got.body.isEmpty())
        check(got.json.isNull() || got.json.get().is_discarded());
    else
        check(got.json.get() == kvn::tryParseJson(std::string_view(got.body.constData(), std::size_t(got.body.size()))) ||
              got.json.get().is_discarded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
