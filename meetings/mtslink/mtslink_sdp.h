#pragma once
// The media server's dialect, as transforms of the WebRTC layer's
// descriptions: how an offer is rewritten before it is sent, what an
// answer is reduced to before it is applied; the ICE credentials of an
// offer, and the join's query.
#include "platform/rtc/description.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>

namespace kvn::mtslink {

// The offer as the media server takes it, a transform of the local
// description: no candidates (the server does not trickle), no
// "a=group:LS", trickle as the only ICE option of a section that names
// any, and the description's fingerprint in every section (the written
// form has address 0.0.0.0 and port 9).
rtc::Description mungeOffer(rtc::Description offer);

// An answer as it is applied: read as the WebRTC layer's description,
// TCP candidates dropped and, with `proxyPort` above 0, every candidate
// pointed at 127.0.0.1 and that port. `error` says why when it does not
// read. Any thread.
struct ParsedAnswer {
    std::string peerId;  // the "s=" line's name when it is letters, digits and "_"; empty otherwise
    std::string target;  // "address port" of the last candidate pointed at the proxy
    std::optional<rtc::Description> description;
    std::string error;
};
ParsedAnswer parseAnswer(const std::string& body, int proxyPort);
// What an offer's call reads of the media server's answer: a 2xx answer in
// SDP ("v=0…") parsed as above; none for any other.
std::optional<ParsedAnswer> readSdpAnswer(int status, const QByteArray& body, int proxyPort);

// `length` characters of [a-zA-Z0-9] from the system's cryptographic
// source; std::runtime_error when it fails.
std::string randomToken(size_t length);

// "?userId=…&joinToken=…&disableRecording=false&userName=…&publishToken=…&originMid=1&preferredPublishCodec=h264",
// every value percent-encoded.
QString mediaJoinQuery(const std::string& userId, const std::string& joinToken, const std::string& userName,
                       const std::string& publishToken);

// A screen player's query: "?userId=…&userName=…&transport=any&twcc=false&disableRecording=false".
QString playerQuery(const std::string& userId, const std::string& userName);

}  // namespace kvn::mtslink
