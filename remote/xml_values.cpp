#include "remote/xml_values.h"

#include "model/utf8_text.h"

#include <charconv>
#include <cmath>

namespace kvn::net {

void appendEscaped(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    bool checked = false;  // the rest is known to be UTF-8
    size_t run = 0;  // start of the bytes copied as they are
    const auto flush = [&](size_t end) { out.append(text, run, end - run); };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Whatever reached the model unchecked, the document stays
        // well-formed; ASCII alone needs no check.
        if (c >= 0x80 && !checked) {
            checked = true;
            if (!isValidUtf8(text.substr(i))) {
                out.resize(start);
                appendEscaped(out, validUtf8(text));
                return;
            }
        }
        const char* entity = nullptr;
        switch (c) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default:
            // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters either.
            if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
                flush(i);
                i += 2;
                run = i + 1;
                continue;
            }
            if (c >= 32 || c == '\t' || c == '\n' || c == '\r')
                continue;
        }
        flush(i);
        if (entity)
            out += entity;
        run = i + 1;
    }
    flush(text.size());
}

std::string numberText(double value, int digits)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
    std::string text(buffer, end);
    if (const size_t e = text.find('e'); e != std::string::npos)
        text[e] = 'E';
    return text;
}

}  // namespace kvn::net
