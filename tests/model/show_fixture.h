#pragma once
// The test data of the show's records: golden files and fixtures.
#include "model/json_fields.h"

#include <QFile>
#include <ostream>
#include <string>
#include <utility>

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

namespace kvn {

// GoogleTest prints a record that differs as its JSON form.
template <class T, class = decltype(to_json(std::declval<Json&>(), std::declval<const T&>()))>
std::ostream& operator<<(std::ostream& out, const T& record)
{
    Json j;
    to_json(j, record);
    return out << dumpJson(j);
}

}  // namespace kvn
