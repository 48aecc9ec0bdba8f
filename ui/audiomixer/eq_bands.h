#pragma once
// The equaliser editor's arithmetic, apart from any widget: the band types
// with their shown names, band colours, the graph's geometry (frequency and
// gain to pixels and back, handles, hit test) and the edits the mouse makes
// to a working copy of the settings. GUI thread.
#include "model/eq_settings.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <string>
#include <string_view>

namespace kvn {

// One band type: its name in the settings, the name lists and menus show,
// and whether it has gain.
struct EqTypeRow {
    const char* name;
    const char* shown;
    bool hasGain;
};
// In the order of every list and menu.
extern const std::array<EqTypeRow, 8> kEqTypes;
// The slopes (dB per octave) offered for the cut types.
inline constexpr std::array<int, 6> kEqSlopes = {6, 12, 18, 24, 36, 48};
// Adding bands with the mouse stops here.
inline constexpr int kMaxEqBands = 24;

// False for the four types without gain and for any unknown text.
bool eqTypeHasGain(std::string_view type);
// "LowCut" and "HighCut": the types with a slope.
bool eqTypeIsCut(std::string_view type);
// The shown name; an unknown type shows as "Bell".
QString eqTypeShownName(std::string_view type);
// Band i's colour, counted modulo 8.
QColor eqBandColour(int index);
// "Bell  1.00k Hz  +3.0 dB  Q 1.00", "Low Cut  25 Hz  12 dB/oct".
QString eqBandInfoText(const EqBand& band);

// The graph's mapping for one widget size and display range.
struct EqGeometry {
    QRectF plot;  // (36, 8, width − 66, height − 28)
    double range = 24;  // dB shown above and below 0

    EqGeometry(int width, int height, double range);

    double freqToX(double hz) const;  // 20 Hz .. 20 kHz over three decades
    double xToFreq(double x) const;
    double dbToY(double db) const;  // not limited
    double yToDb(double y) const;   // limited to ±range
    double spectrumY(double levelDb) const;  // 0 dB at the top, −90 at the bottom
    QPointF handlePos(const EqBand& band) const;
    // The last band whose handle lies within 9 px of `point`, else −1.
    int hitTest(const EqSettings& settings, QPointF point) const;
};

// Appends the band a double-click at `point` makes (Low Cut below 30 Hz,
// High Cut above 15 kHz, else a Bell at the pointer's gain) and switches the
// equaliser on; returns its index, or −1 with 24 bands already.
int addBandAt(EqSettings& settings, const EqGeometry& geometry, QPointF point);
// Moves a band's handle to `target`: its frequency, and its gain for a type
// with gain (doubled for a Tilt Shelf, whose handle sits at half its gain).
void dragBandTo(EqBand& band, const EqGeometry& geometry, QPointF target);
// One wheel turn of `angleDelta` (120 a notch): a cut's slope one step in
// kEqSlopes, else Q × 1.12 per notch within 0.025 .. 40.
void wheelBand(EqBand& band, int angleDelta);
// Sets the type; a type without gain gets gain 0.
void setBandType(EqBand& band, const std::string& type);

}  // namespace kvn
