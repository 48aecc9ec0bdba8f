// normaliseNumber's table, fixScripts' look-alike sets, and plausible.
#include "production/scoreocr/read_texts.h"

#include "production/scoreocr/ocr_readers.h"

#include <QList>
#include <QString>

namespace kvn::ocr {

namespace {

// Cleans and judges recognised text by fixed tables, one code point at a time. Numbers are mapped
// through the look-alike table to ASCII figures and separators, while words have their mixed Latin
// and Cyrillic letters brought to one script through two parallel sets. A separate check then
// decides whether a text fits the kind of its region. Nothing is kept between calls; the tables
// are constant.
struct LookAlike {
    char32_t from;
    char to;
};
// What a recogniser reads for a figure or a separator.
constexpr LookAlike kNumberLookAlikes[] = {
    {U'O', '0'}, {U'o', '0'}, {U'D', '0'}, {U'Q', '0'}, {U'\u041E', '0'}, {U'\u043E', '0'},
    {U'I', '1'}, {U'l', '1'}, {U'|', '1'}, {U'!', '1'}, {U'i', '1'},
    {U'Z', '2'}, {U'z', '2'},
    {U'\u0417', '3'}, {U'\u0437', '3'},
    {U'S', '5'}, {U's', '5'},
    {U'b', '6'}, {U'\u0431', '6'}, {U'G', '6'},
    {U'T', '7'},
    {U'B', '8'}, {U'\u0412', '8'},
    {U'g', '9'}, {U'q', '9'},
    {U':', ':'}, {U';', ':'},
    {U'.', '.'}, {U',', '.'},
    {U'-', '-'}, {U'\u2013', '-'}, {U'\u2014', '-'},
};

// Same positions, same looks.
const std::u32string kLatinSet = U"ABCEHKMOPTXaceopxy";
// fixScripts uses a position found in one set as an index into the other, so both must keep the
// same length and order: position 3 is Latin E here and U+0415 there. A letter added to one needs
// its twin added to the other.
const std::u32string kCyrillicSet = U"\u0410\u0412\u0421\u0415\u041D\u041A\u041C\u041E\u0420\u0422\u0425"
                                    U"\u0430\u0441\u0435\u043E\u0440\u0445\u0443";

// Going through QString joins surrogate pairs, so the loops see whole characters rather than bytes
// or halves.
std::u32string toUtf32(std::string_view text)
{
    const QList<uint> units = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
    return std::u32string(units.begin(), units.end());
}

std::string toUtf8(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

bool isLetter(char32_t c)
{
    return QChar::isLetter(c);
}

}  // namespace

// Works left to right: real digits first, then the table, and whatever is in neither is dropped.
// "l2:O5" becomes "12:05".
std::string normaliseNumber(std::string_view text)
{
    std::string out;
    // Set by real digits only, not by letters mapped to one. "SO" would map to "50", but with no
    // digit and no separator it comes back empty, which keeps plain words from turning into
    // numbers.
    bool digit = false;
    bool punctuation = false;
    int strays = 0;
    for (const char32_t c : toUtf32(text)) {
        if (QChar::category(c) == QChar::Number_DecimalDigit) {
            out += char('0' + QChar::digitValue(c));
            digit = true;
            continue;
        }
        bool mapped = false;
        for (const LookAlike& row : kNumberLookAlikes)
            if (row.from == c) {
                out += row.to;
                // A dash is copied but does not count as punctuation, so "--" alone comes back
                // empty.
                punctuation = punctuation || row.to == '.' || row.to == ':';
                mapped = true;
                break;
            }
        if (!mapped && isLetter(c))
            ++strays;
    }
    // One unmapped letter is forgiven: "12 H" gives "12". "HOME 12" has three (H, M and E; the O
    // maps to 0) and gives nothing.
    if (strays > 1 || (!digit && !punctuation))
        return {};
    return out;
}

// Each run of letters is decided alone. Latin "MAT" followed by Cyrillic U+0427 has one Cyrillic
// vote and no Latin one, so the first three letters become Cyrillic.
std::string fixScripts(std::string_view text)
{
    std::u32string s = toUtf32(text);
    std::size_t i = 0;
    while (i < s.size()) {
        if (!isLetter(s[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && isLetter(s[end]))
            ++end;
        int cyrillic = 0;
        int latin = 0;
        for (std::size_t k = i; k < end; ++k) {
            // Look-alikes have no vote, since they are the letters in doubt. A run made only of
            // them, such as "COP", ends in a tie and stays as it was read.
            if (kLatinSet.find(s[k]) != std::u32string::npos || kCyrillicSet.find(s[k]) != std::u32string::npos)
                continue;
            const QChar::Script script = QChar::script(s[k]);
            cyrillic += script == QChar::Script_Cyrillic;
            latin += script == QChar::Script_Latin;
        }
        for (std::size_t k = i; k < end; ++k) {
            if (latin < cyrillic) {
                const std::size_t at = kLatinSet.find(s[k]);
                if (at != std::u32string::npos)
                    s[k] = kCyrillicSet[at];
            } else if (cyrillic < latin) {
                const std::size_t at = kCyrillicSet.find(s[k]);
                if (at != std::u32string::npos)
                    s[k] = kLatinSet[at];
            }
        }
        i = end;
    }
    return toUtf8(s);
}

std::string trimBlank(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // Past this check there is at least one other character, so find_last_not_of below cannot fail
    // and the length is at least 1.
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    // The bytes of a multi-byte UTF-8 character lie above the ASCII range, so working bytewise
    // cannot damage them.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

bool plausible(const OcrRegion& region, std::string_view text)
{
    const std::string trimmed = trimBlank(text);
    if (trimmed.empty())
        return false;
    if (region.kind == "Text") {
        static const std::u32string allowed = U".,:-'\u2019()/\u2116\"\u00AB\u00BB";
        int n = 0;
        int odd = 0;
        for (const char32_t c : toUtf32(trimmed)) {
            if (QChar::isSpace(c))
                continue;
            ++n;
            if (!QChar::isLetterOrNumber(c) && allowed.find(c) == std::u32string::npos)
                ++odd;
        }
        // At most a quarter of the non-space characters may be unusual: 8 characters with 2 odd
        // ones pass, 7 with 2 do not.
        return n < 1 || n >= 4 * odd;
    }
    // Every kind other than "Text" gets this rule. A separator without a digit, such as ":", is
    // refused, while one or two dashes alone are let through.
    bool digit = false;
    for (const char c : trimmed) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ' && c != '-' && c != '.' && c != ':')
            return false;
    }
    return digit || trimmed == "-" || trimmed == "--";
}

}  // namespace kvn::ocr
