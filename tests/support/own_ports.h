#pragma once
// The servers of a program a test starts (web, TCP API, guest calls), each
// on a free port of its own: the program listens for calls whatever its
// settings, and programs of tests side by side would meet on the defaults.
#include "model/control_settings.h"
#include "support/free_port.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <set>

namespace kvn::test {

inline void ownPorts(WebSettings& web)
{
    std::set<int> taken;
    for (int* port : {&web.port, &web.tcpPort, &web.callPort}) {
        do
            *port = freePort();
        while (!taken.insert(*port).second);
    }
}

// <data>/settings.json: the document `settings` (a JSON object) with its web
// settings on ports of their own.
inline bool writeOwnPortsSettings(const QString& data, const QByteArray& settings = "{}")
{
    WebSettings ports;
    ownPorts(ports);
    QJsonObject document = QJsonDocument::fromJson(settings).object();
    QJsonObject web = document.value(QStringLiteral("web")).toObject();
    web.insert(QStringLiteral("port"), ports.port);
    web.insert(QStringLiteral("tcpPort"), ports.tcpPort);
    web.insert(QStringLiteral("callPort"), ports.callPort);
    document.insert(QStringLiteral("web"), web);
    QFile file(data + QStringLiteral("/settings.json"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument(document).toJson()) > 0;
}

}  // namespace kvn::test
