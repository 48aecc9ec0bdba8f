#pragma once
// The media server's dialect: how an offer is rewritten before it is sent,
// what an answer is reduced to before it is applied, the ICE credentials of
// an offer, and the join's query.
#include "platform/rtc/description.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>

namespace kvn::mtslink {

// No candidates (the server does not trickle), no "a=group:LS", trickle as
// the only ICE option, address 0.0.0.0 and port 9, and the session's
// fingerprint after every "a=mid:".
std::string mungeOffer(const std::string& offer);

struct MediaAnswer {
    std::string peerId;  // the "s=" line's name; empty when there is none
    std::string sdp;     // TCP candidates and empty lines dropped, "\r\n" line ends
    std::string target;  // "address port" of the last candidate rewritten to the proxy
};
// `proxyPort` above 0 rewrites every candidate to 127.0.0.1 and that port.
MediaAnswer readAnswer(const std::string& body, int proxyPort);

// An answer as it is applied: reduced (readAnswer), then read as the WebRTC
// layer's description; `error` says why when it does not read. Any thread.
struct ParsedAnswer {
    MediaAnswer answer;
    std::optional<rtc::Description> description;
    std::string error;
};
ParsedAnswer parseAnswer(const std::string& body, int proxyPort);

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
