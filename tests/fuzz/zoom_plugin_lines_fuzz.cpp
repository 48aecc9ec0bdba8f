// What a Zoom plug-in prints, as its output is logged: the bytes in reads
// of any size (the first byte chooses), through PluginLines. No line
// logged is longer than the cap, none is empty, and nothing is held past
// the cap while a line has no end.
#include "fuzz_check.h"
#include "meetings/zoom/plugin_lines.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    using kvn::zoom::PluginLines;
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + std::size_t(data[0]) * 37;
    PluginLines lines;
    QStringList all;
    for (std::size_t at = 1; at < size; at += chunk) {
        const QByteArray bytes(reinterpret_cast<const char*>(data) + at, qsizetype(std::min(chunk, size - at)));
        all += lines.take(bytes);
    }
    all += lines.finish();
    for (const QString& line : all) {
        check(!line.isEmpty() && line == line.trimmed());
        // At most the cap in bytes, so no more characters (no secrets are remembered here).
        check(line.size() <= PluginLines::kMaxLineBytes);
    }
    return 0;
}
