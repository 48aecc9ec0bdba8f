// Makes the colour match's e2e material in the folder it is given: cast.png,
// the 24-patch chart drawn from its reference values through a camera with a
// known cast (gains, a gamma, crosstalk, a little noise); match.json, the
// Colour Correction preset with the chart match fitted to it; match.cube,
// the same correction as a 3D LUT; centres.txt, the patch centres in pixels;
// skewed.png, the chart in perspective through the same cast, and ref.png,
// the same skewed chart lit differently, with skewed-centres.txt.
#include "model/colour_settings.h"
#include "model/json.h"
#include "ui/colourmatch/chart_correction.h"
#include "ui/colourmatch/chart_fit.h"
#include "ui/colourmatch/chart_measurement.h"
#include "ui/colourmatch/colour_charts.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Patch 0's centre and the patch pitch, in pixels.
constexpr double kLeft = 120;
// Centres lie at 120 + 80 × column and 90 + 80 × row. With six columns and four rows the last is
// at (520, 330), inside the 640 × 360 picture.
constexpr double kTop = 90;
constexpr double kPitch = 80;

// Takes and returns Rec. 709 coded values, but works on linear light in between. Gain and gamma
// come first for each channel, then the crosstalk mixes the results, so the order matters.
kvn::ColourTriple cast(const kvn::ColourTriple& rgb)
{
    // Linear white (1, 1, 1) becomes (1.35, 0.85, 0.5) by the gains and about (1.296, 0.856,
    // 0.548) after the crosstalk. Values above 1 are cut off only when the pixels are written.
    constexpr double gains[3] = {1.35, 0.85, 0.5};
    constexpr double crosstalk = 0.04;
    kvn::ColourTriple linear = kvn::rec709ToLinear(rgb);
    // Negative values are raised to 0 first, because std::pow gives NaN for a negative base with a
    // fractional exponent.
    for (std::size_t c = 0; c < 3; ++c)
        linear[c] = gains[c] * std::pow(std::max(linear[c], 0.0), 1.3);
    // The mix goes to a second triple, so that each channel reads the unmixed values of the other
    // two. The weights 0.92, 0.04 and 0.04 add up to 1, so equal channels stay equal.
    kvn::ColourTriple out{};
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = (1 - 2 * crosstalk) * linear[c] + crosstalk * (linear[(c + 1) % 3] + linear[(c + 2) % 3]);
    return kvn::linearToRec709(out);
}

// A warmer, brighter light through a camera without crosstalk.
kvn::ColourTriple otherLight(const kvn::ColourTriple& rgb)
{
    constexpr double gains[3] = {1.1, 0.95, 0.7};
    kvn::ColourTriple linear = kvn::rec709ToLinear(rgb);
    for (std::size_t c = 0; c < 3; ++c)
        linear[c] = gains[c] * std::pow(std::max(linear[c], 0.0), 0.9);
    return kvn::linearToRec709(linear);
}

// The skewed chart's patch-centre corners, in pixels (x0, y0 ... x3, y3).
constexpr double kSkewed[8] = {140, 95, 500, 85, 508, 282, 134, 272};

// Turns the pixel pairs into fractions of the picture: the first corner, (140, 95), becomes about
// (0.219, 0.264). They run clockwise from the top left, the same order main() uses for the
// straight chart.
kvn::ChartCorners skewedCorners()
{
    kvn::ChartCorners corners{};
    for (std::size_t k = 0; k < 4; ++k)
        corners[k] = {kSkewed[2 * k] / kWidth, kSkewed[2 * k + 1] / kHeight};
    return corners;
}

