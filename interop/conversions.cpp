/*
 * Translates single values between the vendor's texts and numbers and ours, mostly as pairs of
 * functions that undo each other. Transition names and frame durations come from two constant
 * tables that both directions scan; the other conversions are computed. Input that does not read
 * mostly gets a fixed fallback instead of an error. The one thing that can change at run time is
 * the drive check, which setDriveRootCheck replaces and isMissingDrivePath calls.
 */
#include "interop/conversions.h"

#include "interop/xml_tree.h"
#include "model/video_formats.h"

#include <QColor>
#include <QDir>

#include <cmath>

namespace kvn::vmixio {

namespace {

struct Effect {
    int number;
    const char* name;
};
// Names and numbers are each unique here, so a lookup in either direction finds the same row. The
// numbers have gaps: 9, for one, has no name.
constexpr Effect kEffects[] = {
    {0, "Fade"}, {1, "Zoom"}, {2, "Wipe"}, {3, "Slide"}, {4, "Fly"},
    {5, "CrossZoom"}, {6, "FlyRotate"}, {7, "Cube"}, {8, "CubeZoom"}, {20, "VerticalWipe"},
    {25, "VerticalSlide"}, {30, "Merge"}, {40, "WipeReverse"}, {42, "SlideReverse"}, {44, "VerticalWipeReverse"},
    {46, "VerticalSlideReverse"}, {50, "BarnDoor"}, {52, "RollerDoor"}, {60, "AlphaFade"}, {100, "Cut"},
};

// Durations are the vendor's own values, not recomputed from the rates.
struct FrameDuration {
    int duration;
    const char* progressive;
    const char* interlaced;  // null when the rate has no interlaced form
};
// The closest rows, 166833 and 166667, are 166 apart, so the tolerance of 60 in frameRateFromVmix
// can match only one row. A new row must keep that distance.
constexpr FrameDuration kDurations[] = {
    {400000, "PAL 25p", "PAL 50i"},
    {200000, "PAL 50p", nullptr},
    {333667, "NTSC 29.97p", "NTSC 59.94i"},
    {333333, "NTSC 30p", "NTSC 60i"},
    {166833, "NTSC 59.94p", nullptr},
    {166667, "NTSC 60p", nullptr},
    {417083, "FILM 23.976p", "FILM 23.976psf"},
    {416667, "FILM 24p", "FILM 24psf"},
    {111111, "90p", nullptr},
    {100000, "100p", nullptr},
    {83333, "120p", nullptr},
    {69444, "144p", nullptr},
    {50000, "200p", nullptr},
    {41667, "240p", nullptr},
};

constexpr const char* kDefaultFormat = "NTSC 29.97p";

std::function<bool(const QString&)>& driveRootCheck() {
    static std::function<bool(const QString&)> check = [](const QString&) { return false; };
    return check;
}

}  // namespace

// Twenty dB are a factor of ten: -20 gives 0.1 and 20 gives 10. NaN gives silence.
double dbToGain(double db) {
    if (std::isnan(db) || db <= -100) return 0;
    return std::pow(10.0, db / 20);
}

double gainToDb(double gain, double floor) {
    // Written as a negation so that NaN takes this path along with zero and negative gains.
    if (!(gain > 0)) return floor;
    const double db = 20 * std::log10(gain);
    if (std::isnan(db)) return floor;
    return std::max(db, floor);
}

// 50 gives 0.5^4 = 0.0625, and gainToVolume turns that back into 50. Negative volumes count as 0.
double volumeToGain(double volume) {
    if (std::isnan(volume)) return 0;
    return std::pow(std::max(volume, 0.0) / 100, 4);
}

double gainToVolume(double gain) {
    if (!(gain > 0)) return 0;
    return std::pow(gain, 0.25) * 100;
}

std::int64_t colourToArgb(const QString& colour, int alpha) {
    QColor c = QColor::fromString(colour);
    if (!c.isValid()) c = QColor(0, 0, 0);
    // Only the low eight bits of alpha count, so 256 becomes 0.
    const std::uint32_t bits = (std::uint32_t(alpha & 0xFF) << 24) | (std::uint32_t(c.red()) << 16) |
                               (std::uint32_t(c.green()) << 8) | std::uint32_t(c.blue());
    // The step through 32 signed bits makes the result negative for an alpha of 128 or more:
    // opaque red, 0xFFFF0000, becomes -65536.
    return std::int64_t(std::int32_t(bits));
}

QString argbToColour(std::int64_t argb, int* alpha) {
    // Keeps the low 32 bits, so -65536 and 4294901760 both read as opaque red.
    const auto bits = std::uint32_t(argb);
    if (alpha) *alpha = int((bits >> 24) & 0xFF);
    return QStringLiteral("#%1").arg(bits & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QString colourFromVmix(const QString& colour) {
    const QColor c = QColor::fromString(colour.trimmed());
    if (!c.isValid()) return QStringLiteral("#FFFFFF");
    return QColor(c.red(), c.green(), c.blue()).name(QColor::HexRgb).toUpper();
}

int effectNumber(const std::string& name) {
    for (const Effect& e : kEffects)
        if (name == e.name) return e.number;
    return 0;
}

std::string effectName(int number) {
    for (const Effect& e : kEffects)
        if (number == e.number) return e.name;
    return {};
}

std::string frameRateFromVmix(const QString& text, bool interlaced) {
    const double d = parseNumber(text, 0);
    if (!(d > 0)) return kDefaultFormat;
    // An interlaced request on a row without such a form gets the progressive name: 200000 is "PAL
    // 50p" either way.
    for (const FrameDuration& row : kDurations)
        if (std::abs(row.duration - d) < 60) return interlaced && row.interlaced ? row.interlaced : row.progressive;
    std::string best = kDefaultFormat;
    double bestDistance = 1e9;
    const double rate = 1e7 / d;
    for (std::string_view name : videoFormats) {
        const bool progressive = !name.empty() && name.back() == 'p';
        // A name that does not end in p counts as interlaced, "psf" included. The default remains
        // when no name qualifies.
        if (progressive == interlaced) continue;
        const double distance = std::abs(videoFormatRate(name) - rate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::string(name);
        }
    }
    return best;
}

QString frameRateToVmix(const std::string& format, bool* interlaced) {
    int duration = 0;
    bool isInterlaced = false;
    for (const FrameDuration& row : kDurations) {
        if (format == row.progressive) { duration = row.duration; break; }
        if (row.interlaced && format == row.interlaced) { duration = row.duration; isInterlaced = true; break; }
    }
    // Shorter spellings of the film rate that the table does not hold.
    if (duration == 0 && (format == "FILM 23.98p" || format == "FILM 23.98psf")) {
        duration = 417083;
        isInterlaced = format == "FILM 23.98psf";
    }
    if (duration == 0) {
        const double rate = videoFormatRate(format);
        isInterlaced = !format.empty() && format.back() != 'p';
        // A rate of 25 gives 400000. A rate that is not positive gets the duration of the default
        // format.
        duration = rate > 0 ? int(std::lround(1e7 / rate)) : 333667;
    }
    if (interlaced) *interlaced = isInterlaced;
    return QString::number(duration);
}

QString fileNameOf(const QString& path) {
    // lastIndexOf gives -1 for a missing separator, so the later of the two wins and mixed paths
    // work: "a/b\c" gives "c".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString nativePath(const QString& path) {
    // A URL must keep its forward slashes.
    if (path.contains(u"://")) return path;
    return QDir::toNativeSeparators(path);
}

bool audioDeviceFromVmix(const QString& name, QString& id) {
    if (name == u"Default Windows Playback Device") { id = QStringLiteral("default"); return true; }
    if (name == u"None" || name == u"Enabled") { id = name; return true; }
    return false;
}

QString audioDeviceToVmix(const QString& id) {
    return id == u"default" ? QStringLiteral("Default Windows Playback Device") : id;
}

QString channelPairText(const QString& index) {
    bool ok = false;
    long long n = index.trimmed().toLongLong(&ok);
    // The upper bound keeps 2 * n + 2 far from overflow. A bad index falls to the first pair, "1 +
    // 2"; index "3" gives "7 + 8".
    if (!ok || n < 0 || n > (1LL << 40)) n = 0;
    return QStringLiteral("%1 + %2").arg(2 * n + 1).arg(2 * n + 2);
}

bool isMissingDrivePath(const QString& path) {
    if (path.size() < 2 || path[1] != u':') return false;
    return !driveRootCheck()(path.left(3));
}

void setDriveRootCheck(std::function<bool(const QString&)> check) { driveRootCheck() = std::move(check); }

}  // namespace kvn::vmixio
