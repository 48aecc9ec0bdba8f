/*
 * Builds file names and paths as plain text: it expands date fields, replaces illegal characters,
 * joins folder and name, and numbers a path that is taken. Nothing here touches the disk;
 * freePath() learns what is taken from its callback.
 */
#include "outputs/file_names.h"

#include "model/date_time_format.h"

#include <array>
#include <string_view>

namespace kvn {

std::string sanitizeFileName(const std::string& text)
{
    // Separators are replaced too, so this suits a single name; a whole path would lose its
    // folders.
    std::string out = text;
    for (char& c : out)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '-';
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

std::string expandDateFields(const std::string& text, const QDateTime& at)
{
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find("{1:", from);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find('}', open + 3);
        // A field without a closing brace ends the search, and the text from `from` on is copied
        // unchanged below.
        if (close == std::string::npos)
            break;
        if (close == open + 3) {  // "{1:}" is no field
            out += text.substr(from, close + 1 - from);
            from = close + 1;
            continue;
        }
        // Expanded text goes straight to `out` and is not searched again, so braces in a formatted
        // date cannot form a new field.
        out += text.substr(from, open - from);
        const std::string pattern = text.substr(open + 3, close - open - 3);
        out += at.isValid() ? formatDateTimeAt(at, pattern) : formatDateTime(pattern);
        from = close + 1;
    }
    return out + text.substr(from);
}

std::optional<std::string> freePath(const std::string& path, const std::function<bool(const std::string&)>& taken)
{
    if (!taken(path))
        return path;
    // A dot in a folder name is no extension: "a.b/clip" becomes "a.b/clip 2", while "show.mp4"
    // becomes "show 2.mp4".
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = stem + " " + std::to_string(n) + extension;
        if (!taken(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace kvn
