#include "sources/source_factory.h"

#include "model/input_state.h"
#include "sources/black_source.h"
#include "sources/colour_source.h"
#include "sources/image_source.h"
#include "sources/list_images.h"
#include "sources/message_source.h"
#include "sources/source_registry.h"
#include "sources/url_redaction.h"

#include <QDebug>
#include <QUrl>
#include <climits>
#include <cmath>
#include <map>
#include <string_view>

namespace kvn {

namespace {

using SourcePtr = std::unique_ptr<Source>;
using Rule = SourcePtr (*)(const InputState&);

constexpr double kPhotosFps = 30.0;

SourcePtr message(const InputState& input, const QString& title, const QString& text)
{
    return std::make_unique<MessageSource>(input, title, text);
}

SourcePtr startingCard(const InputState& input)
{
    const QString type = QString::fromStdString(input.type);
    return message(input, type, QStringLiteral("This input type is starting\u2026"));
}

// Calls a built-in maker, or shows the starting card while it is not there.
template <class Maker, class... Args> SourcePtr viaMaker(const Maker& maker, const InputState& input, Args&&... args)
{
    if (!maker) {
        qWarning().noquote() << "source:" << QString::fromStdString(input.type) << "inputs are not available";
        return startingCard(input);
    }
    return maker(input, std::forward<Args>(args)...);
}

QStringList filesOf(const InputState& input)
{
    if (input.source.files && !input.source.files->empty()) {
        QStringList files;
        for (const std::string& file : *input.source.files)
            files << QString::fromStdString(file);
        return files;
    }
    if (input.source.path)
        return listImages(QString::fromStdString(*input.source.path));
    return {};
}

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The integer a text begins with: an optional sign and decimal digits.
int leadingInt(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), (long long)INT_MAX + 1);
    value = negative ? -value : value;
    return int(std::clamp(value, (long long)INT_MIN, (long long)INT_MAX));
}

std::string decimalMicroseconds(double ms)
{
    const double us = std::trunc(ms * 1000);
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
    options.paced = !lowLatency;
    if (streamType == "RTSP over TCP")
        options.avOptions["rtsp_transport"] = "tcp";
    if (streamType == "RTSP over UDP")
        options.avOptions["rtsp_transport"] = "udp";
    if (lowLatency)
        options.avOptions["flags"] = "low_delay";
    if (src.buffer)
        options.avOptions["max_delay"] = decimalMicroseconds(*src.buffer);
    if (streamType.find("Listener") != std::string::npos || streamType == "Transport Stream over TCP")
        options.avOptions["listen"] = "1";
    if (src.srt) {
        options.hwDecode = src.srt->hwDecoder;
        constexpr std::string_view track = "Track ";
        if (std::string_view(src.srt->audioTrack).substr(0, track.size()) == track)
            options.audioTrack = leadingInt(std::string_view(src.srt->audioTrack).substr(track.size()));
    }
    return options;
}

MediaOptions fileOptions(const InputState& input)
{
    MediaOptions options;
    options.path = input.source.path.value_or("");
    options.loop = input.loop;
    options.rate = input.rate;
    options.markIn = input.markIn;
    options.markOut = input.markOut;
    return options;
}

SourcePtr makeColour(const InputState& input)
{
    auto source = std::make_unique<ColourSource>(input);
    source->apply(input);
    return source;
}

SourcePtr makeImage(const InputState& input) { return std::make_unique<ImageSource>(input); }

SourcePtr makePhotos(const InputState& input)
{
    return viaMaker(builtinSourceMakers().photos, input, filesOf(input), false, kPhotosFps);
}

SourcePtr makeImageSequence(const InputState& input)
{
    if (videoExtensions().count(extensionOf(input.source.path.value_or("")))) {
        MediaOptions options;
        options.path = *input.source.path;
        options.loop = input.loop;
        return viaMaker(builtinSourceMakers().media, input, options);
    }
    return viaMaker(builtinSourceMakers().photos, input, filesOf(input), true, kPhotosFps);
}

SourcePtr makeMediaFile(const InputState& input)
{
    if (!input.source.path)
        return message(input, QString::fromStdString(input.type), QStringLiteral("No file selected"));
    MediaOptions options = fileOptions(input);
    options.audioOnly = input.type == "AudioFile";
    return viaMaker(builtinSourceMakers().media, input, options);
}

SourcePtr makeList(const InputState& input)
{
    MediaOptions options;
    options.loop = input.loop;
    return viaMaker(builtinSourceMakers().listMedia, input, options);
}

