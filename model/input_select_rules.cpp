/*
 * Turns the texts of the input pages into decisions and back into display texts: file types,
 * stream modes, track and channel choices, addresses and call passwords. The functions keep no
 * state of their own; the file rules all go through lowerSuffix and the extension tables, and
 * newCallPassword only supplies callPassword with its random source.
 */
#include "model/input_select_rules.h"

#include "model/option_tables.h"
#include "model/text.h"

#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace kvn {

std::string lowerSuffix(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // Cutting the folders off first keeps their dots out: "clips.v2/intro" has no suffix, while
    // "clips/Intro.MP4" gives "mp4".
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return lower(name.substr(dot + 1));
}

std::string_view mediaFileType(std::string_view path)
{
    const std::string suffix = lowerSuffix(path);
    // The audio table is asked first, so it decides for an extension that both tables might hold.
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
    // Any other SRT type counts as a caller, including one that names no mode.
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
    // The number must use up the whole rest of the text and be at least 1, so "Track 3b", "Track
    // 0" and a bare "Track " all give none.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1)
        return std::nullopt;
    return number;
}

std::vector<std::string> audioInputChannelChoices(int channels)
{
    const int n = std::max(channels, 1);
    std::vector<std::string> choices;
    // The loop steps by whole pairs, so with 5 channels it adds "1 + 2" and "3 + 4", and channel 5
    // appears only among the single ones.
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
        // The count includes this camera, so the first of a description stays plain: "Cam", "Cam",
        // "USB" become "Cam", "Cam (2)", "USB".
        const int count = ++seen[description];
        names.push_back(count > 1 ? description + " (" + std::to_string(count) + ")" : description);
    }
    return names;
}

std::vector<std::string> withAddressFirst(std::vector<std::string> history, const std::string& address,
                                          std::size_t limit)
{
    // Erasing before inserting moves a known address to the front instead of listing it twice; the
    // resize then drops the oldest entries.
    std::erase(history, address);
    history.insert(history.begin(), address);
    if (history.size() > limit)
        history.resize(limit);
    return history;
}

std::string_view typedNetworkKind(std::string_view name)
{
    // substr shortens its count to the text, so names under six characters are fine and come out
    // as NDI.
    return lower(name.substr(0, 6)) == "omt://" ? "OMT" : "NDI";
}

std::string browserAddress(std::string_view typed)
{
    const std::string address = QString::fromUtf8(typed.data(), qsizetype(typed.size())).trimmed().toStdString();
    if (address.empty() || address.find("://") != std::string::npos || address.starts_with("about:"))
        return address;
    return "https://" + address;
}

std::string delayEstimate(double fps, int width, int height, int seconds)
{
    const double frames = seconds * fps;
    // For 5 seconds of 1920 x 1080 at 25 FPS: 125 frames x 960 x 540 x 4 is 259200000 bytes, shown
    // as 247 MB because the cast drops the fraction.
    const double bytes = frames * std::min(width, 960) * std::min(height, 540) * 4.0;
    return QStringLiteral("%1 frames, %2 seconds @ %3 FPS (%4 MB)")
        .arg(frames, 0, 'f', 1)
        .arg(seconds)
        .arg(fps, 0, 'g', 6)
        .arg(static_cast<qint64>(bytes / 1048576.0))
        .toStdString();
}

std::string callPassword(const std::function<std::uint32_t()>& draw)
{
    // The largest multiple of 10 that 32 bits hold; draws at or above it
    // would favour the low digits.
    constexpr std::uint32_t kLimit = 4294967290u;
    std::string digits;
    // Rejected draws add no digit, so the loop may call draw more than ten times, and it ends only
    // if draw keeps giving values below the limit. Each digit then has 429496729 values behind it.
    while (digits.size() < 10) {
        const std::uint32_t value = draw();
        if (value < kLimit)
            digits += char('0' + value % 10);
    }
    return digits;
}

std::string newCallPassword()
{
    return callPassword([] { return QRandomGenerator::system()->generate(); });
}

}  // namespace kvn
