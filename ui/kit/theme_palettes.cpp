// The palettes as one table, slot order of the base palette.
#include "ui/kit/theme.h"

namespace kvn::theme {

// A slot's position is its meaning: themeSheet pairs slots by index, and applyTheme reads slots 0
// to 4 and 8 into the colour variables.
const Palette basePalette{"#1E2328", "#0A0F14", "#293038", "#3E4854", "#404B56",
                          "#313A44", "#1B2026", "#56626E", "#D8DADD"};

// Must follow basePalette, which the Charcoal8 entry copies while this map is being initialised.
// applyTheme falls back to that key, so the entry has to stay.
const std::map<QString, Palette> palettes{
    {"Blue", {"#1B2B44", "#0D1726", "#243B5C", "#36547F", "#2F4D78", "#2C4770", "#142236", "#4468A0", "#E3EAF4"}},
    {"Charcoal7", {"#2B2B2B", "#1A1A1A", "#383838", "#4E4E4E", "#4A4A4A", "#424242", "#222222", "#5E5E5E", "#E4E4E4"}},
    {"Charcoal8", basePalette},
    {"MDE", {"#202124", "#000000", "#2D2E31", "#45474B", "#3C4043", "#35363A", "#17181A", "#5F6368", "#E8EAED"}},
    {"RichMahogany", {"#2C1916", "#170C0A", "#3B231F", "#5B3933", "#573129", "#46302B", "#1F110F", "#74463D", "#EEDFDB"}},
};

Palette activePalette = basePalette;

// Slots 0 to 4 and 8 of the base palette as numbers, for use before the first applyTheme.
QColor windowColour{0x1E, 0x23, 0x28};
QColor panelColour{0x0A, 0x0F, 0x14};
QColor buttonColour{0x29, 0x30, 0x38};
QColor borderColour{0x3E, 0x48, 0x54};
QColor controlColour{0x40, 0x4B, 0x56};
QColor textColour{0xD8, 0xDA, 0xDD};
QColor previewColour{0xFF, 0x8C, 0x00};
QColor previewDarkColour{0xCC, 0x70, 0x18};
QColor outputColour{0x00, 0x64, 0x00};
QColor outputDarkColour{0x18, 0x50, 0x18};

bool rethemeOn = false;

}  // namespace kvn::theme
