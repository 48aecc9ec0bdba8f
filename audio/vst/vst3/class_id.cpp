/*
 * Converts 16-byte class ids to hexadecimal text and back, byte by byte in memory order. Writing
 * gives upper case and reading takes either case, so text that was read and written again is
 * normalised.
 */
#include "audio/vst/vst3/class_id.h"

namespace kvn::vst3 {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string uidText(const char* bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Taken as unsigned so that bytes from 0x80 up give a valid table index: 0xAF becomes 10
        // and 15, "AF".
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = kDigits[b >> 4];
        text[2 * i + 1] = kDigits[b & 15];
    }
    return text;
}

std::optional<Uid> uidFromText(std::string_view text)
{
    if (text.size() != 32)
        return std::nullopt;
    Uid id{};
    for (int i = 0; i < 16; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        id[i] = static_cast<char>(high * 16 + low);
    }
    return id;
}

}  // namespace kvn::vst3
