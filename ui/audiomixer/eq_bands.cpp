/*
 * Converts between band values and pixels, on a logarithmic frequency scale and a linear gain
 * scale, and changes bands in place for the mouse. No state is kept here: an EqGeometry describes
 * one size and range, and the edit functions work on the band or settings passed in, leaving it to
 * the caller to repaint and report. Whether a type has gain decides where its handle sits, what a
 * drag changes and what the info text contains.
 */
#include "ui/audiomixer/eq_bands.h"

#include <algorithm>
#include <cmath>

namespace kvn {

// The first row also supplies the shown name for unknown types, so Bell has to stay first.
const std::array<EqTypeRow, 8> kEqTypes = {{
    {"Bell", "Bell", true},
    {"LowShelf", "Low Shelf", true},
    {"HighShelf", "High Shelf", true},
    {"LowCut", "Low Cut", false},
    {"HighCut", "High Cut", false},
    {"Notch", "Notch", false},
    {"BandPass", "Band Pass", false},
    {"TiltShelf", "Tilt Shelf", true},
}};

namespace {

constexpr const char* kBandColours[] = {"#FF5A5A", "#FFB13D", "#F5E447", "#7BE36B",
                                        "#3DD6C6", "#4DA6FF", "#8C7BFF", "#E86BE8"};
constexpr double kHandleRadius = 9;

const EqTypeRow* findType(std::string_view type)
{
    const auto found = std::find_if(kEqTypes.begin(), kEqTypes.end(), [&](const EqTypeRow& row) { return type == row.name; });
    return found != kEqTypes.end() ? &*found : nullptr;
}

double roundTo(double value, double step)
{
    return std::round(value / step) * step;
}

QString frequencyText(double hz)
{
    return hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000, 0, 'f', 2) : QString::number(std::lround(hz));
}

}  // namespace

bool eqTypeHasGain(std::string_view type)
{
    const EqTypeRow* row = findType(type);
    return row && row->hasGain;
}

bool eqTypeIsCut(std::string_view type)
{
    return type == "LowCut" || type == "HighCut";
}

QString eqTypeShownName(std::string_view type)
{
    const EqTypeRow* row = findType(type);
    return QString::fromLatin1(row ? row->shown : kEqTypes[0].shown);
}

QColor eqBandColour(int index)
{
    const int count = int(std::size(kBandColours));
    // The added count brings negative indices into range: −1 gives −1 + 8 = 7, the last colour.
    return QColor(kBandColours[((index % count) + count) % count]);
}

QString eqBandInfoText(const EqBand& band)
{
    QString text = QStringLiteral("%1  %2 Hz").arg(eqTypeShownName(band.type), frequencyText(band.freq));
    if (eqTypeHasGain(band.type))
        text += QStringLiteral("  %1%2 dB").arg(band.gain > 0 ? "+" : "").arg(band.gain, 0, 'f', 1);
    if (eqTypeIsCut(band.type))
        text += QStringLiteral("  %1 dB/oct").arg(band.slope);
    else
        text += QStringLiteral("  Q %1").arg(band.q, 0, 'f', 2);
    return text;
}

EqGeometry::EqGeometry(int width, int height, double displayRange)
    : plot(36, 8, width - 66, height - 28), range(displayRange)
{
}

double EqGeometry::freqToX(double hz) const
{
    const double f = std::clamp(hz, 20.0, 20000.0);
    // The scale spans three factors of ten, hence the division by 3: on a plot 600 px wide, 200 Hz
    // lies 200 px from the left edge.
    return plot.left() + plot.width() * std::log10(f / 20) / 3;
}

double EqGeometry::xToFreq(double x) const
{
    const double t = plot.width() > 0 ? std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0) : 0.0;
    return 20 * std::pow(10.0, 3 * t);
}

double EqGeometry::dbToY(double db) const
{
    return plot.center().y() - (db / range) * plot.height() / 2;
}

