#include "meetings/call/http_message.h"

#include "model/utf8_text.h"
#include "remote/http_head.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cctype>
#include <string_view>
#include <nlohmann/json.hpp>

namespace kvn::call {

static_assert(kMaxHeadBytes == qsizetype(net::kMaxHeadBytes), "the call port reads heads as the web port does");

namespace {

struct ContentType {
    const char* suffix;
    const char* type;
};
constexpr ContentType kContentTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"ico", "image/x-icon"},
    {"json", "application/json"},
    {"woff2", "font/woff2"},
    {"webmanifest", "application/manifest+json"},
};

struct Reason {
    int status;
    const char* text;
};
constexpr Reason kReasons[] = {
    {301, "Moved Permanently"},  {400, "Bad Request"},        {403, "Forbidden"},
    {404, "Not Found"},          {405, "Method Not Allowed"}, {413, "Payload Too Large"},
    {414, "URI Too Long"},       {429, "Too Many Requests"},  {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"}, {503, "Service Unavailable"},
};

// A Host value fit to write back into a Location header: no control
// characters, spaces or characters that end a header.
bool plainHost(const QByteArray& host)
{
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\')
            return false;
    }
    return true;
}

}  // namespace

namespace {

HttpRequest requestOf(const net::RequestHead& head)
{
    HttpRequest request;
    request.method = QByteArray::fromStdString(head.method).toUpper();
    const QByteArray target = QByteArray::fromStdString(head.path);
    const qsizetype question = target.indexOf('?');
    request.path = QByteArray::fromPercentEncoding(question < 0 ? target : target.left(question));
    if (question >= 0)
        request.query = target.mid(question + 1);
    for (const net::HeadField& field : head.fields)
        request.headers.insert(QByteArray::fromStdString(field.name).toLower(), QByteArray::fromStdString(field.value));
    // The server the request names: an absolute target's authority over its Host.
    if (!head.authority.empty())
        request.headers.insert("host", QByteArray::fromStdString(head.authority));
    return request;
}

std::string_view viewOf(const QByteArray& bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

}  // namespace

std::optional<HttpRequest> parseHead(const QByteArray& head)
{
    const QByteArray whole = head + "\r\n\r\n";
    const net::HeadRead read = net::readRequestHead(viewOf(whole), net::kMaxHeadBytes);
    if (read.step != net::HeadRead::Step::Read || read.size != std::size_t(whole.size()))
        return std::nullopt;
    return requestOf(read.head);
}

qint64 contentLength(const HttpRequest& request)
{
    bool ok = false;
    const qint64 length = request.headers.value("content-length", "0").toLongLong(&ok);
    return ok ? length : 0;
}

bool bodyTooLarge(qint64 length)
{
    return static_cast<quint64>(length) > static_cast<quint64>(kMaxBodyBytes);
}

RequestBytes readRequest(const QByteArray& received)
{
    using Step = RequestBytes::Step;
    RequestBytes out;
    // The program's one head reader with the web port's limits, strict
    // about framing (a refusal may come before the head has ended). The
    // call server reads no chunked bodies: only a stated length frames one.
    const net::HeadRead read = net::readRequestHead(viewOf(received), std::size_t(kMaxHeadBytes));
    if (read.step == net::HeadRead::Step::Incomplete)
        return out;
    if (read.step != net::HeadRead::Step::Read || read.head.body == net::RequestHead::Body::Chunked) {
        out.step = Step::Refused;
        out.status = read.step == net::HeadRead::Step::Read ? 400 : net::headRefusalStatus(read);
        return out;
    }
    out.request = requestOf(read.head);
    if (read.head.length > std::uint64_t(kMaxBodyBytes)) {
        out.step = Step::TooLarge;
        return out;
    }
    const qint64 length = qint64(read.head.length);
    const qsizetype bodyStart = qsizetype(read.size);
    if (received.size() - bodyStart < length) {
        out.step = Step::HeadRead;
        return out;
    }
    out.request->body = received.mid(bodyStart, static_cast<qsizetype>(length));
    out.step = Step::Complete;
    return out;
}

QByteArray contentTypeFor(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    for (const ContentType& entry : kContentTypes)
        if (suffix == QLatin1String(entry.suffix))
            return entry.type;
    return "application/octet-stream";
}

QByteArray reasonFor(int status)
{
    for (const Reason& entry : kReasons)
        if (entry.status == status)
            return entry.text;
    return "OK";
}

QByteArray answerBytes(int status, const QByteArray& contentType, const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

namespace {

// The raw query with its own escapes kept, every byte that a header line or
// the link's quotes could not hold written as %XX.
QByteArray headerSafeQuery(const QByteArray& query)
{
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@/?%";
    QByteArray out;
    for (const char c : query) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || kKept.find(c) != std::string_view::npos)
            out += c;
        else
            out += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

}  // namespace

QByteArray redirectBytes(const HttpRequest& request, quint16 port)
{
    QByteArray host = request.headers.value("host");
    if (host.isEmpty() || !plainHost(host))
        host = "localhost:" + QByteArray::number(port);
    QByteArray target = request.path.isEmpty() ? QByteArray("/call") : request.path;
    // The decoded path may hold what a header must not: write it encoded again.
    // Byte for byte: the path's UTF-8 stays the same bytes.
    target = target.toPercentEncoding("/:@!$&'()*+,;=-._~%");
    // The query goes along (a guest link's "?pw=" must survive http://), as
    // sent, with only what may not stand in a header or the link encoded.
    if (!request.query.isEmpty())
        target += '?' + headerSafeQuery(request.query);
    const QByteArray location = "https://" + host + target;
    const QByteArray body = "<a href=\"" + location + "\">" + location + "</a>";
    QByteArray out = "HTTP/1.1 301 Moved Permanently\r\nLocation: " + location + "\r\n";
    out += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n" + body;
    return out;
}

StaticFile staticFilePath(const QString& webRoot, const QByteArray& decodedPath)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString path = decoder.decode(decodedPath);
    if (decoder.hasError() || path.contains(QChar(0)))
        return {};
    if (path == QLatin1String("/") || path == QLatin1String("/call") || path == QLatin1String("/call/"))
        path = QStringLiteral("/index.html");
    else if (path.startsWith(QLatin1String("/call/")))
        path = path.mid(5);
    // The program's one icon is the web pages' (resources/web beside resources/call).
    if (path == QLatin1String("/favicon.ico"))
        return {StaticFile::Kind::File, QDir::cleanPath(webRoot + QStringLiteral("/../web/favicon.ico"))};
    const QString full = QDir::cleanPath(webRoot + path);
    if (!full.startsWith(webRoot + QLatin1Char('/')))
        return {StaticFile::Kind::Outside, {}};
    return {StaticFile::Kind::File, full};
}

QByteArray errorJson(const std::string& text)
{
    nlohmann::ordered_json body;
    body["error"] = validUtf8(text);
    body["ok"] = false;
    return QByteArray::fromStdString(body.dump());
}

}  // namespace kvn::call
