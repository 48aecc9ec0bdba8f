// What a call guest's connection sends, from any bytes (the call server
// faces the internet): the request read as the server reads its buffer
// (head found and capped, head parsed, length checked, body cut), the
// plain-HTTP redirect and the static file it names. Nothing may crash;
// a request is whole only with exactly its Content-Length of body, a head
// past the cap is refused, the redirect's head is its status line and four
// headers whatever the Host and path, and a file served lies under the
// web root.
#include "meetings/call/http_message.h"

#include <cstdint>
#include <cstdlib>

namespace {

using kvn::call::RequestBytes;

void checkStep(const QByteArray& received, const RequestBytes& read)
{
    const qsizetype blank = received.indexOf("\r\n\r\n");
    switch (read.step) {
    case RequestBytes::Step::Incomplete:
        if (blank >= 0 || received.size() > kvn::call::kMaxHeadBytes || read.request)
            std::abort();
        return;
    case RequestBytes::Step::Refused:
        if (read.request || (read.status != 400 && read.status != 414 && read.status != 431))
            std::abort();
        return;
    case RequestBytes::Step::TooLarge:
    case RequestBytes::Step::HeadRead:
        if (!read.request || !read.request->body.isEmpty() || blank > kvn::call::kMaxHeadBytes)
            std::abort();
        return;
    case RequestBytes::Step::Complete:
        if (!read.request || read.request->body.size() != kvn::call::contentLength(*read.request) ||
            blank > kvn::call::kMaxHeadBytes || read.request->body != received.mid(blank + 4, read.request->body.size()))
            std::abort();
        return;
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const RequestBytes read = kvn::call::readRequest(received);
    checkStep(received, read);
    if (!read.request)
        return 0;
    const kvn::call::HttpRequest& request = *read.request;
    const QByteArray redirect = kvn::call::redirectBytes(request, 8089);
    const qsizetype end = redirect.indexOf("\r\n\r\n");
    if (end < 0)
        std::abort();
    const QByteArray lines = redirect.left(end);
    if (lines.count('\r') != 4 || lines.count('\n') != 4 || redirect.mid(end + 4).contains('\n'))
        std::abort();
    const QString root = QStringLiteral("/srv/call");
    const kvn::call::StaticFile file = kvn::call::staticFilePath(root, request.path);
    if (file.kind == kvn::call::StaticFile::Kind::File &&
        (!file.path.startsWith(root + QLatin1Char('/')) || file.path.contains(QLatin1String("/../")) ||
         file.path.endsWith(QLatin1String("/.."))))
        std::abort();
    return 0;
}
