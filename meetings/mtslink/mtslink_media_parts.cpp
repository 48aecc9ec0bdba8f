/*
 * Builds the parts a media connection is assembled from: the connection itself, the receive codecs
 * with their repair formats, a debug dump writer and a port setting. The functions keep no state
 * between calls except the port, which is fixed at its first use. A caller makes the connection,
 * adds the codecs to its media section and then creates the offer itself.
 */
#include "meetings/mtslink/mtslink_media_parts.h"

#include "platform/rtc/peer_connection.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QThreadPool>
#include <QtGlobal>

namespace kvn::mtslink {

std::shared_ptr<rtc::PeerConnection> makeMediaConnection(const std::string& bindAddress)
{
    rtc::Configuration config;
    // Adding a track must not start an offer on its own: openPlayer calls setLocalDescription once
    // the track and its receiver are in place.
    config.disableAutoNegotiation = true;
    if (!bindAddress.empty())
        config.bindAddress = bindAddress;
    return std::make_shared<rtc::PeerConnection>(config);
}

rtc::Description::Media::RtpMap rtxMap(int payloadType, int repairs)
{
    rtc::Description::Media::RtpMap map;
    map.payloadType = payloadType;
    map.format = "rtx";
    map.clockRate = 90000;
    // Ties the repair format to the codec it repairs: rtxMap(109, 108) yields "apt=108".
    map.fmtps.push_back("apt=" + std::to_string(repairs));
    return map;
}

void addReceiveVideoCodecs(rtc::Description::Media& media)
{
    media.addH264Codec(108, kH264Profile);
    media.addRtpMap(rtxMap(109, 108));
    media.addVideoCodec(98, "VP9");
    media.addRtpMap(rtxMap(99, 98));
    media.addVP8Codec(96);
    media.addRtpMap(rtxMap(97, 96));
}

void dumpFile(const char* name, const std::string& text)
{
    if (qEnvironmentVariableIsSet("KVN_MTSLINK_DUMP"))
        dumpFile(name, QByteArray::fromStdString(text));
}

void dumpFile(const char* name, const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("KVN_MTSLINK_DUMP");
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    // Renamed into place once whole: a proxy that reads "target" as soon as
    // it appears never reads half of it.
    QThreadPool::globalInstance()->start([path, bytes] {
        QSaveFile file(path);
        // After a failed open or a short write there is no commit, so an earlier file of that name
        // stays as it was.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            file.commit();
    });
}

int proxyPort()
{
    static const int port = [] {
        const int value = qEnvironmentVariableIntValue("KVN_MTSLINK_PROXY");
        return value >= 1 && value <= 65535 ? value : 0;
    }();
    return port;
}

}  // namespace kvn::mtslink
