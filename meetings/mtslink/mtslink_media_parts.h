#pragma once
// What the main connection and the screen players share: the connection's
// configuration, the receive codecs, the developer's dump folder and the
// answer's proxy port.
#include "platform/rtc/description.h"

#include <QByteArray>
#include <memory>
#include <string>

namespace kvn::rtc {
class PeerConnection;
}

namespace kvn::mtslink {

inline constexpr char kH264Profile[] = "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f";

// The layer's defaults, no automatic negotiation, bound to `bindAddress` when it is set.
std::shared_ptr<rtc::PeerConnection> makeMediaConnection(const std::string& bindAddress);
// H.264 (108), VP9 (98), VP8 (96), each with its RTX.
void addReceiveVideoCodecs(rtc::Description::Media& media);
rtc::Description::Media::RtpMap rtxMap(int payloadType, int repairs);
// Writes `text` to `name` in the folder KVN_MTSLINK_DUMP names, beside the
// GUI thread, the file appearing whole; nothing without that folder.
void dumpFile(const char* name, const std::string& text);
void dumpFile(const char* name, const QByteArray& bytes);
// KVN_MTSLINK_PROXY (read once): answer candidates go to 127.0.0.1 at this port; 0 for none.
int proxyPort();

}  // namespace kvn::mtslink
