// The test hooks "selfCall" and "selfCallAnswer": a client inside the
// program that calls one of its own ports (on loopback, or at the "host"
// given: another of this machine's addresses), as a Browser input's engine
// would. "selfCall" opens the connection and sends the bytes (a
// whole HTTP request, or TCP API lines); the answer arrives on the GUI
// thread as the program serves it, and "selfCallAnswer" gives what came so
// far as {"done": <the server closed>, "received": "<bytes>"}. One call at a
// time; a new one forgets the last.
//   kvn.hook("selfCall", '{"port": 8088, "send": "GET /api HTTP/1.1\r\n..."}')
//   kvn.hook("selfCall", '{"host": "10.77.0.1", "port": 8088, "send": "..."}')
//   JSON.parse(kvn.hook("selfCallAnswer", ""))
#include "app/test_hooks.h"
#include "model/json.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <nlohmann/json.hpp>
#include <string>

namespace kvn {

namespace {

struct SelfCall {
    QPointer<QTcpSocket> socket;  // the application's child
    QByteArray received;
    bool done = false;
};

SelfCall& current()
{
    static SelfCall call;
    return call;
}

std::string startSelfCall(const std::string& argument)
{
    const Json asked = Json::parse(argument);
    SelfCall& call = current();
    if (call.socket)
        call.socket->deleteLater();
    auto* socket = new QTcpSocket(QCoreApplication::instance());
    call = SelfCall{socket, {}, false};
    const QByteArray bytes = QByteArray::fromStdString(asked.at("send").get<std::string>());
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, bytes] { socket->write(bytes); });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { current().received += socket->readAll(); });
    const auto ended = [socket] {
        current().received += socket->readAll();
        current().done = true;
    };
    QObject::connect(socket, &QTcpSocket::disconnected, socket, ended);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, ended);
    const QHostAddress host(QString::fromStdString(asked.value("host", std::string("127.0.0.1"))));
    socket->connectToHost(host, quint16(asked.at("port").get<int>()));
    return {};
}

std::string selfCallAnswer(const std::string&)
{
    const SelfCall& call = current();
    return dumpJson(Json{{"done", call.done}, {"received", call.received.toStdString()}});
}

const bool selfCallRegistered = registerTestHook("selfCall", startSelfCall) &&
                                 registerTestHook("selfCallAnswer", selfCallAnswer);

}  // namespace

}  // namespace kvn
