/*
 * Answers questions about video formats from one table of names and decimal frame rates: the list
 * of names, the frame and field rates, and a short label for status lines. Whether a format is
 * interlaced is read from the last letter of its name, not from the table. The default format
 * comes from a list of territories instead, matched against the system locale.
 */
#include "model/video_formats.h"

#include <array>
#include <cmath>
#include <charconv>

namespace kvn {

namespace {

struct FormatRow {
    std::string_view name;
    double rate;
};

// Rates are the decimal values, not 30000/1001 and the like.
constexpr FormatRow kFormatRows[] = {
    {"PAL 50i", 25.0},        {"PAL 25p", 25.0},       {"PAL 50p", 50.0},     {"NTSC 59.94i", 29.97},
    {"NTSC 29.97p", 29.97},   {"NTSC 60i", 30.0},      {"NTSC 30p", 30.0},    {"NTSC 59.94p", 59.94},
    {"NTSC 60p", 60.0},       {"FILM 23.976psf", 23.976}, {"FILM 23.98psf", 23.98}, {"FILM 24psf", 24.0},
    {"FILM 23.976p", 23.976}, {"FILM 23.98p", 23.98},  {"FILM 24p", 24.0},    {"90p", 90.0},
    {"100p", 100.0},          {"120p", 120.0},         {"144p", 144.0},       {"200p", 200.0},
    {"240p", 240.0}};

// Built from the rows at compile time, so the names keep the order of the rows and a format added
// there appears here by itself.
constexpr auto kFormatNames = [] {
    std::array<std::string_view, std::size(kFormatRows)> names{};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = kFormatRows[i].name;
    return names;
}();

constexpr QLocale::Territory kNtscTerritories[] = {
    QLocale::UnitedStates,   QLocale::Canada,        QLocale::Mexico,
    QLocale::Japan,          QLocale::SouthKorea,    QLocale::Taiwan,
    QLocale::Philippines,    QLocale::Brazil,        QLocale::Colombia,
    QLocale::Peru,           QLocale::Ecuador,       QLocale::Venezuela,
    QLocale::Bolivia,        QLocale::Chile,         QLocale::Suriname,
    QLocale::Guatemala,      QLocale::Honduras,      QLocale::ElSalvador,
    QLocale::Nicaragua,      QLocale::CostaRica,     QLocale::Panama,
    QLocale::Belize,         QLocale::Cuba,          QLocale::DominicanRepublic,
    QLocale::Haiti,          QLocale::PuertoRico,    QLocale::Bahamas,
    QLocale::Bermuda,        QLocale::Barbados,      QLocale::TrinidadAndTobago,
    QLocale::SaintKittsAndNevis, QLocale::Aruba,     QLocale::Curacao,
    QLocale::UnitedStatesVirginIslands, QLocale::Guam, QLocale::AmericanSamoa,
    QLocale::NorthernMarianaIslands, QLocale::Micronesia, QLocale::MarshallIslands,
    QLocale::Palau};

// The empty check comes first because back() on an empty view is undefined.
bool isInterlaced(std::string_view format) { return !format.empty() && format.back() == 'i'; }

// Exact comparison, row by row. The pointer leads into the static table and so stays valid; null
// means the name is unknown.
const FormatRow* findFormat(std::string_view format)
{
    for (const FormatRow& row : kFormatRows)
        if (row.name == format)
            return &row;
    return nullptr;
}

}  // namespace

// constinit has the compiler reject an initialiser that would run at start-up, so static
// initialisers in other files can already use both tables.
constinit const OptionTable videoFormats{kFormatNames};
constinit const std::span<const QLocale::Territory> ntscTerritories{kNtscTerritories};

double videoFormatRate(std::string_view format)
{
    const FormatRow* row = findFormat(format);
    return row ? row->rate : 29.97;
}

double videoFormatFieldRate(std::string_view format)
{
    const FormatRow* row = findFormat(format);
    if (!row)
        return 29.97;  // an unknown name is not doubled, even one ending in "i"
    // "PAL 50i" has 25 in its row and gives 50; "PAL 50p" has 50 and stays at 50.
    return isInterlaced(format) ? row->rate * 2 : row->rate;
}

const std::string& videoFormatForTerritory(QLocale::Territory territory)
{
    // Both strings are static because the function returns a reference, which must outlive the
    // call.
    static const std::string ntsc = "NTSC 29.97p";
    static const std::string pal = "PAL 50p";
    for (QLocale::Territory t : ntscTerritories)
        if (t == territory)
            return ntsc;
    return pal;
}

const std::string& defaultVideoFormat()
{
    static const std::string& format = videoFormatForTerritory(QLocale::system().territory());
    return format;
}

std::string videoModeLabel(std::string_view size, std::string_view format)
{
    const size_t x = size.find('x');
    // "1920x1080" gives "1080", the part after the first 'x'; a size without an 'x' is labelled
    // "1080".
    std::string label = x == std::string_view::npos ? std::string("1080") : std::string(size.substr(x + 1));
    const bool interlaced = isInterlaced(format);
    const double rate = videoFormatRate(format) * (interlaced ? 2 : 1);
    label += interlaced ? 'i' : 'p';
    // to_chars: the C locale's decimal point whatever the user's locale.
    char digits[32];
    // The rate is a floating-point value, so whole is tested with a tolerance. "PAL 50i" ends in
    // "50" and "NTSC 59.94i" in "59.94"; 23.976 is rounded to two decimals and shows as "23.98".
    const bool whole = std::abs(rate - std::round(rate)) < 0.000001;
    const auto end = whole ? std::to_chars(digits, digits + sizeof digits, std::llround(rate)).ptr
                           : std::to_chars(digits, digits + sizeof digits, rate, std::chars_format::fixed, 2).ptr;
    return label.append(digits, end);
}

}  // namespace kvn
