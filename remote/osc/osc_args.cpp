// Argument texts and numbers, and typing free text into arguments (OSCSend).
// Numbers are read with std::from_chars over the whole token.
#include "remote/osc/osc_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kvn::osc {
namespace {

std::string general(double x, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, x);
    return buffer;
}

// Whole integers as such, everything else with 6 significant digits.
std::string integral(double x)
{
    // The tolerance of 1e-9 hides rounding noise, and the 1e15 limit keeps the cast well within
    // int64. So 3.0 gives "3", 0.5 gives "0.5" and 1e15 falls through to "1e+15".
    if (std::isfinite(x) && std::fabs(x - std::nearbyint(x)) < 1e-9 && std::fabs(x) < 1e15)
        return std::to_string(std::int64_t(std::nearbyint(x)));
    return general(x, 6);
}

// Reads the whole of `text` as a T; a leading "+" is allowed.
template <typename T>
bool readWhole(std::string_view text, T& value)
{
    // std::from_chars takes a "-" but no "+", so one plus is removed here and a second one is
    // refused below.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: ec reports a value out of range for T, and the end pointer catches a
    // number followed by other characters, as in "12x".
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

OscArg text(std::string s) { return OscArg{'s', 0, 0, std::move(s)}; }

// The number rule of free text: optional leading sign, digits, at most one
// ".", an exponent letter only after a digit and not last.
enum class NumberShape { NotNumber, Integer, Real };

// Decides by form alone whether a bare word may become a number. "-7" is Integer, ".5" and "1e5"
// are Real. A sign counts only in first place, so "1e-3" stays text unless it is written "f:1e-3".
// Names such as "inf" or "nan", which from_chars would accept, also stay text.
NumberShape shapeOf(std::string_view token)
{
    bool digit = false, point = false, exponent = false;
    for (std::size_t k = 0; k < token.size(); ++k) {
        const char c = token[k];
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c == '+' || c == '-') && k == 0)
            continue;
        else if (c == '.' && !point && !exponent)
            point = true;
        else if ((c == 'e' || c == 'E') && digit && !exponent && k + 1 < token.size())
            exponent = true;
        else
            return NumberShape::NotNumber;
    }
    // Catches the empty word and those made only of a sign or a point, such as "-" or ".".
    if (!digit)
        return NumberShape::NotNumber;
    return point || exponent ? NumberShape::Real : NumberShape::Integer;
}

// Expects at least two characters, the type letter and its colon; typeToken checks this before the
// call. Nullopt means the rest does not read as that type: "i:0.5" stops at the point, and
// "i:3000000000" is past int32.
std::optional<OscArg> typedValue(std::string_view token)
{
    const std::string_view value = token.substr(2);
    switch (token[0]) {
    case 'i': { std::int32_t v; if (readWhole(value, v)) return OscArg{'i', v, 0, {}}; break; }
    case 'h': { std::int64_t v; if (readWhole(value, v)) return OscArg{'h', v, 0, {}}; break; }
    case 'f': { float v; if (readWhole(value, v)) return OscArg{'f', 0, v, {}}; break; }
    case 'd': { double v; if (readWhole(value, v)) return OscArg{'d', 0, v, {}}; break; }
    case 's': return text(std::string(value));
    }
    return std::nullopt;
}

OscArg typeToken(std::string_view token, std::string* error)
{
    // A prefix needs at least one character after the colon, so "s:" alone is ordinary text.
    if (token.size() >= 3 && token[1] == ':' && std::string_view("ifdhs").find(token[0]) != std::string_view::npos) {
        if (auto arg = typedValue(token))
            return *arg;
        if (error)
            *error = "invalid number " + std::string(token);
        // The bad word still becomes a text argument, so the list keeps its length and positions;
        // the error string is what tells the caller.
        return text(std::string(token));
    }
    if (token == "true")
        return OscArg{'T', 1, 0, {}};
    if (token == "false")
        return OscArg{'F', 0, 0, {}};
    if (token == "nil")
        return OscArg{'N', 0, 0, {}};
    switch (shapeOf(token)) {
    case NumberShape::Real: {
        float v;
        // A number past float's range, such as "1e99", fails here and ends up as text.
        if (readWhole(token, v))
            return OscArg{'f', 0, v, {}};
        break;
    }
    case NumberShape::Integer: {
        std::int64_t v;
        // The smallest fitting type is chosen: 5 becomes 'i', 3000000000 becomes 'h', and a number
        // past int64 becomes text.
        if (readWhole(token, v))
            return OscArg{v >= INT32_MIN && v <= INT32_MAX ? 'i' : 'h', v, 0, {}};
        break;
    }
    case NumberShape::NotNumber: break;
    }
    return text(std::string(token));
}

}  // namespace

std::string argText(const OscArg& arg)
{
    char buffer[48];
    switch (arg.tag) {
    case 'i': case 'c': case 'h': return std::to_string(arg.i);
    // Masked to 32 bits, so a negative value held in the 64-bit field still prints as eight hex
    // digits.
    case 'r': std::snprintf(buffer, sizeof buffer, "#%08X", unsigned(arg.i & 0xFFFFFFFF)); return buffer;
    case 'm':
        std::snprintf(buffer, sizeof buffer, "midi %02X %02X %02X %02X", unsigned(arg.i >> 24) & 0xFF,
                      unsigned(arg.i >> 16) & 0xFF, unsigned(arg.i >> 8) & 0xFF, unsigned(arg.i) & 0xFF);
        return buffer;
    case 't': return "time " + std::to_string(std::uint64_t(arg.i));
    // Four significant digits hide the noise of a float widened to double: 0.1f shows as "0.1".
    // Large values turn to exponents, 12345.678 to "1.235e+04".
    case 'f': return general(arg.d, 4);
    case 'd': return integral(arg.d);
    case 's': case 'S': return '"' + arg.s + '"';
    case 'b': return "<blob " + std::to_string(arg.s.size()) + " bytes>";
    case 'T': return "true";
    case 'F': return "false";
    case 'N': return "nil";
    case 'I': return "impulse";
    }
    return {};
}

