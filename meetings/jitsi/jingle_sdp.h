#pragma once
// The focus's Jingle offer as records and as the SDP offer our WebRTC layer
// reads. Only part of the offer passes: the codecs in kDroppedCodecs (with
// their retransmission types) and the dependency-descriptor extension are
// dropped, and remote sources stay out of the SDP (the source map and the
// demultiplexer route incoming RTP by SSRC). The answer back to the focus
// is built from the same records, so both sides list the same payloads.
#include "meetings/jitsi/xml.h"

#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

namespace kvn::jitsi {

struct PayloadType {
    int id = 0;
    QString name;  // as written in the offer
    int clockrate = 0;
    int channels = 0;
    QString params;        // "name=value" items joined by ";"
    QStringList feedback;  // "type" or "type subtype"
    bool operator==(const PayloadType&) const = default;
};

struct HeaderExtension {
    int id = 0;
    QString uri;
    bool operator==(const HeaderExtension&) const = default;
};

struct Content {
    QString name;  // "audio", "video" or the bridge's "data"
    std::vector<PayloadType> payloads;
    std::vector<HeaderExtension> extensions;
    QString ufrag;
    QString pwd;
    QString fingerprintHash;
    QString fingerprint;
    QStringList candidates;  // "candidate:..." texts
};

// Lower-case codec names that never reach the connection.
inline constexpr std::array<const char*, 5> kDroppedCodecs = {"av1", "telephone-event", "red", "ulpfec",
                                                              "flexfec-03"};

// One Jingle content element; missing attributes read as empty or 0.
Content parseContent(const Xml& content);
// The SDP offer of the contents, lines ended by CR LF.
std::string buildSdp(const std::vector<Content>& contents);

}  // namespace kvn::jitsi
