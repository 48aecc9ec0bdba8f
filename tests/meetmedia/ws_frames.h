#pragma once
// Both ends of WebSocket framing for TLS stubs in tests: a client frame
// taken apart (unmasked), a server frame made, the standard 101 answer.
#include <QByteArray>
#include <QCryptographicHash>

namespace kvn::test::ws {

struct Frame {
    int opcode = -1;
    bool fin = false;
    bool masked = false;
    int lengthForm = 0;  // 7, 16 or 64 bits
    QByteArray payload;
};

// One client frame taken from the front of `bytes`; false when incomplete.
inline bool takeFrame(QByteArray& bytes, Frame& frame)
{
    if (bytes.size() < 2)
        return false;
    frame.fin = quint8(bytes[0]) & 0x80;
    frame.opcode = quint8(bytes[0]) & 0x0F;
    frame.masked = quint8(bytes[1]) & 0x80;
    qint64 length = quint8(bytes[1]) & 0x7F;
    int at = 2;
    frame.lengthForm = 7;
    if (length == 126) {
        length = (quint8(bytes[2]) << 8) | quint8(bytes[3]);
        at = 4;
        frame.lengthForm = 16;
    } else if (length == 127) {
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = length << 8 | quint8(bytes[2 + i]);
        at = 10;
        frame.lengthForm = 64;
    }
    const int maskAt = at;
    if (frame.masked)
        at += 4;
    if (bytes.size() < at + length)
        return false;
    frame.payload = bytes.mid(at, length);
    if (frame.masked)
        for (qsizetype i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = char(frame.payload[i] ^ bytes[maskAt + i % 4]);
    bytes.remove(0, at + length);
    return true;
}

// A server frame (never masked).
inline QByteArray serverFrame(int opcode, const QByteArray& payload, bool fin = true)
{
    QByteArray frame;
    frame += char((fin ? 0x80 : 0) | opcode);
    const qint64 size = payload.size();
    if (size < 126) {
        frame += char(size);
    } else if (size < 65536) {
        frame += char(126);
        frame += char(size >> 8);
        frame += char(size & 0xFF);
    } else {
        frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((quint64(size) >> shift) & 0xFF);
    }
    return frame + payload;
}

// The Sec-WebSocket-Accept value of a key: Base64 of the SHA-1 of key + GUID (RFC 6455).
inline QByteArray websocketAccept(const QByteArray& key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

inline QByteArray standardAnswer(const QByteArray& key)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           websocketAccept(key) + "\r\n\r\n";
}

}  // namespace kvn::test::ws
