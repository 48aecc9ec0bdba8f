/*
 * Translates stored destinations into what a stream start uses, and addresses back into SRT
 * settings. Publishing and display forms begin from the same base address, but the display form
 * puts a mask where the key would be. Quality is resolved separately, from a named preset or the
 * caller's fallback. The functions share no changing state and report unusable input through empty
 * or default results.
 */
#include "outputs/stream_targets.h"
#include "model/address_secrets.h"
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

constexpr std::string_view kMaskedValue = "****";

// The server address without trailing "/" (the service's when empty).
std::string baseAddress(const StreamingDestination& destination)
{
    std::string base = destination.url.empty() ? defaultServerUrl(destination.destination) : destination.url;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// What the outputs show: the key's mask, user information taken out.
constexpr AddressMask kShown{.text = kMaskedValue, .dropUserInfo = true};

}  // namespace

std::string percentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that bytes above 127 give valid table indexes; a space, 0x20, becomes
    // "%20".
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
    // Encoding keeps an "@", ":" or "/" in the name or password from being read as part of the
    // address. Other schemes are left without credentials.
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

std::optional<std::string> streamFile(const std::string& target)
{
    if (target.empty())
        return std::nullopt;
    const std::string scheme = lower(target.substr(0, target.find(':')));
    if (scheme == "file")
        return target.substr(5);
    if (target.find("://") != std::string::npos)
        return std::nullopt;
    return target;
}

std::string displayUrl(const StreamingDestination& d, const std::string& url)
{
    // Rebuilt from the base address instead of searching the url for the key, so the key cannot
    // slip through in some altered form.
    if (!d.key.empty())
        return maskAddressSecrets(baseAddress(d), QuerySecrets::Stream, kShown) + "/" + std::string(kMaskedValue);
    // A key typed into the address itself stands where an RTMP stream name does.
    return maskAddressSecrets(maskRtmpStreamName(url), QuerySecrets::Stream, kShown);
}

StreamQuality streamQuality(const std::vector<StreamingDestination>& destinations, int i,
                            const StreamingQualitySettings& fallback)
{
    StreamQuality quality;
    // An index outside the list gives the built-in defaults of StreamQuality, not the fallback.
    if (i < 0 || i >= int(destinations.size()))
        return quality;
    const StreamingDestination& own = destinations[std::size_t(i)];
    // Stream 1 has nobody to borrow from, so its own flag is ignored.
    const StreamingDestination& source = i >= 1 && own.useStream1Quality ? destinations.front() : own;
    quality.name = source.quality;
    // A name without a preset takes its values from the fallback but is still kept as the
    // quality's name.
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
    // Full decoding here and in the query undoes percentEncode(), so a passphrase returns as it
    // was typed.
    settings.host = url.host(QUrl::FullyDecoded).toStdString();
    settings.port = url.port(10000);
    const QUrlQuery query(url);
    const auto item = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    if (query.hasQueryItem(QStringLiteral("mode")))
        settings.mode = item("mode").toLower().toStdString();
    // Microseconds become milliseconds, with 20 as the least: 120000 gives 120, while 5000 or
    // unreadable text gives 20. Without the item the default stays.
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
