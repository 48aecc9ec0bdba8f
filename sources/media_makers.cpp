/*
 * Turns an input's settings into a call to the media player or the slide show. Each maker function
 * returns a lambda that owns its player and works when it is called with an input: it derives path
 * and options from the InputState, then goes through playOrCard, which gives a card when the
 * player is null. The file and stream makers look for an address first and return a message card
 * without one. The lambdas keep no state between calls.
 */
#include "sources/media_makers.h"

#include "model/input_select_rules.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "model/text.h"
#include "sources/message_source.h"
#include "sources/source_factory.h"
#include "sources/url_redaction.h"

#include <QDebug>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace kvn {

namespace {

constexpr double kPhotosFps = 30.0;

// Calls the player or slide show, or shows the starting card while there is none.
template <class Maker, class... Args>
std::unique_ptr<Source> playOrCard(const Maker& maker, const InputState& input, Args&&... args)
{
    // Calling an empty std::function throws, so the test comes first. The lambdas below hold their
    // player by value: a maker built with a null one keeps giving this card.
    if (!maker)
        return unavailableSourceCard(input);
    return maker(input, std::forward<Args>(args)...);
}

std::unique_ptr<Source> noContentCard(const InputState& input, const QString& title, const char* message)
{
    return std::make_unique<MessageSource>(input, title, QString::fromUtf8(message));
}

// The files an input names; with none, the slide show lists its folder on
// its own thread (a large folder would hold the caller).
QStringList filesOf(const InputState& input)
{
    QStringList files;
    if (input.source.files)
        for (const std::string& file : *input.source.files)
            files << QString::fromStdString(file);
    return files;
}

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "/shots.v2/take" has no extension,
    // while "/shots/take.MOV" gives "mov".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return lower(path.substr(dot + 1));
}

// The integer a text begins with: an optional sign and decimal digits.
int leadingInt(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    // Capping at INT_MAX + 1 after each digit keeps long digit runs from overflowing, yet leaves
    // room for "-2147483648" to reach INT_MIN. Text without leading digits gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), (long long)INT_MAX + 1);
    value = negative ? -value : value;
    return int(std::clamp(value, (long long)INT_MIN, (long long)INT_MAX));
}

std::string decimalMicroseconds(double ms)
{
    const double us = std::trunc(ms * 1000);
    // Just inside the range of long long, since converting a larger double to it is undefined.
    const double limit = 9.2e18;
    return std::to_string((long long)std::clamp(us, -limit, limit));
}

MediaOptions streamOptions(const InputState& input, std::string url)
{
    const InputSource& src = input.source;
    const std::string streamType = src.streamType.value_or("");
    const bool lowLatency = src.lowLatency.value_or(false);
    MediaOptions options;
    options.path = std::move(url);
    options.stream = true;
    // Low latency acts twice: pacing goes off here, and the low_delay flag is set below.
    options.paced = !lowLatency;
    if (streamType == "RTSP over TCP")
        options.avOptions["rtsp_transport"] = "tcp";
    if (streamType == "RTSP over UDP")
        options.avOptions["rtsp_transport"] = "udp";
    if (lowLatency)
        options.avOptions["flags"] = "low_delay";
    // FFmpeg reads max_delay in microseconds, so a buffer of 200 becomes "200000".
    if (src.buffer)
        options.avOptions["max_delay"] = decimalMicroseconds(*src.buffer);
    if (streamListens(streamType))
        options.avOptions["listen"] = "1";
    if (src.srt) {
        options.hwDecode = src.srt->hwDecoder;
        constexpr std::string_view track = "Track ";
        // "Track 3" gives 3, which the reader counts from 1 among the audio streams alone. Text
        // without this prefix leaves audioTrack at its default, and "Track " without a number
        // gives 0, which selects no particular track.
        if (std::string_view(src.srt->audioTrack).substr(0, track.size()) == track)
            options.audioTrack = leadingInt(std::string_view(src.srt->audioTrack).substr(track.size()));
    }
    return options;
}

MediaOptions fileOptions(const InputState& input)
{
    MediaOptions options;
    // playFile turns away inputs without an address before calling this, so the empty fallback
    // only guards other callers.
    options.path = inputAddress(input.source).value_or("");
    options.audioOnly = !inputKind(input.type).hasVideo;  // a sound file
    options.loop = input.loop;
    options.rate = input.rate;
    options.markIn = input.markIn;
    options.markOut = input.markOut;
    return options;
}