double EqGeometry::yToDb(double y) const
{
    // A widget 28 px high or less leaves no plot height to divide by.
    if (!(plot.height() > 0))
        return 0;
    return std::clamp(range * (plot.center().y() - y) / (plot.height() / 2), -range, range);
}

double EqGeometry::spectrumY(double levelDb) const
{
    // This scale does not depend on range: −30 dB lies a third of the way down at every display
    // range.
    return plot.top() + plot.height() * std::clamp(-levelDb, 0.0, 90.0) / 90;
}

QPointF EqGeometry::handlePos(const EqBand& band) const
{
    const double height = !eqTypeHasGain(band.type) ? 0.0 : band.type == "TiltShelf" ? band.gain / 2 : band.gain;
    return {freqToX(band.freq), dbToY(height)};
}

int EqGeometry::hitTest(const EqSettings& settings, QPointF point) const
{
    // Runs backwards because later handles are painted over earlier ones, so where two overlap the
    // visible one is hit.
    for (int i = int(settings.bands.size()) - 1; i >= 0; --i) {
        const QPointF d = handlePos(settings.bands[std::size_t(i)]) - point;
        if (std::hypot(d.x(), d.y()) <= kHandleRadius)
            return i;
    }
    return -1;
}

int addBandAt(EqSettings& settings, const EqGeometry& geometry, QPointF point)
{
    if (settings.bands.size() >= std::size_t(kMaxEqBands))
        return -1;
    const double f = std::round(geometry.xToFreq(point.x()));
    EqBand band;
    band.enabled = true;
    band.gain = 0;
    band.q = 0.71;
    band.slope = 12;
    // Both limits are strict and apply after rounding to whole hertz, so exactly 30 or 15000 Hz
    // still gives a Bell.
    if (f < 30) {
        band.type = "LowCut";
        band.freq = std::max(f, 20.0);
    } else if (f > 15000) {
        band.type = "HighCut";
        band.freq = f;
    } else {
        band.type = "Bell";
        band.freq = f;
        band.gain = roundTo(geometry.yToDb(point.y()), 0.1);
        band.q = 1.0;
    }
    settings.bands.push_back(band);
    settings.enabled = true;
    return int(settings.bands.size()) - 1;
}

void dragBandTo(EqBand& band, const EqGeometry& geometry, QPointF target)
{
    band.freq = roundTo(geometry.xToFreq(target.x()), 0.1);
    if (!eqTypeHasGain(band.type))
        return;
    const double gain = roundTo(geometry.yToDb(target.y()), 0.1);
    // handlePos halves this again: a handle dragged to +3 dB stores a gain of 6.
    band.gain = band.type == "TiltShelf" ? gain * 2 : gain;
}

void wheelBand(EqBand& band, int angleDelta)
{
    if (eqTypeIsCut(band.type)) {
        const auto at = std::find(kEqSlopes.begin(), kEqSlopes.end(), band.slope);
        const int place = int(at - kEqSlopes.begin());  // one past the end when not in the list
        const int step = angleDelta > 0 ? 1 : -1;
        // The size of the turn does not count here, so 240 moves one step just as 120 does. A
        // slope missing from the list has place 6, and from there either direction ends at index
        // 5, 48 dB/oct.
        band.slope = kEqSlopes[std::size_t(std::clamp(place + step, 0, int(kEqSlopes.size()) - 1))];
        return;
    }
    const double q = band.q * std::pow(1.12, angleDelta / 120.0);
    // Clamping would let NaN through, so a result that is not finite is replaced instead.
    band.q = std::isfinite(q) ? std::clamp(q, 0.025, 40.0) : 0.71;
}

void setBandType(EqBand& band, const std::string& type)
{
    band.type = type;
    // The old gain is not kept: going from Bell to Notch and back to Bell starts again at 0 dB.
    if (!eqTypeHasGain(type))
        band.gain = 0;
}

}  // namespace kvn
