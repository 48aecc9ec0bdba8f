#pragma once
// The line framing of the TCP control API: commands end with "\n" or
// "\r\n" and are read as UTF-8 (ill-formed bytes replaced). Any thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kvn::net {

// The longest line a client may send, its line end left out.
inline constexpr qsizetype kMaxTcpLine = 1048576;

// The next complete line of `data` from `start`, its line end removed and
// trimmed, with `start` moved past it; none when the rest holds no complete
// line (it stays for the next read). The line end is looked for from
// `searchFrom` on when that lies past `start`: bytes already known to hold
// none are not looked at again.
std::optional<QString> nextTcpLine(const QByteArray& data, qsizetype& start, qsizetype searchFrom = 0);

// Whether what `data` holds from `start` on begins a TLS record (a client's
// ClientHello starts with the handshake type 0x16, a control byte no
// command starts with): a TLS client, answered by no line, whatever its
// record holds after that byte.
bool tlsRecordAt(const QByteArray& data, qsizetype start);

// What one client sent and no line has taken yet: a read's bytes are
// appended and each byte is looked at once, so a line sent a byte at a time
// costs no copy or scan of what came before. A line longer than
// kMaxTcpLine, ended or not, is never taken: tooLong() says so.
class TcpLines {
public:
    void append(const QByteArray& bytes);
    // The next complete line (nextTcpLine); none when the held bytes end
    // none, or the next one is too long.
    std::optional<QString> next();
    bool tooLong() const { return tooLong_; }
    // Whether the next line begins a TLS record.
    bool atTlsRecord() const { return tlsRecordAt(bytes_, start_); }
    // The bytes held: lines not taken yet and the unfinished rest.
    qsizetype held() const { return bytes_.size() - start_; }
    // The memory they take.
    qsizetype capacity() const { return bytes_.capacity(); }

private:
    QByteArray bytes_;
    qsizetype start_ = 0;    // the first byte no line has taken
    qsizetype scanned_ = 0;  // bytes before this hold no line end past start_
    bool tooLong_ = false;
};

}  // namespace kvn::net