std::string percentEncoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

}  // namespace

SourceMaker playFile(MediaPlayer player)
{
    return [player = std::move(player)](const InputState& input) {
        if (!inputAddress(input.source))
            return noContentCard(input, QString::fromStdString(input.type), "No file selected");
        return playOrCard(player, input, fileOptions(input));
    };
}

SourceMaker playStream(MediaPlayer player)
{
    return [player = std::move(player)](const InputState& input) {
        std::string url = srtUrl(input);
        if (url.empty())
            return noContentCard(input, QStringLiteral("Stream"), "No stream URL configured");
        // Logged before the next line moves the URL away, and redacted because it can hold a
        // passphrase.
        qInfo().noquote() << "source: stream" << QString::fromStdString(redactUrl(url));
        return playOrCard(player, input, streamOptions(input, std::move(url)));
    };
}

SourceMaker playList(MediaPlayer player)
{
    return [player = std::move(player)](const InputState& input) {
        MediaOptions options;
        options.loop = input.loop;
        return playOrCard(player, input, options);
    };
}

SourceMaker showPhotos(SlideShow slides)
{
    return [slides = std::move(slides)](const InputState& input) {
        return playOrCard(slides, input, filesOf(input), false, kPhotosFps);
    };
}

SourceMaker playSequence(MediaPlayer player, SlideShow slides)
{
    return [player = std::move(player), slides = std::move(slides)](const InputState& input) {
        const std::string address = inputAddress(input.source).value_or("");
        // An input without an address has an empty extension, which is not in the set, so it goes
        // to the slide show.
        if (videoExtensions().count(extensionOf(address))) {
            MediaOptions options;
            options.path = address;
            options.loop = input.loop;
            return playOrCard(player, input, options);
        }
        return playOrCard(slides, input, filesOf(input), true, kPhotosFps);
    };
}

const std::set<std::string>& videoExtensions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries need lower case and no dot to match what extensionOf returns.
    static const std::set<std::string> extensions = {"mp4", "mov", "m4v", "webm", "mkv", "avi",
                                                     "mpg", "mpeg", "ts", "mts", "m2ts", "wmv",
                                                     "flv", "mxf", "ogv", "3gp", "gif"};
    return extensions;
}

std::string srtUrl(const InputState& input)
{
    const InputSource& src = input.source;
    const std::string s = src.streamType.value_or("");
    const std::optional<SrtMode> srtConnection = s.size() > 2 ? srtMode(s) : std::nullopt;
    // Both a recognised SRT mode and the srt settings are needed; with either missing, the plain
    // address at the end is used.
    if (srtConnection && src.srt) {
        const SrtSourceSettings& srt = *src.srt;
        const std::string mode(srtModeName(*srtConnection));
        // Latency is widened before it is multiplied, so a large setting does not overflow an int:
        // 120 becomes "120000".
        std::vector<std::pair<std::string, std::string>> query = {
            {"mode", mode},
            {"latency", std::to_string((long long)srt.latency * 1000)},
        };
        if (!srt.passphrase.empty()) {
            // The key length goes along only with a passphrase, and 0 stands for the default of
            // 16.
            query.emplace_back("passphrase", srt.passphrase);
            query.emplace_back("pbkeylen", std::to_string(srt.keyLength == 0 ? 16 : srt.keyLength));
        }
        if (!srt.streamId.empty())
            query.emplace_back("streamid", srt.streamId);
        // Without a hostname a listener binds to all interfaces, while the other modes address
        // this machine.
        const std::string host = !srt.hostname.empty() ? srt.hostname
                                 : mode == "listener"  ? "0.0.0.0"
                                                       : "127.0.0.1";
        std::string url = "srt://" + host + ":" + std::to_string(srt.port) + "?";
        for (std::size_t i = 0; i < query.size(); ++i) {
            if (i > 0)
                url += '&';
            // Encoding keeps a value from breaking the query apart: a passphrase "a&b" is written
            // as "a%26b".
            url += percentEncoded(query[i].first) + "=" + percentEncoded(query[i].second);
        }
        return url;
    }
    // An empty result tells playStream to show its card.
    return inputAddress(src).value_or("");
}

}  // namespace kvn
