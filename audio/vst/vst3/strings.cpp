/*
 * Converts between the fixed-size character arrays of the VST3 records and UTF-8 strings, stopping
 * at the first zero or at the array's end.
 */
#include "audio/vst/vst3/strings.h"

#include <QString>

namespace kvn::vst3 {

std::string fromChars(const char8* text, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && text[n] != 0)
        ++n;
    return std::string(text, n);
}

std::string fromUtf16(const char16* text, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && text[n] != 0)
        ++n;
    return QString::fromUtf16(text, qsizetype(n)).toStdString();
}

bool toUtf16(const std::string& utf8, char16* out, std::size_t capacity)
{
    if (capacity == 0)
        return false;
    const QString text = QString::fromStdString(utf8);
    // Equality fails too, because the zero needs a unit: "abc" has 3 units and needs a capacity of
    // 4. Units are UTF-16, so a character outside the basic plane counts as two.
    if (std::size_t(text.size()) >= capacity) {
        out[0] = 0;
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[i].unicode();
    out[text.size()] = 0;
    return true;
}

}  // namespace kvn::vst3
