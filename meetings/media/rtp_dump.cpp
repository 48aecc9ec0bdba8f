/*
 * Writes one log line per packet while the dump is on, and returns early for packets it does not
 * show.
 */
#include "meetings/media/rtp_dump.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <cstdlib>

namespace kvn::telemost {

bool rtpDumpOn()
{
    // Only the variable's presence counts, so a value of 0 turns the dump on too. The static is
    // initialised once, even with several threads calling.
    static const bool on = std::getenv("KVN_TELEMOST_DUMP") != nullptr;
    return on;
}

void dumpRtp(const std::string& receiver, const RtpInfo& packet, int64_t count)
{
    // Payload bytes 0 to 3 are read below, so at least four must be there.
    if (!rtpDumpOn() || packet.payloadLength <= 3 || count >= 400)
        return;
    const uint8_t* p = packet.payload;
    // Pads to two digits, so 5 is shown as 05; the first payload byte is shown as eight bits
    // instead.
    auto hex = [](uint8_t byte) { return QString::number(byte, 16).rightJustified(2, QLatin1Char('0')); };
    qInfo().noquote() << QStringLiteral("RTP %1 pt=%2 seq=%3 ts=%4 m=%5 len=%6 d=%7 %8 %9 %10")
                             .arg(QString::fromStdString(receiver))
                             .arg(packet.payloadType)
                             .arg(packet.sequence)
                             .arg(packet.timestamp)
                             .arg(packet.marker ? 1 : 0)
                             .arg(packet.payloadLength)
                             .arg(QString::number(p[0], 2).rightJustified(8, QLatin1Char('0')))
                             .arg(hex(p[1]), hex(p[2]), hex(p[3]));
}

}  // namespace kvn::telemost
