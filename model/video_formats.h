#pragma once
// The master video formats: names, frame rates, the default of a fresh
// installation and the compact label ("1080i50") of status lines.
#include "model/option_tables.h"

#include <QLocale>
#include <span>
#include <string>
#include <string_view>

namespace kvn {

// The 21 format names, in the order the settings window lists them.
extern const OptionTable videoFormats;

// Frame rate of a format (half the number in an interlaced name); 29.97 for
// a name that is not one of the table's (names are case-sensitive).
double videoFormatRate(std::string_view format);
// The rate the engine produces pictures at: twice the frame rate for an
// interlaced format (a name ending in "i"), else the frame rate; 29.97 for a
// name that is not one of the table's.
double videoFormatFieldRate(std::string_view format);

// Territories whose default is the NTSC family.
extern const std::span<const QLocale::Territory> ntscTerritories;
// "NTSC 29.97p" for an NTSC territory, else "PAL 50p".
const std::string& videoFormatForTerritory(QLocale::Territory territory);
// The default of this machine: by the system locale's territory, read once.
const std::string& defaultVideoFormat();

// "1080i50", "720p59.94": the height part of `size`, the scan letter and the
// field rate (whole, or with two decimals).
std::string videoModeLabel(std::string_view size, std::string_view format);

}  // namespace kvn
