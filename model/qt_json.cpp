/*
 * Parses text with the shared JSON reader and rebuilds the result, value by value, in Qt's JSON
 * types. The file variant fetches the bytes through the bounded reader and then takes the same
 * path. A failure at either stage ends in a null document, so callers have one outcome to check.
 */
#include "model/qt_json.h"

#include "model/bounded_file.h"
#include "model/json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Recursive, as deep as the reader let the document be (512 levels at most).
QJsonValue qtValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        QJsonObject object;
        for (const auto& [key, member] : value.items())
            object.insert(QString::fromStdString(key), qtValue(member));
        return object;
    }
    case Json::value_t::array: {
        QJsonArray array;
        for (const Json& element : value)
            array.append(qtValue(element));
        return array;
    }
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return qint64(value.get<std::int64_t>());
    // The parser stores whole numbers from zero up as unsigned, so they arrive here and become
    // doubles, exact up to 2^53; negative ones take the qint64 case above.
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return value.get<double>();
    default:
        return QJsonValue::Null;
    }
}

}  // namespace

QJsonDocument readQtJson(QByteArrayView text)
{
    const Json parsed = tryParseJson(std::string_view(text.data(), std::size_t(text.size())));
    if (parsed.is_object())
        return QJsonDocument(qtValue(parsed).toObject());
    if (parsed.is_array())
        return QJsonDocument(qtValue(parsed).toArray());
    // A bare scalar such as 5 also ends here, since a QJsonDocument holds an object or an array at
    // its top.
    return {};
}

QJsonDocument readQtJsonFile(const QString& path, qint64 cap)
{
    const std::optional<QByteArray> bytes = tryReadBoundedFile(path, cap);
    return bytes ? readQtJson(*bytes) : QJsonDocument();
}

}  // namespace kvn
