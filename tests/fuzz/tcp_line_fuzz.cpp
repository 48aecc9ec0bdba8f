// The TCP control API's framing: bytes as they arrive, split into command
// lines (TcpLines) at any chunk boundary, give the lines that framing them
// all at once gives, and no line past the bound; a line that is an HTTP
// request line ends the connection, any other's FUNCTION arguments are
// parsed as a query.
#include "model/function_call.h"
#include "remote/http_head.h"
#include "remote/query_params.h"
#include "remote/tcp_lines.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    std::vector<QString> whole;
    for (qsizetype start = 0; const std::optional<QString> line = kvn::net::nextTcpLine(bytes, start);)
        whole.push_back(*line);
    // The first byte chooses where the bytes are cut into reads.
    const qsizetype chunk = 1 + data[0] % 16;
    kvn::net::TcpLines lines;
    std::size_t taken = 0;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        lines.append(bytes.mid(at, chunk));
        while (const std::optional<QString> line = lines.next()) {
            if (taken >= whole.size() || *line != whole[taken++] || lines.held() < 0)
                abort();
            if (kvn::net::httpLikeLine(line->toStdString()) || lines.atTlsRecord())
                return 0;
            kvn::FunctionCall call;
            kvn::net::parseQuery(line->toStdString(), call);
        }
        if (lines.tooLong())
            return 0;
    }
    if (taken != whole.size())
        abort();
    return 0;
}
