#include "remote/tcp_lines.h"

namespace kvn::net {

std::optional<QString> nextTcpLine(const QByteArray& data, qsizetype& start)
{
    const qsizetype end = data.indexOf('\n', start);
    if (end < 0)
        return std::nullopt;
    qsizetype length = end - start;
    if (length > 0 && data[end - 1] == '\r')
        --length;
    QString text = QString::fromUtf8(data.constData() + start, length).trimmed();
    start = end + 1;
    return text;
}

bool tlsRecordAt(const QByteArray& data, qsizetype start)
{
    return start < data.size() && static_cast<unsigned char>(data[start]) == 0x16;
}

}  // namespace kvn::net