SourcePtr makeStream(const InputState& input)
{
    std::string url = srtUrl(input);
    if (url.empty())
        return message(input, QStringLiteral("Stream"), QStringLiteral("No stream URL configured"));
    qInfo().noquote() << "source: stream" << QString::fromStdString(redactUrl(url));
    return viaMaker(builtinSourceMakers().media, input, streamOptions(input, std::move(url)));
}

SourcePtr makeCamera(const InputState& input) { return viaMaker(builtinSourceMakers().camera, input); }
SourcePtr makeDesktop(const InputState& input) { return viaMaker(builtinSourceMakers().desktop, input); }
SourcePtr makeAudioInput(const InputState& input) { return viaMaker(builtinSourceMakers().audioInput, input); }

SourcePtr makeCallStandIn(const InputState& input) { return std::make_unique<BlackSource>(input, 1920, 1080); }

SourcePtr makeZoomCard(const InputState& input)
{
    return message(input, QStringLiteral("Zoom"), QStringLiteral("Zoom meeting plugin is not connected"));
}

SourcePtr makeSyphonCard(const InputState& input)
{
    return message(input, QStringLiteral("Syphon"), QStringLiteral("Syphon inputs need Kavren for macOS"));
}

SourcePtr noSource(const InputState&) { return nullptr; }

// The built-in input kinds, by exact type name.
const std::map<std::string_view, Rule>& builtinRules()
{
    static const std::map<std::string_view, Rule> rules = {
        {"Blank", makeColour},
        {"Colour", makeColour},
        {"ColourBars", makeColour},
        {"Image", makeImage},
        {"Photos", makePhotos},
        {"ImageSequence", makeImageSequence},
        {"Video", makeMediaFile},
        {"DVD", makeMediaFile},
        {"AudioFile", makeMediaFile},
        {"List", makeList},
        {"Stream", makeStream},
        {"Camera", makeCamera},
        {"Desktop", makeDesktop},
        {"AudioInput", makeAudioInput},
        {"VideoCall", makeCallStandIn},
        {"Zoom", makeZoomCard},
        {"Syphon", makeSyphonCard},
        {"Mix", noSource},
        {"VideoDelay", noSource},
        {"Output", noSource},
        {"Preview", noSource},
    };
    return rules;
}

std::string percentEncoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

}  // namespace

BuiltinSourceMakers& builtinSourceMakers()
{
    static BuiltinSourceMakers makers;
    return makers;
}

const std::set<std::string>& videoExtensions()
{
    static const std::set<std::string> extensions = {"mp4", "mov", "m4v", "webm", "mkv", "avi",
                                                     "mpg", "mpeg", "ts", "mts", "m2ts", "wmv",
                                                     "flv", "mxf", "ogv", "3gp", "gif"};
    return extensions;
}

std::string srtUrl(const InputState& input)
{
    const InputSource& src = input.source;
    const std::string s = src.streamType.value_or("");
    if (s.size() > 2 && s.rfind("SRT", 0) == 0 && src.srt) {
        const SrtSourceSettings& srt = *src.srt;
        const std::string mode = s.find("Listener") != std::string::npos     ? "listener"
                                 : s.find("Rendezvous") != std::string::npos ? "rendezvous"
                                                                             : "caller";
        std::vector<std::pair<std::string, std::string>> query = {
            {"mode", mode},
            {"latency", std::to_string((long long)srt.latency * 1000)},
        };
        if (!srt.passphrase.empty()) {
            query.emplace_back("passphrase", srt.passphrase);
            query.emplace_back("pbkeylen", std::to_string(srt.keyLength == 0 ? 16 : srt.keyLength));
        }
        if (!srt.streamId.empty())
            query.emplace_back("streamid", srt.streamId);
        const std::string host = !srt.hostname.empty() ? srt.hostname
                                 : mode == "listener"  ? "0.0.0.0"
                                                       : "127.0.0.1";
        std::string url = "srt://" + host + ":" + std::to_string(srt.port) + "?";
        for (std::size_t i = 0; i < query.size(); ++i) {
            if (i > 0)
                url += '&';
            url += percentEncoded(query[i].first) + "=" + percentEncoded(query[i].second);
        }
        return url;
    }
    if (src.url)
        return *src.url;
    return src.path.value_or("");
}

std::unique_ptr<Source> makeSource(const InputState& input)
{
    if (const SourceFactory* factory = SourceRegistry::find(input.type)) {
        if (auto source = (*factory)(input))
            return source;
    }
    if ((input.type == "NDI" || input.type == "OMT") && input.source.desktopSourceId &&
        !input.source.desktopSourceId->empty())
        return makeDesktop(input);
    const auto& rules = builtinRules();
    const auto rule = rules.find(input.type);
    return rule != rules.end() ? rule->second(input) : startingCard(input);
}

}  // namespace kvn
