#pragma once
// JSON for code that works in Qt's JSON types: read by the one JSON reader
// (model/json.h: its depth limit, strict syntax), then handed over as a
// QJsonDocument. Any thread.
#include <QByteArrayView>
#include <QJsonDocument>
#include <QString>

namespace kvn {

// The document of `text`; a null document when it is no JSON the reader
// takes (as QJsonDocument::fromJson answers for what it cannot parse).
QJsonDocument readQtJson(QByteArrayView text);

// The document of the file at `path`, read through the bounded reader
// (model/bounded_file.h: a plain file of at most `cap` bytes, never a pipe);
// a null document when it cannot be read or is no JSON.
QJsonDocument readQtJsonFile(const QString& path, qint64 cap);

}  // namespace kvn
