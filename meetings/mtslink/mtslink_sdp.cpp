/*
 * Edits SDP descriptions section by section and builds the random tokens and query strings that go
 * with them. An offer passes through mungeOffer by value, so the caller's copy is untouched. An
 * answer enters through readSdpAnswer, which checks the HTTP status and the first bytes, then goes
 * to parseAnswer, which rewrites its candidates. The functions share no mutable state.
 */
#include "meetings/mtslink/mtslink_sdp.h"

#include <QUrl>
#include <algorithm>
#include <cctype>
#include <openssl/rand.h>
#include <stdexcept>
#include <variant>
#include <vector>

namespace kvn::mtslink {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A name of letters, digits and "_" only (the peer's id).
bool wordName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        // std::isalnum is undefined for a negative char, hence the cast; the 0x80 test turns away
        // the bytes of non-ASCII UTF-8 in any locale.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && (std::isalnum(u) || c == '_');
    });
}

rtc::Description::Entry& entryAt(rtc::Description& description, int index)
{
    // The variant holds a pointer to one of several section types, and the visitor converts each
    // to the common base. The reference points into the description and must not outlive it.
    return *std::visit([](auto* entry) -> rtc::Description::Entry* { return entry; }, description.media(index));
}

constexpr char kProxyAddress[] = "127.0.0.1";

QString encoded(const std::string& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value)));
}

}  // namespace

rtc::Description mungeOffer(rtc::Description offer)
{
    const std::optional<rtc::CertificateFingerprint> fingerprint = offer.fingerprint();
    // The loop walks a copy of the list, since removeAttribute changes the list the offer itself
    // holds.
    for (const std::string& attribute : std::vector<std::string>(offer.attributes()))
        if (startsWith(attribute, "group:LS"))
            offer.removeAttribute(attribute);
    for (int i = 0; i < offer.mediaCount(); ++i) {
        rtc::Description::Entry& entry = entryAt(offer, i);
        entry.clearCandidates();
        entry.setEndOfCandidates(false);
        if (!entry.iceOptions().empty())
            entry.setIceOptions({"trickle"});
        // A section that has its own fingerprint keeps it; when the offer has none at session
        // level, nothing is added.
        if (fingerprint && entry.fingerprints().empty())
            entry.setFingerprint(*fingerprint);
    }
    return offer;
}

std::optional<ParsedAnswer> readSdpAnswer(int status, const QByteArray& body, int proxyPort)
{
    // The prefix must be at byte 0. A 2xx body that passes here but fails to parse still returns a
    // ParsedAnswer, with its error set, so callers must tell that from nullopt.
    if (status < 200 || status > 299 || !body.startsWith("v=0"))
        return std::nullopt;
    return parseAnswer(body.toStdString(), proxyPort);
}

ParsedAnswer parseAnswer(const std::string& body, int proxyPort)
{
    ParsedAnswer parsed;
    try {
        // When the constructor throws, emplace leaves the optional empty, so a failed parse gives
        // an error and no description.
        parsed.description.emplace(body, rtc::Description::Type::Answer);
    } catch (const std::exception& error) {
        parsed.error = error.what();
        return parsed;
    }
    rtc::Description& answer = *parsed.description;
    // The usual placeholder name "-" fails this test and leaves peerId empty.
    if (wordName(answer.sessionName()))
        parsed.peerId = answer.sessionName();
    for (int i = 0; i < answer.mediaCount(); ++i) {
        rtc::Description::Entry& entry = entryAt(answer, i);
        // The candidates are copied out before the section is cleared; the ones that are kept go
        // back in the same order.
        std::vector<rtc::Candidate> candidates = entry.candidates();
        entry.clearCandidates();
        for (rtc::Candidate& candidate : candidates) {
            if (candidate.transportType() != rtc::Candidate::TransportType::Udp)
                continue;  // the server's TCP candidates are not for us
            if (proxyPort > 0) {
                // Read before changeAddress, or it would record the proxy's own address. Each
                // later UDP candidate overwrites it, across sections too.
                parsed.target = candidate.address() + " " + std::to_string(candidate.port());
                candidate.changeAddress(kProxyAddress, std::uint16_t(proxyPort));
            }
            entry.addCandidate(std::move(candidate));
        }
    }
    return parsed;
}

std::string randomToken(size_t length)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr unsigned kLetters = 62;
    // 256 % 62 is 8, so the limit is 248, or 4 * 62: each character comes from exactly four byte
    // values, and bytes 248 to 255 are thrown away.
    constexpr unsigned kFair = 256 - 256 % kLetters;  // bytes at or above it would favour the first letters
    std::string out;
    // A round of 64 bytes yields about 62 characters on average, so longer tokens take more
    // rounds; length 0 returns an empty string without drawing.
    while (out.size() < length) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("no random bytes for the ICE credentials");
        for (unsigned char byte : bytes)
            if (byte < kFair && out.size() < length)
                out += kAlphabet[byte % kLetters];
    }
    return out;
}

QString mediaJoinQuery(const std::string& userId, const std::string& joinToken, const std::string& userName,
                       const std::string& publishToken)
{
    // The single arg() call with all values replaces the markers in one pass. Chained calls would
    // take a "%20" inside an already encoded value for a marker.
    return QStringLiteral("?userId=%1&joinToken=%2&disableRecording=false&userName=%3&publishToken=%4"
                          "&originMid=1&preferredPublishCodec=h264")
        .arg(encoded(userId), encoded(joinToken), encoded(userName), encoded(publishToken));
}

QString playerQuery(const std::string& userId, const std::string& userName)
{
    return QStringLiteral("?userId=%1&userName=%2&transport=any&twcc=false&disableRecording=false")
        .arg(encoded(userId), encoded(userName));
}

}  // namespace kvn::mtslink
