#include "meetings/call/media_settings.h"

#include "model/input_source.h"
#include "model/json.h"
#include "model/size_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

struct Preset {
    const char* marker;
    const char* resolution;
};
// The first marker the bandwidth text holds names the preset size.
constexpr Preset kPresets[] = {{"1080p", "1920x1080"}, {"360p", "640x360"}, {"240p", "426x240"}};

// The first run of digits followed by "Kbps" (any case, blanks between).
// A scan, not a regular expression: the text comes from the show, and the
// library's matcher recurses once a character, so a long run of digits
// overflowed the stack.
int bandwidthKbps(const std::string& bandwidth)
{
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = 0; at < bandwidth.size();) {
        if (!digit(bandwidth[at])) {
            ++at;
            continue;
        }
        const std::size_t first = at;
        while (at < bandwidth.size() && digit(bandwidth[at]))
            ++at;
        const std::size_t digits = at - first;
        std::size_t unit = at;
        while (unit < bandwidth.size() && blank(bandwidth[unit]))
            ++unit;
        static constexpr char kUnit[] = "kbps";
        bool named = unit + 4 <= bandwidth.size();
        for (std::size_t i = 0; named && i < 4; ++i)
            named = std::tolower(static_cast<unsigned char>(bandwidth[unit + i])) == kUnit[i];
        if (!named)
            continue;
        // Digits past an int's range read as the largest: the clamp follows.
        if (digits > 9)
            return INT_MAX;
        return std::stoi(bandwidth.substr(first, digits));
    }
    return 1200;
}

int fpsOf(int fps)
{
    if (fps < 1)
        return 30;
    return std::min(fps, 60);
}

}  // namespace

void parseResolution(const std::string& text, int* width, int* height, int defaultWidth, int defaultHeight)
{
    std::optional<SizeText> size = readSizeText(text);
    if (!size || size->width <= 0 || size->height < 1)
        size = SizeText{defaultWidth, defaultHeight};
    *width = std::clamp(size->width, 160, 3840) & ~1;
    *height = std::clamp(size->height, 90, 2160) & ~1;
}

MediaSpec mediaSpecFor(const std::optional<CallSource>& call)
{
    MediaSpec wanted;
    if (!call)
        return wanted;
    wanted.returnVideo = call->videoSource.empty() ? "Output 1" : call->videoSource;
    wanted.returnAudio = call->audioSource.empty() ? "Master" : call->audioSource;
    const int kbps = bandwidthKbps(call->bandwidth);
    std::string preset = "1280x720";
    for (const Preset& entry : kPresets)
        if (call->bandwidth.find(entry.marker) != std::string::npos) {
            preset = entry.resolution;
            break;
        }
    parseResolution(call->returnResolution.empty() ? preset : call->returnResolution, &wanted.returnWidth,
                    &wanted.returnHeight, 1280, 720);
    wanted.returnKbps = std::clamp(call->returnKbps > 0 ? call->returnKbps : kbps, 50, 20000);
    wanted.returnFps = fpsOf(call->returnFps);
    parseResolution(call->guestResolution, &wanted.guestWidth, &wanted.guestHeight, 1280, 720);
    wanted.guestKbps = call->guestKbps > 0 ? std::clamp(call->guestKbps, 50, 20000) : 0;
    wanted.guestFps = fpsOf(call->guestFps);
    return wanted;
}

MediaSpec clientMediaFor(const std::optional<CallSource>& call, const std::string& hostSettings)
{
    MediaSpec wanted = mediaSpecFor(call);
    wanted.guestKbps = 0;
    const nlohmann::json wishes = tryParseJson(hostSettings);
    if (!wishes.is_object())
        return wanted;
    const auto number = [&](const char* key) {
        const auto found = wishes.find(key);
        return found != wishes.end() && found->is_number() ? found->get<double>() : 0.0;
    };
    // Within int before the casts: a peer's 1e300 must not overflow them.
    const auto whole = [&](const char* key, double most) { return static_cast<int>(std::min(number(key), most)); };
    // A host's size is held to the sizes a record may name (even, 160x90 to
    // 3840x2160): a peer does not choose how large a capture this side makes.
    if (number("width") > 0 && number("height") > 0) {
        wanted.returnWidth = std::clamp(whole("width", 3840), 160, 3840) & ~1;
        wanted.returnHeight = std::clamp(whole("height", 2160), 90, 2160) & ~1;
    }
    if (number("fps") > 0)
        wanted.returnFps = std::clamp(whole("fps", 60), 1, 60);
    if (number("maxKbps") > 0)
        wanted.returnKbps = std::clamp(whole("maxKbps", 20000), 50, 20000);
    return wanted;
}

char returnBusCode(const std::string& returnAudio)
{
    std::string text;
    for (const char c : returnAudio)
        if (c != ' ')
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto busLetter = [](char c) { return c >= 'a' && c <= 'g'; };
    if (text.size() >= 4 && text.starts_with("head"))
        return 'H';
    if (text.size() == 4 && text.starts_with("bus") && busLetter(text[3]))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[3])));
    if (text.size() == 1 && busLetter(text[0]))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return 'M';
}

}  // namespace kvn::call
