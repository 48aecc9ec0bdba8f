#include "model/input_select_rules.h"

#include "model/option_tables.h"
#include "model/text.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace kvn {

std::string lowerSuffix(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return lower(name.substr(dot + 1));
}

std::string_view mediaFileType(std::string_view path)
{
    const std::string suffix = lowerSuffix(path);
    if (hasRow(audioFileExts, suffix))
        return "AudioFile";
    if (hasRow(imageFileExts, suffix))
        return "Image";
    return "Video";
}

bool hasVideoExtension(std::string_view path)
{
    return hasRow(videoFileExts, lowerSuffix(path));
}

bool streamListens(std::string_view streamType)
{
    return streamType.find("Listener") != std::string_view::npos || streamType == "Transport Stream over TCP";
}

std::optional<SrtMode> srtMode(std::string_view streamType)
{
    if (!streamType.starts_with("SRT"))
        return std::nullopt;
    if (streamType.find("Listener") != std::string_view::npos)
        return SrtMode::Listener;
    if (streamType.find("Rendezvous") != std::string_view::npos)
        return SrtMode::Rendezvous;
    return SrtMode::Caller;
}

std::string_view srtModeName(SrtMode mode)
{
    switch (mode) {
        case SrtMode::Listener:
            return "listener";
        case SrtMode::Rendezvous:
            return "rendezvous";
        case SrtMode::Caller:
            break;
    }
    return "caller";
}

std::optional<int> audioTrackNumber(std::string_view choice)
{
    constexpr std::string_view prefix = "Track ";
    if (!choice.starts_with(prefix))
        return std::nullopt;
    const std::string_view digits = choice.substr(prefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1)
        return std::nullopt;
    return number;
}

std::vector<std::string> audioInputChannelChoices(int channels)
{
    const int n = std::max(channels, 1);
    std::vector<std::string> choices;
    for (int i = 2; i <= n; i += 2)
        choices.push_back(std::to_string(i - 1) + " + " + std::to_string(i));
    for (int i = 1; i <= n; ++i)
        choices.push_back(std::to_string(i));
    if (n > 2)
        choices.push_back("All");
    return choices;
}

std::vector<std::string> numberedCameraNames(const std::vector<std::string>& descriptions)
{
    std::map<std::string, int> seen;
    std::vector<std::string> names;
    for (const std::string& description : descriptions) {
        const int count = ++seen[description];
        names.push_back(count > 1 ? description + " (" + std::to_string(count) + ")" : description);
    }
    return names;
}

std::vector<std::string> withAddressFirst(std::vector<std::string> history, const std::string& address,
                                          std::size_t limit)
{
    std::erase(history, address);
    history.insert(history.begin(), address);
    if (history.size() > limit)
        history.resize(limit);
    return history;
}

std::string_view typedNetworkKind(std::string_view name)
{
    return lower(name.substr(0, 6)) == "omt://" ? "OMT" : "NDI";
}

}  // namespace kvn
