// A call guest's request head, from any bytes (the call server faces the
// internet): the head read, its length checked, the plain-HTTP redirect
// and the static file it names. Nothing may crash; the redirect's head is
// its status line and four headers whatever the Host and path, and a file
// served lies under the web root.
#include "meetings/call/http_message.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto request = kvn::call::parseHead(head);
    if (!request)
        return 0;
    (void)kvn::call::bodyTooLarge(kvn::call::contentLength(*request));
    const QByteArray redirect = kvn::call::redirectBytes(*request, 8089);
    const qsizetype end = redirect.indexOf("\r\n\r\n");
    if (end < 0)
        std::abort();
    const QByteArray lines = redirect.left(end);
    if (lines.count('\r') != 4 || lines.count('\n') != 4 || redirect.mid(end + 4).contains('\n'))
        std::abort();
    const QString root = QStringLiteral("/srv/call");
    const kvn::call::StaticFile file = kvn::call::staticFilePath(root, request->path);
    if (file.kind == kvn::call::StaticFile::Kind::File &&
        (!file.path.startsWith(root + QLatin1Char('/')) || file.path.contains(QLatin1String("/../")) ||
         file.path.endsWith(QLatin1String("/.."))))
        std::abort();
    return 0;
}
