// Answers of a Panasonic camera (any server at the camera's address): the
// bytes as its answer's stated length and body, delivered in pieces to a
// bounded reply as a camera command receives them; the answer ends within
// its cap, whatever the server sends.
#include "app/bounded_reply.h"
#include "fake_reply.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdint>
#include <cstdlib>


extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    auto* reply = new kvn::fuzz::FakeReply;
    bool done = false;
    qint64 kept = 0;
    kvn::boundReply(reply, {.maxBytes = 1024, .deadlineMs = 60000, .keepBody = data[0] % 2 == 0},
                    [&](const kvn::BoundedAnswer& answer) {
                        done = true;
                        kept = answer.body.size();
                    });
    if (data[1] % 2)
        reply->head(0, qint64(data[2]) * 16);
    // Pieces of 1 to 64 bytes, their sizes taken from the bytes themselves.
    for (std::size_t at = 3; at < size && !done;) {
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 64);
        reply->deliver(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(piece)));
        at += piece;
    }
    if (!done)
        reply->end();
    if (!done || kept > 1024)
        std::abort();  // the answer always ends, never with more than its cap
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
