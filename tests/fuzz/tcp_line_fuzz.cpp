// The TCP control API's framing: bytes as they arrive, split into command
// lines at any chunk boundary; a line that is an HTTP request line ends the
// connection, any other's FUNCTION arguments are parsed as a query.
#include "model/function_call.h"
#include "remote/http_head.h"
#include "remote/query_params.h"
#include "remote/tcp_lines.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses where the bytes are cut into reads.
    const std::size_t chunk = 1 + data[0] % 16;
    QByteArray buffer;
    for (std::size_t at = 1; at < size; at += chunk) {
        buffer += QByteArray(reinterpret_cast<const char*>(data) + at, qsizetype(std::min(chunk, size - at)));
        qsizetype start = 0;
        while (const std::optional<QString> line = kvn::net::nextTcpLine(buffer, start)) {
            if (start > buffer.size())
                abort();
            if (kvn::net::httpLikeLine(line->toStdString()) || kvn::net::tlsRecordAt(buffer, start))
                return 0;
            kvn::FunctionCall call;
            kvn::net::parseQuery(line->toStdString(), call);
        }
        buffer = buffer.mid(start);
    }
    return 0;
}
