// The key-sequence grammar of "SendKeys" and the inputs of one keystroke.
#include "remote/shortcuts/send_keys.h"

#include "model/api_error.h"
#include "platform/key_injector.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kvn {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 6> kAliases{{
    {"BACKSPACE", "BS"},
    {"BKSP", "BS"},
    {"DELETE", "DEL"},
    {"INSERT", "INS"},
    {"RETURN", "ENTER"},
    {"ESCAPE", "ESC"},
}};

constexpr int kMaxRepeat = 200;
constexpr int kShiftVk = 16;
constexpr int kCtrlVk = 17;
constexpr int kAltVk = 18;

std::map<std::string, int> buildKeyTable()
{
    std::map<std::string, int> table = {
        {"ENTER", 13}, {"TAB", 9},   {"ESC", 27},  {"SPACE", 32}, {"BS", 8},    {"DEL", 46},
        {"INS", 45},   {"HOME", 36}, {"END", 35},  {"PGUP", 33},  {"PGDN", 34}, {"UP", 38},
        {"DOWN", 40},  {"LEFT", 37}, {"RIGHT", 39},
    };
    for (int n = 1; n <= 16; ++n)
        table["F" + std::to_string(n)] = 111 + n;
    return table;
}

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

class Parser {
public:
    explicit Parser(const QString& text) : points_(text.toStdU32String()) {}

    std::vector<Keystroke> parse()
    {
        for (std::size_t i = 0; i < points_.size();) {
            const char32_t c = points_[i];
            if (c == '+' || c == '^' || c == '%') {
                (c == '+' ? pending_.shift : c == '^' ? pending_.ctrl : pending_.alt) = true;
                ++i;
            } else if (c == '~') {
                appendNamed("ENTER", 1);
                ++i;
            } else if (c == '(') {
                i = group(i);
            } else if (c == '{') {
                i = braced(i);
            } else {
                appendCharacter(c, 1);
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    // "(...)": every code point inside is a character with the pending flags.
    std::size_t group(std::size_t open)
    {
        std::size_t close = open + 1;
        while (close < points_.size() && points_[close] != ')')
            ++close;
        if (close >= points_.size())
            throw ApiError("SendKeys: missing )");
        for (std::size_t i = open + 1; i < close; ++i)
            out_.push_back(withPending({}, points_[i]));
        pending_ = {};
        return close + 1;
    }

    // "{NAME}", "{NAME n}", "{c}", "{}}".
    std::size_t braced(std::size_t open)
    {
        if (open + 1 >= points_.size())
            throw ApiError("SendKeys: missing }");
        std::size_t close = open + 1;
        if (points_[close] == '}')
            ++close;  // "{}}" is the "}" character
        while (close < points_.size() && points_[close] != '}')
            ++close;
        if (close >= points_.size())
            throw ApiError("SendKeys: missing }");
        QString content = QString::fromUcs4(points_.data() + open + 1, qsizetype(close - open - 1));
        int count = 1;
        const qsizetype space = content.lastIndexOf(u' ');
        if (space > 0) {
            bool number = false;
            const long long repeat = content.mid(space + 1).toLongLong(&number);
            if (number) {
                count = int(std::clamp<long long>(repeat, 0, kMaxRepeat));
                content = content.left(space);
            }
        }
        const std::u32string points = content.toStdU32String();
        if (points.size() == 1)
            appendCharacter(points[0], count);
        else
            appendNamed(alias(content.toUpper().toStdString()), count);
        return close + 1;
    }

    static std::string alias(std::string name)
    {
        for (const auto& [from, to] : kAliases)
            if (name == from)
                return to;
        return name;
    }

    Keystroke withPending(std::string name, char32_t character) const
    {
        return {std::move(name), std::uint32_t(character), pending_.shift, pending_.ctrl, pending_.alt};
    }

    void appendNamed(const std::string& name, int count)
    {
        for (int n = 0; n < count; ++n)
            out_.push_back(withPending(name, 0));
        pending_ = {};
    }

    void appendCharacter(char32_t c, int count)
    {
        for (int n = 0; n < count; ++n)
            out_.push_back(withPending({}, c));
        pending_ = {};
    }

    std::u32string points_;
    Modifiers pending_;
    std::vector<Keystroke> out_;
};

bool isAsciiAlphanumeric(std::uint32_t c)
{
    return c < 128 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

KeyInput virtualKey(std::uint32_t code, bool up) { return {KeyInput::Kind::VirtualKey, code, up}; }

}  // namespace

const std::map<std::string, int>& sendKeysKeyTable()
{
    static const std::map<std::string, int> table = buildKeyTable();
    return table;
}

std::vector<Keystroke> parseSendKeys(const QString& text) { return Parser(text).parse(); }

void checkKeyNames(const std::vector<Keystroke>& keystrokes)
{
    for (const Keystroke& keystroke : keystrokes)
        if (!keystroke.name.empty() && !sendKeysKeyTable().count(keystroke.name))
            throw ApiError("SendKeys: unknown key {" + keystroke.name + "}");
}

void sendKeystroke(const Keystroke& keystroke, KeyInjector& injector)
{
    std::vector<KeyInput> batch;
    if (keystroke.shift)
        batch.push_back(virtualKey(kShiftVk, false));
    if (keystroke.ctrl)
        batch.push_back(virtualKey(kCtrlVk, false));
    if (keystroke.alt)
        batch.push_back(virtualKey(kAltVk, false));
    if (!keystroke.name.empty()) {
        const auto found = sendKeysKeyTable().find(keystroke.name);
        if (found == sendKeysKeyTable().end())
            throw ApiError("SendKeys: unknown key {" + keystroke.name + "}");
        batch.push_back(virtualKey(std::uint32_t(found->second), false));
        batch.push_back(virtualKey(std::uint32_t(found->second), true));
    } else if ((keystroke.ctrl || keystroke.alt) && isAsciiAlphanumeric(keystroke.character)) {
        const std::uint32_t vk = keystroke.character >= 'a' ? keystroke.character - 'a' + 'A' : keystroke.character;
        batch.push_back(virtualKey(vk, false));
        batch.push_back(virtualKey(vk, true));
    } else {
        batch.push_back({KeyInput::Kind::Character, keystroke.character, false});
        batch.push_back({KeyInput::Kind::Character, keystroke.character, true});
    }
    if (keystroke.alt)
        batch.push_back(virtualKey(kAltVk, true));
    if (keystroke.ctrl)
        batch.push_back(virtualKey(kCtrlVk, true));
    if (keystroke.shift)
        batch.push_back(virtualKey(kShiftVk, true));
    std::string error;
    if (!injector.send(batch, &error))
        throw ApiError("SendKeys: " + error);
}

}  // namespace kvn
