/*
 * Turns form-encoded text into parameters of a call. The text is cut at "&" first, then each
 * segment at its first "=", and only after that are key and value decoded, so an escaped "&" or
 * "=" stays part of its value. The decoded key then gets its canonical spelling before it is
 * stored. The one shared table is never changed once built.
 */
#include "remote/query_params.h"

#include "model/text.h"
#include "model/function_call.h"
#include "model/utf8_text.h"

#include <cctype>
#include <map>

namespace kvn::net {

namespace {

const std::map<std::string, std::string, std::less<>>& canonicalKeys()
{
    static const std::map<std::string, std::string, std::less<>> table{
        {"function", "Function"},
        {"input", "Input"},
        {"value", "Value"},
        {"duration", "Duration"},
        {"selectedname", "SelectedName"},
        {"selectedindex", "SelectedIndex"},
        {"mix", "Mix"},
        {"channel", "Channel"},
        {"layer", "Layer"},
        {"xmltext", "XMLTEXT"},
        {"xpath", "XPath"},
    };
    return table;
}

int hexDigit(char c)
{
    if (!std::isxdigit(static_cast<unsigned char>(c)))
        return -1;
    // Digits sort below letters in ASCII, and 0x20 folds capitals: 'B' (0x42) becomes 'b' (0x62),
    // giving 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

}  // namespace

std::string canonicalKey(std::string_view key)
{
    const auto& table = canonicalKeys();
    if (const auto it = table.find(lower(key)); it != table.end())
        return it->second;
    std::string out(key);
    if (!out.empty())
        out[0] = upperAscii(out[0]);
    return out;
}

std::string urlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Both digits must lie inside the text: "%41" gives "A", while a final "%4" falls through
        // and is copied.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    // Checked only on the whole result, since one character may arrive as several escapes that are
    // ill-formed singly.
    return validUtf8(out);
}

void forEachParam(std::string_view text, const std::function<void(std::string key, std::string value)>& take)
{
    size_t start = 0;
    // The step past the last segment sets start to size + 1, which ends the loop, even for empty
    // text.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view segment = text.substr(start, end - start);
        const size_t eq = segment.find('=');
        std::string key = urlDecode(segment.substr(0, eq));
        if (!key.empty())
            take(std::move(key), eq == std::string_view::npos ? std::string() : urlDecode(segment.substr(eq + 1)));
        start = end + 1;
    }
}

void parseQuery(std::string_view query, FunctionCall& call)
{
    forEachParam(query, [&call](std::string key, std::string value) {
        call.params[canonicalKey(key)] = std::move(value);
    });
}

}  // namespace kvn::net
