#include "meetings/mtslink/mtslink_sdp.h"

#include <QUrl>
#include <algorithm>
#include <cctype>
#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

namespace kvn::mtslink {

namespace {

std::vector<std::string> split(const std::string& text, const std::string& by)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

std::string join(const std::vector<std::string>& parts, const std::string& by)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += by;
        out += parts[i];
    }
    return out;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool tcpCandidate(const std::string& line)
{
    if (!startsWith(line, "a=candidate:"))
        return false;
    std::string upper = line;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper.find(" TCP ") != std::string::npos;
}

// An "s=" line whose name is letters, digits and "_" only (the peer's id).
// A scan, not a regular expression: the library's matcher recursed once a
// character, and a server's long name overflowed the stack.
bool sessionName(const std::string& line)
{
    return line.size() > 2 && startsWith(line, "s=") && std::all_of(line.begin() + 2, line.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u < 0x80 && (std::isalnum(u) || c == '_');
           });
}

QString encoded(const std::string& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value)));
}

}  // namespace

std::string mungeOffer(const std::string& offer)
{
    std::vector<std::string> kept;
    for (std::string& line : split(offer, "\r\n")) {
        if (startsWith(line, "a=candidate:") || line == "a=end-of-candidates" || startsWith(line, "a=group:LS"))
            continue;
        if (startsWith(line, "a=ice-options:"))
            line = "a=ice-options:trickle";
        else if (startsWith(line, "c=IN "))
            line = "c=IN IP4 0.0.0.0";
        else if (startsWith(line, "m=")) {
            std::vector<std::string> parts = split(line, " ");
            if (parts.size() >= 2)
                parts[1] = "9";
            line = join(parts, " ");
        }
        kept.push_back(std::move(line));
    }
    std::string sdp = join(kept, "\r\n");
    std::string fingerprint;
    for (const std::string& line : kept)
        if (startsWith(line, "a=fingerprint:"))
            fingerprint = line;
    if (fingerprint.empty())
        return sdp;
    const std::string insert = "\r\n" + fingerprint;
    for (size_t at = sdp.find("\r\na=mid:"); at != std::string::npos; at = sdp.find("\r\na=mid:", at + 2)) {
        size_t end = sdp.find("\r\n", at + 2);
        if (end == std::string::npos)
            end = sdp.size();
        sdp.insert(end, insert);
    }
    return sdp;
}

MediaAnswer readAnswer(const std::string& body, int proxyPort)
{
    MediaAnswer answer;
    std::vector<std::string> kept;
    for (std::string& line : split(body, "\n")) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (answer.peerId.empty() && sessionName(line))
            answer.peerId = line.substr(2);
        if (line.empty() || tcpCandidate(line))
            continue;
        if (proxyPort > 0 && startsWith(line, "a=candidate:")) {
            std::vector<std::string> parts = split(line, " ");
            if (parts.size() >= 6) {
                answer.target = parts[4] + " " + parts[5];
                parts[4] = "127.0.0.1";
                parts[5] = std::to_string(proxyPort);
                line = join(parts, " ");
            }
        }
        kept.push_back(std::move(line));
    }
    answer.sdp = join(kept, "\r\n") + "\r\n";
    return answer;
}

ParsedAnswer parseAnswer(const std::string& body, int proxyPort)
{
    ParsedAnswer parsed;
    parsed.answer = readAnswer(body, proxyPort);
    try {
        parsed.description.emplace(parsed.answer.sdp, rtc::Description::Type::Answer);
    } catch (const std::exception& error) {
        parsed.error = error.what();
    }
    return parsed;
}

std::string randomToken(size_t length)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr unsigned kLetters = 62;
    constexpr unsigned kFair = 256 - 256 % kLetters;  // bytes at or above it would favour the first letters
    std::string out;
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
