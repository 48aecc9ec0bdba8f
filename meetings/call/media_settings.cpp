#include "meetings/call/media_settings.h"

#include "model/input_source.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <regex>

namespace kvn::call {

namespace {

struct Preset {
    const char* marker;
    const char* resolution;
};
// The first marker the bandwidth text holds names the preset size.
constexpr Preset kPresets[] = {{"1080p", "1920x1080"}, {"360p", "640x360"}, {"240p", "426x240"}};

int bandwidthKbps(const std::string& bandwidth)
{
    static const std::regex kbps("(\\d+)\\s*Kbps", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(bandwidth, match, kbps))
        return 1200;
    // Digits past an int's range read as the largest: the clamp follows.
    const std::string digits = match[1].str();
    if (digits.size() > 9)
        return INT_MAX;
    return std::stoi(digits);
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
    int w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h < 1) {
        w = defaultWidth;
        h = defaultHeight;
    }
    *width = std::clamp(w, 160, 3840) & ~1;
    *height = std::clamp(h, 90, 2160) & ~1;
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
