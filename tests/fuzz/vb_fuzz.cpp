// VB.NET script text as a dynamic script brings it: any bytes translate,
// and the translation keeps one line per source line, so the engine's
// error lines stay the script's.
#include "remote/scripts/vb/translate_vbnet.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Line breaks as the translator splits: CR LF, CR or LF. Both bytes are
// ASCII, so no UTF-8 decoding changes their count.
std::size_t lineBreaks(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string vb(reinterpret_cast<const char*>(data), size);
    const std::string js = kvn::translateVbNet(vb);
    std::size_t feeds = 0;
    for (const char c : js)
        feeds += c == '\n';
    if (feeds != lineBreaks(vb))
        std::abort();
    return 0;
}