// The chart drawn under the projective map of `corners`, each patch's
// reference colour passed through `light`, with a little noise; 2 x 2
// samples a pixel so that the edges are smooth.
template <class Light>
QImage skewedChart(const kvn::ColourChart& chart, const kvn::ChartCorners& corners, Light light, unsigned seed)
{
    const std::array<double, 8> m = kvn::chartHomography(corners, kvn::ChartOrientation{});
    // The inverse of [[a b c] [d e f] [g h 1]]: picture fractions to chart u, v.
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7];
    // This is the adjugate, not divided by the determinant. The missing factor is the same in all
    // nine numbers and cancels when u and v are divided by w.
    const double inv[9] = {e - f * h, c * h - b, b * f - c * e, f * g - d, a - c * g, c * d - a * f,
                           d * h - e * g, b * g - a * h, a * e - b * d};
    const std::array<kvn::ColourTriple, kvn::kChartPatches> targets = kvn::chartTargets(chart);
    // Here u runs from 0 at the first column's centre to 1 at the last, so with six columns the
    // pitch is 0.2. patchSize is a share of that pitch, and half of it is the reach from the
    // centre.
    const double halfU = chart.patchSize / 2 / (chart.columns - 1);
    const double halfV = chart.patchSize / 2 / (chart.rows - 1);
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    // The seed is fixed, so the same build draws the same noise on every run.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 0.003);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            kvn::ColourTriple sum{};
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    // The four samples lie at 0.25 and 0.75 of the pixel in each direction, then
                    // become picture fractions like the corners.
                    const double px = (x + 0.25 + 0.5 * sx) / kWidth, py = (y + 0.25 + 0.5 * sy) / kHeight;
                    const double w = inv[6] * px + inv[7] * py + inv[8];
                    const double u = (inv[0] * px + inv[1] * py + inv[2]) / w;
                    const double v = (inv[3] * px + inv[4] * py + inv[5]) / w;
                    // The nearest patch may lie outside the chart, for instance column -1 left of
                    // it. The range is therefore checked before the index is used, and the dark
                    // surround stays for such samples and for the gaps.
                    const int column = int(std::lround(u * (chart.columns - 1)));
                    const int row = int(std::lround(v * (chart.rows - 1)));
                    kvn::ColourTriple colour{0.06, 0.06, 0.06};
                    if (column >= 0 && column < chart.columns && row >= 0 && row < chart.rows
                        && std::abs(u - double(column) / (chart.columns - 1)) <= halfU
                        && std::abs(v - double(row) / (chart.rows - 1)) <= halfV)
                        colour = light(targets[std::size_t(row * chart.columns + column)]);
                    for (std::size_t k = 0; k < 3; ++k)
                        sum[k] += colour[k] / 4;
                }
            uchar* px = image.scanLine(y) + x * 3;
            // Without the clamp a bright value would wrap in the 8-bit pixel: 1.02 × 255 rounds to
            // 260, which would be stored as 4.
            for (std::size_t k = 0; k < 3; ++k)
                px[k] = uchar(std::lround(std::clamp(sum[k] + noise(random), 0.0, 1.0) * 255));
        }
    return image;
}

// A short write counts as a failure, so true means that the file took the whole text.
bool writeText(const QString& path, const std::string& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

}  // namespace

