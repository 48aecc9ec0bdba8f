#include "model/input_select_rules.h"

#include "model/option_tables.h"
#include "model/text.h"

#include <charconv>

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

}  // namespace kvn
