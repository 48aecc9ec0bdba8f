/*
 * Decodes the channel's text in layers: readPushFrame splits off the type and data, then
 * readPushedRequest or connectedAddress parses that data as JSON. For a request, pushedBody undoes
 * the optional base64 and gzip before a second parse, since the body is itself JSON text inside a
 * string. Bad input shows up as nullopt, an empty value or discarded JSON.
 */
#include "meetings/teams/push_frames.h"

#include "meetings/teams/push_body.h"
#include "model/json.h"

#include <QStringList>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

// Numbers not listed here, 4 among them, read as Other.
constexpr std::pair<int, PushFrame::Type> kFrameTypes[] = {
    {0, PushFrame::Type::Closed},  {1, PushFrame::Type::Connected}, {2, PushFrame::Type::Heartbeat},
    {3, PushFrame::Type::Request}, {5, PushFrame::Type::Event},     {6, PushFrame::Type::Ack},
};

Json parsed(const QByteArray& data) { return tryParseJson(std::string_view(data.constData(), std::size_t(data.size()))); }

QString header(const Json& headers, const char* name)
{
    QString found;
    if (!headers.is_object())
        return found;
    // Compares every key, as JSON keys are case-sensitive and header names are not. Should two
    // spellings of one name occur, the last string value in iteration order wins.
    for (const auto& [key, value] : headers.items())
        if (QString::fromStdString(key).compare(QLatin1String(name), Qt::CaseInsensitive) == 0 && value.is_string())
            found = QString::fromStdString(value.get<std::string>());
    return found;
}

std::string callbackPath(const Json& request)
{
    // value() throws on anything but an object, so the caller must check the request first.
    const Json url = request.value("url", Json());
    const QStringList segments =
        url.is_string() ? QString::fromStdString(url.get<std::string>()).split('/', Qt::SkipEmptyParts) : QStringList();
    const qsizetype at = segments.indexOf(QStringLiteral("callAgent"));
    if (at < 0 || segments.size() <= at + 3)
        return {};
    // Skips two segments after callAgent: "/a/callAgent/id/rnd/call/end" gives "call/end". With
    // nothing after those two the path is empty.
    return segments.mid(at + 3).join('/').toStdString();
}

}  // namespace

std::optional<PushFrame> readPushFrame(const QByteArray& frame)
{
    const qsizetype first = frame.indexOf(':');
    if (first < 0)
        return std::nullopt;
    PushFrame out;
    bool number = false;
    const int type = frame.left(first).toInt(&number);
    if (number) {
        out.type = PushFrame::Type::Other;
        for (const auto& [code, kind] : kFrameTypes)
            if (code == type)
                out.type = kind;
    }
    // The second < 0 guard matters: searching on from -1 + 1 would start at the beginning and find
    // the first colon again. Only three colons are consumed, so those inside the data survive:
    // "3:7:x:{"a":1}" is a Request with data {"a":1}.
    const qsizetype second = frame.indexOf(':', first + 1);
    const qsizetype third = second < 0 ? -1 : frame.indexOf(':', second + 1);
    if (third >= 0)
        out.data = frame.mid(third + 1);
    return out;
}

Json pushedBody(const Json& request)
{
    const Json body = request.is_object() ? request.value("body", Json()) : Json();
    if (!body.is_string())
        return Json();
    QByteArray raw = QByteArray::fromStdString(body.get<std::string>());
    // The header's name matches in any case, but its value must be exactly "gzip".
    if (header(request.value("headers", Json::object()), "X-Microsoft-Skype-Content-Encoding") == QLatin1String("gzip")) {
        const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        // A failed decode leaves raw empty, and empty text is no JSON, so the result below is
        // discarded rather than null.
        raw = decoded ? gunzip(*decoded) : QByteArray();
    }
    return parsed(raw);
}

std::optional<PushedRequest> readPushedRequest(const QByteArray& data)
{
    Json request = parsed(data);
    if (!request.is_object())
        return std::nullopt;
    PushedRequest out;
    // The body and path are read before the body is set to null and the request moved away; the
    // other order would lose them.
    out.body = pushedBody(request);
    out.path = callbackPath(request);
    request["body"] = nullptr;
    out.request = std::move(request);
    return out;
}

std::optional<QString> connectedAddress(const QByteArray& data)
{
    const Json event = parsed(data);
    // A missing name reads as null, which differs from the string, so such events are turned away
    // here too.
    if (!event.is_object() || event.value("name", Json()) != "trouter.connected")
        return std::nullopt;
    const Json args = event.value("args", Json::array());
    if (args.is_array() && !args.empty() && args[0].is_object() && args[0].value("surl", Json()).is_string())
        return QString::fromStdString(args[0]["surl"].get<std::string>());
    // An engaged optional with an empty string: the event did arrive, but without a usable
    // address.
    return QString();
}

}  // namespace kvn::teams