// Exits with 2 for a wrong call, 1 when the fit or a file fails, and 0 when all is written.
// cast.png comes before the fit and the rest after it, so a failed fit leaves only that picture.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    const kvn::ColourChart& chart = *kvn::findColourChart(std::string_view("ColorCheckerClassic"));
    // The same targets are drawn through the cast and handed to the fit as its goal, so the fitted
    // correction has to undo the cast.
    const std::array<kvn::ColourTriple, kvn::kChartPatches> targets = kvn::chartTargets(chart);

    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    std::mt19937 random(94);
    std::normal_distribution<double> noise(0, 0.003);
    const double half = chart.patchSize * kPitch / 2;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Pixel centres are at x + 0.5, and the nearest column changes halfway between two
            // centres: x = 159 gives 39.5 / 80 and column 0, x = 160 gives 40.5 / 80 and column 1.
            const int column = int(std::lround((x + 0.5 - kLeft) / kPitch));
            const int row = int(std::lround((y + 0.5 - kTop) / kPitch));
            kvn::ColourTriple colour{0.06, 0.06, 0.06};
            if (column >= 0 && column < chart.columns && row >= 0 && row < chart.rows
                && std::abs(x + 0.5 - kLeft - column * kPitch) <= half && std::abs(y + 0.5 - kTop - row * kPitch) <= half)
                colour = cast(targets[std::size_t(row * chart.columns + column)]);
            uchar* px = image.scanLine(y) + x * 3;
            for (std::size_t c = 0; c < 3; ++c)
                px[c] = uchar(std::lround(std::clamp(colour[c] + noise(random), 0.0, 1.0) * 255));
        }
    if (!image.save(folder.filePath("cast.png"))) {
        std::fprintf(stderr, "cannot write cast.png\n");
        return 1;
    }

    // Measured from the 8-bit picture the program will show.
    kvn::ChartPicture picture{kWidth, kHeight, {}};
    picture.pixels.reserve(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 3; ++x)
            picture.pixels.push_back(float(image.constScanLine(y)[x]) / 255.0f);
    const double right = kLeft + (chart.columns - 1) * kPitch;
    const double bottom = kTop + (chart.rows - 1) * kPitch;
    // These are the centres of the four corner patches, not the chart's outer edges: (0.1875,
    // 0.25) is the first.
    const kvn::ChartCorners corners{{{kLeft / kWidth, kTop / kHeight},
                                     {right / kWidth, kTop / kHeight},
                                     {right / kWidth, bottom / kHeight},
                                     {kLeft / kWidth, bottom / kHeight}}};
    // The orientation is found from the picture instead of being assumed. The measuring, the
    // preset and centres.txt all have to use this same result, or the patches would be numbered
    // differently.
    const kvn::ChartOrientation orientation = kvn::findOrientation(picture, chart, corners);
    const std::vector<kvn::PatchSample> samples = kvn::measurePatches(picture, chart, corners, orientation);
    const kvn::ChartMatch fit = kvn::fitChartMatch(chart, kvn::patchColours(samples), {targets.begin(), targets.end()},
                                                   kvn::patchWeights(samples), {});
    if (!fit.ok) {
        std::fprintf(stderr, "the fit failed: %s\n", fit.message.c_str());
        return 1;
    }
    std::printf("orientation %d%s, mean dE2000 %.2f before, %.2f after (%s)\n", orientation.rotation,
                orientation.mirrored ? " mirrored" : "", fit.meanBefore, fit.meanAfter, fit.message.c_str());

    kvn::ColourCorrection correction;
    // A reference into the correction: what is filled in here is what to_json() writes out below.
    kvn::ColourMatch& match = correction.match;
    match.enabled = true;
    match.chart = chart.id;
    // The rows are joined end to end into one flat list, and the curves, patches and corners are
    // stored in the same way.
    for (const auto& row : fit.correction.matrix)
        match.matrix.insert(match.matrix.end(), row.begin(), row.end());
    for (const auto& curve : fit.correction.curves)
        match.curves.insert(match.curves.end(), curve.begin(), curve.end());
    for (const kvn::PatchSample& s : samples)
        match.patches.insert(match.patches.end(), s.rgb.begin(), s.rgb.end());
    for (const kvn::ChartPoint& p : corners)
        match.corners.insert(match.corners.end(), p.begin(), p.end());
    // One number holds both parts: 4 is added for a mirrored chart, so rotation 1 mirrored is
    // stored as 5.
    match.orientation = orientation.rotation + (orientation.mirrored ? 4 : 0);
    match.deltaEBefore = fit.meanBefore;
    match.deltaEAfter = fit.meanAfter;
    match.date = "2026-12-19 12:00";
    kvn::Json json;
    to_json(json, correction);

    const kvn::ChartCorners skewed = skewedCorners();
    std::string skewedCentres;
    for (int i = 0; i < kvn::kChartPatches; ++i) {
        // skewedChart() draws with the default orientation, so the centres must be taken with the
        // default too, not with the one found for the straight chart.
        const kvn::ChartPoint c = kvn::patchCentre(chart, skewed, kvn::ChartOrientation{}, i);
        // Pixel n covers n to n + 1 and has its centre at n + 0.5, so half a pixel is taken off
        // before rounding to an index.
        skewedCentres += std::to_string(std::lround(c[0] * kWidth - 0.5)) + " "
                         + std::to_string(std::lround(c[1] * kHeight - 0.5)) + "\n";
    }
    // Both pictures use the same corners, so one list of centres serves both. Their seeds differ,
    // so they do not share the same noise.
    if (!skewedChart(chart, skewed, cast, 95).save(folder.filePath("skewed.png"))
        || !skewedChart(chart, skewed, otherLight, 96).save(folder.filePath("ref.png"))
        || !writeText(folder.filePath("skewed-centres.txt"), skewedCentres)) {
        std::fprintf(stderr, "cannot write the skewed charts\n");
        return 1;
    }

    std::string centres;
    for (int i = 0; i < kvn::kChartPatches; ++i) {
        const kvn::ChartPoint c = kvn::patchCentre(chart, corners, orientation, i);
        centres += std::to_string(std::lround(c[0] * kWidth - 0.5)) + " " + std::to_string(std::lround(c[1] * kHeight - 0.5)) + "\n";
    }
    if (!writeText(folder.filePath("match.json"), kvn::dumpJson(json, 2))
        || !writeText(folder.filePath("match.cube"), kvn::writeCube(fit.correction, 33, "cast chart match"))
        || !writeText(folder.filePath("centres.txt"), centres)) {
        std::fprintf(stderr, "cannot write the match files\n");
        return 1;
    }
    return 0;
}