// Differs from argText in that texts carry no quotes and booleans become 1 and 0. Nil, impulse,
// blob, colour, MIDI and time arguments give an empty string.
std::string argPlainText(const OscArg& arg)
{
    switch (arg.tag) {
    case 'i': case 'c': case 'h': return std::to_string(arg.i);
    case 'f': case 'd': return integral(arg.d);
    case 's': case 'S': return arg.s;
    case 'T': return "1";
    case 'F': return "0";
    }
    return {};
}

double argNumber(const OscArg& arg, double fallback)
{
    switch (arg.tag) {
    case 'i': case 'c': case 'h': return double(arg.i);
    case 'f': case 'd': return arg.d;
    case 'T': return 1;
    case 'F': return 0;
    case 's': case 'S': {
        double v;
        // A text counts as a number only when all of it reads as one after trimming: " 5 " gives
        // 5, while "5 dB" gives the fallback.
        return readWhole(trimmed(arg.s), v) ? v : fallback;
    }
    }
    return fallback;
}

// Goes by the tag, not the content: the text "5" is not numeric here, though argNumber reads it as
// 5.
bool argIsNumeric(const OscArg& arg)
{
    return std::string_view("ihfdcTF").find(arg.tag) != std::string_view::npos;
}

std::string argsText(const std::vector<OscArg>& args)
{
    std::string out;
    for (const OscArg& arg : args) {
        if (!out.empty())
            out += "  ";
        out += argText(arg);
    }
    return out;
}

// Splits at blanks. A quote opens a quoted argument only where a word would begin, so "don't" is
// one plain word. Quoted text skips typeToken, so a quoted 5 stays a string. When several words
// fail to type, the error holds the last one.
std::vector<OscArg> parseArgs(std::string_view input, std::string* error)
{
    std::vector<OscArg> args;
    std::size_t k = 0;
    const auto blank = [&](std::size_t at) { return input[at] == ' ' || input[at] == '\t'; };
    while (true) {
        while (k < input.size() && blank(k))
            ++k;
        if (k >= input.size())
            break;
        const char quote = input[k];
        if (quote == '"' || quote == '\'') {
            std::string value;
            ++k;
            bool closed = false;
            while (k < input.size()) {
                const char c = input[k++];
                if (c == quote) {
                    closed = true;
                    break;
                }
                // A backslash takes the next character literally, which lets a quote of the same
                // kind stand inside. One at the very end of the input is kept as itself.
                if (c == '\\' && k < input.size())
                    value.push_back(input[k++]);
                else
                    value.push_back(c);
            }
            args.push_back(text(std::move(value)));
            // The text read so far is already in the list; the quote ran to the end of the input,
            // so nothing is left to read.
            if (!closed) {
                if (error)
                    *error = "unterminated quote";
                break;
            }
            continue;
        }
        const std::size_t start = k;
        while (k < input.size() && !blank(k))
            ++k;
        args.push_back(typeToken(input.substr(start, k - start), error));
    }
    return args;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && blank(text[at]))
        ++at;
    return at;
}

std::size_t wordEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && !blank(text[at]))
        ++at;
    return at;
}

std::optional<OscSendValue> refusal(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

}  // namespace

std::optional<OscSendValue> readSendValue(std::string_view value, std::string* error)
{
    std::size_t at = skipBlanks(value, 0);
    if (at >= value.size())
        return refusal(error, "OSCSend: Value must be \"host:port /address arguments\"");
    OscSendValue out;
    if (value[at] != '/') {
        const std::size_t end = wordEnd(value, at);
        const std::string_view token = value.substr(at, end - at);
        // The last colon separates the port, so a host may contain colons: "::1:9000" gives host
        // "::1" and port 9000.
        const std::size_t colon = token.rfind(':');
        if (colon == std::string_view::npos || colon == 0)
            return refusal(error, "OSCSend: expected host:port before the address");
        const std::string_view port = token.substr(colon + 1);
        const auto [stop, failed] = std::from_chars(port.data(), port.data() + port.size(), out.port);
        // The empty test must come first, since front() on an empty view is undefined. The digit
        // test refuses a sign, which from_chars would accept as "-".
        if (port.empty() || port.front() < '0' || port.front() > '9' || failed != std::errc() ||
            stop != port.data() + port.size() || out.port < 1 || out.port > 65535)
            return refusal(error, "OSCSend: invalid port " + std::string(port));
        out.host = token.substr(0, colon);
        at = skipBlanks(value, end);
        if (at >= value.size())
            return refusal(error, "OSCSend: missing OSC address");
    }
    if (value[at] != '/')
        return refusal(error, "OSCSend: the OSC address must start with /");
    const std::size_t end = wordEnd(value, at);
    out.message.address = value.substr(at, end - at);
    // An OSC string ends at its first NUL: the address sent would be another.
    if (out.message.address.find('\0') != std::string::npos)
        return refusal(error, "OSCSend: the OSC address holds a NUL");
    // A string of its own, so typing errors are noticed even when the caller passes no error
    // pointer.
    std::string typing;
    out.message.args = parseArgs(value.substr(end), &typing);
    if (!typing.empty())
        return refusal(error, "OSCSend: " + typing);
    return out;
}

}  // namespace kvn::osc
