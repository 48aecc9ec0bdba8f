#pragma once
// JSON for code that works in Qt's JSON types: read by the one JSON reader
// (model/json.h: its depth limit, strict syntax), then handed over as a
// QJsonDocument. Any thread.
#include <QByteArrayView>
#include <QJsonDocument>

namespace kvn {

// The document of `text`; a null document when it is no JSON the reader
// takes (as QJsonDocument::fromJson answers for what it cannot parse).
QJsonDocument readQtJson(QByteArrayView text);

}  // namespace kvn
