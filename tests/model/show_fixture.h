#pragma once
// The test data of the show's records: golden files and fixtures.
#include "model/json.h"

#include <QFile>
#include <string>

namespace kvn::test {

inline std::string readData(const std::string& name)
{
    QFile file(QString::fromStdString(KVN_TEST_DATA "/" + name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// A record read from a document into a fresh record.
template <class T> T readRecord(const Json& j)
{
    T r{};
    from_json(j, r);
    return r;
}

template <class T> Json writeRecord(const T& r)
{
    Json j;
    to_json(j, r);
    return j;
}

}  // namespace kvn::test
