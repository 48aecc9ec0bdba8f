#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

namespace kvn {

// Receives the addresses the desktop services are asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace kvn
