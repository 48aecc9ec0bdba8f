/*
 * Fixed lists of names, sizes and format patterns, built as vectors during static initialisation,
 * so initialisers in other source files must not count on them being filled.
 */
#include "titles/option_tables.h"

namespace kvn::titles {

// drawLayers compares these names exactly. "None" matches no branch there, so such a layer is
// drawn in place at full opacity.
const std::vector<std::string> animationNames{"None", "Fade", "Fly", "Zoom", "Wipe"};

const std::vector<std::string> fontFamilies{"Segoe UI",    "Arial",           "Arial Black", "Helvetica Neue", "Verdana",
                                            "Tahoma",      "Trebuchet MS",    "Georgia",     "Times New Roman",
                                            "Courier New", "Impact",          "Roboto",      "Open Sans",
                                            "Montserrat"};

const std::vector<std::string> fontWeightValues{"100", "200", "300", "400", "500", "600", "700", "800", "900"};

const std::vector<std::string> clockFormats{"HH:mm:ss", "mm:ss", "ss", "HH", "mm"};

const std::vector<int> fontSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 84, 96, 108, 144};

const std::vector<std::string> fontStyles{"Normal", "Oblique", "Italic"};

// Pairs a weight name with its number in rising order. 330, 350 and 950 have no counterpart in
// fontWeightValues.
const std::vector<std::pair<std::string, int>> fontWeights{
    {"Thin", 100},    {"ExtraLight", 200}, {"Light", 300},     {"Book", 330},  {"SemiLight", 350},
    {"Regular", 400}, {"Medium", 500},     {"DemiBold", 600},  {"Bold", 700},  {"ExtraBold", 800},
    {"Black", 900},   {"ExtraBlack", 950},
};

// The label comes first and the pattern second, with the pattern inside a "{0:...}" placeholder,
// unlike the bare patterns in clockFormats.
const std::vector<std::pair<std::string, std::string>> dateTimePresets{
    {"Time of day 24 hour without seconds", "{0:HH:mm}"},
    {"Time of day 12 hour without seconds", "{0:hh:mm tt}"},
    {"Time with milliseconds", "{0:HH:mm:ss.fff}"},
    {"Day of week", "{0:dddd}"},
    {"Short day of week", "{0:ddd}"},
    {"Long date", "{0:dddd, d MMMM yyyy}"},
    {"Day and month", "{0:d MMMM}"},
    {"Month and year", "{0:MMMM yyyy}"},
    {"ISO date", "{0:yyyy-MM-dd}"},
    {"Year", "{0:yyyy}"},
    {"Date and time 12 hour", "{0:MM/dd/yy h:mm tt}"},
};

}  // namespace kvn::titles
