#include "model/size_text.h"

#include "model/text.h"

namespace kvn {

std::optional<SizeText> readSizeText(std::string_view text)
{
    std::size_t at = 0;
    bool over = false;
    const std::optional<int> width = readDecimal(text, at, &over);
    if (!width || over || at >= text.size() || text[at] != 'x')
        return std::nullopt;
    ++at;
    const std::optional<int> height = readDecimal(text, at, &over);
    if (!height || over)
        return std::nullopt;
    return SizeText{*width, *height};
}

}  // namespace kvn
