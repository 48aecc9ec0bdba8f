#include "outputs/stream_targets.h"
#include "model/streaming_presets.h"
#include "model/streaming_settings.h"
#include "model/text.h"
#include "sources/url_redaction.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cctype>

namespace kvn {

namespace {

constexpr const char* kMaskedValue = "****";

// The server address without trailing "/" (the service's when empty).
std::string baseAddress(const StreamingDestination& destination)
{
    std::string base = destination.url.empty() ? defaultServerUrl(destination.destination) : destination.url;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// "scheme://user:password@rest" without "user:password@".
std::string withoutUserInfo(const std::string& url)
{
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = url.find("//"); at != std::string::npos; at = url.find("//", at + 2)) {
        std::size_t end = at + 2;
        while (end < url.size() && url[end] != '/' && url[end] != '@')
            ++end;
        if (end < url.size() && url[end] == '@') {
            out += url.substr(done, at + 2 - done);
            done = end + 1;
            at = end - 1;
        }
    }
    return out + url.substr(done);
}

// The values of "passphrase" and "streamid" query items (any letter case) masked.
std::string withoutQuerySecrets(const std::string& url)
{
    const std::size_t query = url.find('?');
    if (query == std::string::npos)
        return url;
    std::string out = url.substr(0, query + 1);
    std::size_t start = query + 1;
    while (start <= url.size()) {
        std::size_t end = url.find('&', start);
        if (end == std::string::npos)
            end = url.size();
        const std::string item = url.substr(start, end - start);
        const std::size_t eq = item.find('=');
        const std::string key = lower(item.substr(0, eq));
        if (eq != std::string::npos && (key == "passphrase" || key == "streamid"))
            out += item.substr(0, eq + 1) + kMaskedValue;
        else
            out += item;
        if (end == url.size())
            break;
        out += '&';
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string percentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string streamUrl(const StreamingDestination& d)
{
    const std::string base = baseAddress(d);
    if (base.empty())
        return {};
    std::string url = d.key.empty() ? base : base + "/" + d.key;
    if (!d.username.empty()) {
        for (const std::string scheme : {"rtmp://", "rtmps://"}) {
            if (url.starts_with(scheme)) {
                url = scheme + percentEncode(d.username) + ":" + percentEncode(d.password) + "@"
                      + url.substr(scheme.size());
                break;
            }
        }
    }
    return url;
}

std::string displayUrl(const StreamingDestination& d, const std::string& url)
{
    if (!d.key.empty())
        return withoutQuerySecrets(withoutUserInfo(baseAddress(d))) + "/****";
    // A key typed into the address itself stands where an RTMP stream name does.
    return withoutQuerySecrets(withoutUserInfo(maskRtmpStreamName(url)));
}

StreamQuality streamQuality(const std::vector<StreamingDestination>& destinations, int i,
                            const StreamingQualitySettings& fallback)
{
    StreamQuality quality;
    if (i < 0 || i >= int(destinations.size()))
        return quality;
    const StreamingDestination& own = destinations[std::size_t(i)];
    const StreamingDestination& source = i >= 1 && own.useStream1Quality ? destinations.front() : own;
    quality.name = source.quality;
    if (const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, quality.name)) {
        quality.width = preset->width;
        quality.height = preset->height;
        quality.videoKbps = preset->videoKbps;
        quality.audioKbps = preset->audioKbps;
        quality.profile = lower(preset->profile);
        quality.codec = std::string(preset->codec);
    } else {
        quality.width = fallback.width;
        quality.height = fallback.height;
        quality.videoKbps = fallback.videoKbps;
        quality.audioKbps = fallback.audioKbps;
        quality.profile = lower(fallback.profile);
        quality.codec = fallback.format;
    }
    return quality;
}

SrtSettings srtSettingsFromUrl(const std::string& text)
{
    SrtSettings settings;
    const QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    if (!url.isValid())
        return settings;
    settings.host = url.host(QUrl::FullyDecoded).toStdString();
    settings.port = url.port(10000);
    const QUrlQuery query(url);
    const auto item = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    if (query.hasQueryItem(QStringLiteral("mode")))
        settings.mode = item("mode").toLower().toStdString();
    if (query.hasQueryItem(QStringLiteral("latency")))
        settings.latency = std::max(20, item("latency").toInt() / 1000);
    if (query.hasQueryItem(QStringLiteral("passphrase")))
        settings.passphrase = item("passphrase").toStdString();
    if (query.hasQueryItem(QStringLiteral("pbkeylen")))
        settings.pbkeylen = item("pbkeylen").toInt();
    if (query.hasQueryItem(QStringLiteral("streamid")))
        settings.streamid = item("streamid").toStdString();
    return settings;
}

}  // namespace kvn
