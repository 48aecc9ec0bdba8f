/*
 * Turns four corner handles on a picture into patch colours with a quality mark. chartHomography
 * maps chart coordinates, in which the centres of the corner patches are 0 and 1, to fractions of
 * the picture; the measuring functions sample through that map with samplePicture. findOrientation
 * measures under each way of laying the chart on the handles and keeps the one whose colours fit
 * the references best, while refineCorners shifts the handles until the patches look most even.
 * patchWeights and patchColours then split the samples into lists in patch order, the form the fit
 * takes. solveLinear is the shared equation solver, and nothing is kept between calls.
 */
#include "ui/colourmatch/chart_measurement.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Unmirrored layouts come first: findOrientation replaces its best only on a strictly lower error,
// so a tie goes to the earlier entry.
constexpr std::array<ChartOrientation, 8> kOrientationsInTrialOrder = {{
    {0, false}, {1, false}, {2, false}, {3, false}, {0, true}, {1, true}, {2, true}, {3, true}}};

// The handle at corner k of the unit square ((0,0), (1,0), (1,1), (0,1)).
int handleOfCorner(const ChartOrientation& o, int k)
{
    // Mirroring walks round the corners the other way. The added 4 is needed because % keeps the
    // sign: rotation 0, mirrored, corner 1 gives -1 and so handle 3.
    const int turned = o.mirrored ? o.rotation - k : o.rotation + k;
    return ((turned % 4) + 4) % 4;
}

// Applies the projective map, whose ninth coefficient is fixed at 1, and returns fractions of the
// picture, not pixels.
ChartPoint mapped(const std::array<double, 8>& m, double u, double v)
{
    double w = m[6] * u + m[7] * v + 1;
    // On the map's horizon the divisor would be zero; the nudge gives a huge but finite point,
    // which the callers' range checks or clamping deal with.
    if (std::abs(w) < 1e-12)
        w = 1e-12;
    return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
}

// Chart coordinates of a patch centre.
ChartPoint chartCoordinates(const ColourChart& chart, int patch)
{
    // Patches are numbered row by row. With 6 columns, patch 8 is column 2 of row 1, so u is 2 / 5
    // = 0.4. A single row or column sits in the middle.
    const int column = patch % chart.columns;
    const int row = patch / chart.columns;
    return {chart.columns < 2 ? 0.5 : double(column) / (chart.columns - 1),
            chart.rows < 2 ? 0.5 : double(row) / (chart.rows - 1)};
}

// Half the sampling window in chart coordinates: the central half of the printed patch.
ChartPoint sampleHalfSize(const ColourChart& chart)
{
    // patchSize is a share of the pitch, and a quarter of it on each side makes the half. With 0.8
    // and 6 columns this is 0.04, where one pitch is 0.2.
    return {chart.patchSize * 0.25 / std::max(chart.columns - 1, 1), chart.patchSize * 0.25 / std::max(chart.rows - 1, 1)};
}

// Scales each axis by its own size first, since equal fractions are different lengths in a picture
// that is not square.
double pixelDistance(const ChartPicture& picture, const ChartPoint& a, const ChartPoint& b)
{
    return std::hypot((b[0] - a[0]) * picture.width, (b[1] - a[1]) * picture.height);
}

double medianOfSorted(const std::vector<double>& sorted)
{
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Nearest rank without interpolation: of 25 values, 0.84 picks index 20 and 0.16 index 4. The list
// must be sorted and not empty.
double percentileOfSorted(const std::vector<double>& sorted, double p)
{
    const long at = std::lround(double(sorted.size() - 1) * p);
    return sorted[std::min(std::size_t(at), sorted.size() - 1)];
}

// Samples a square grid inside the patch's window and reduces it to a median colour, a noise
// figure and the two flags that patchWeights reads.
PatchSample measureOne(const ChartPicture& picture, const ColourChart& chart, const std::array<double, 8>& map,
                       int patch)
{
    const ChartPoint centre = chartCoordinates(chart, patch);
    const ChartPoint half = sampleHalfSize(chart);
    const double across = pixelDistance(picture, mapped(map, centre[0] - half[0], centre[1]),
                                        mapped(map, centre[0] + half[0], centre[1]));
    const double down = pixelDistance(picture, mapped(map, centre[0], centre[1] - half[1]),
                                      mapped(map, centre[0], centre[1] + half[1]));
    PatchSample sample;
    // Across and down span the window, which is half the patch, so doubling gives the patch's
    // shorter side in pixels.
    sample.sizePx = 2 * std::min(across, down);
    const double longer = std::max(across, down);
    // About one sample per pixel along the longer side, within 5 to 24. The cap before rounding
    // keeps huge lengths in the range of lround, and a length that is not finite falls back to 5.
    const int n = std::isfinite(longer) ? int(std::clamp(std::lround(std::min(longer, 1e6)), 5L, 24L)) : 5;

    std::array<std::vector<double>, 3> channels;
    int high = 0;
    int low = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Samples lie at cell centres and so inside the window: with n = 5 they sit at -0.8,
            // -0.4, 0, 0.4 and 0.8 of the half size.
            const double u = ((i + 0.5) * 2 / n - 1) * half[0] + centre[0];
            const double v = ((j + 0.5) * 2 / n - 1) * half[1] + centre[1];
            const ChartPoint at = mapped(map, u, v);
            const double x = at[0] * picture.width;
            const double y = at[1] * picture.height;
            // Written so that a point that is not a number is left out as well.
            if (!(x >= 0 && y >= 0 && x <= picture.width && y <= picture.height))
                continue;
            const ColourTriple rgb = samplePicture(picture, x, y);
            if (!std::isfinite(rgb[0]) || !std::isfinite(rgb[1]) || !std::isfinite(rgb[2]))
                continue;
            // Counts points, not channels: one channel at the limit is enough, because its true
            // value is then unknown.
            high += std::max({rgb[0], rgb[1], rgb[2]}) >= 0.992;
            low += std::min({rgb[0], rgb[1], rgb[2]}) <= 0.002;
            for (std::size_t c = 0; c < 3; ++c)
                channels[c].push_back(rgb[c]);
        }

    const std::size_t count = channels[0].size();
    if (count == 0) {
        sample.excluded = true;
        return sample;
    }
    for (std::size_t c = 0; c < 3; ++c) {
        std::vector<double>& values = channels[c];
        std::sort(values.begin(), values.end());
        sample.rgb[c] = medianOfSorted(values);
        // Half the distance between the 16th and 84th percentile equals one standard deviation for
        // normal noise, but a few specks hardly move it. The worst channel counts.
        sample.noise = std::max(sample.noise, (percentileOfSorted(values, 0.84) - percentileOfSorted(values, 0.16)) / 2);
    }
    // More than a third of the points at either limit rules the patch out. Multiplying avoids the
    // rounding of an integer division: of 25 points, 9 exclude it and 8 do not.
    sample.excluded = 3 * std::size_t(high) > count || 3 * std::size_t(low) > count;
    sample.notUniform = sample.noise > 0.08;
    return sample;
}

// Solves the affine map of the measured colours onto the targets and returns
// the mean CIE76 distance of its predictions; none for a singular system.
std::optional<double> affineError(const std::vector<ColourTriple>& measured, const std::vector<ColourTriple>& targets)
{
    // Normal equations of a least-squares fit with four unknowns per output channel: three colour
    // weights and a constant. The matrix is the same for all three channels; just the right-hand
    // side differs.
    std::vector<double> a(16, 0.0);
    std::array<std::vector<double>, 3> b;
    b.fill(std::vector<double>(4, 0.0));
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const std::array<double, 4> x{measured[i][0], measured[i][1], measured[i][2], 1.0};
        for (std::size_t r = 0; r < 4; ++r) {
            for (std::size_t c = 0; c < 4; ++c)
                a[r * 4 + c] += x[r] * x[c];
            for (std::size_t ch = 0; ch < 3; ++ch)
                b[ch][r] += x[r] * targets[i][ch];
        }
    }
    // d * 5 steps along the diagonal of the 4x4 matrix. The small addition keeps the system
    // solvable when the colours do not span all four unknowns, for instance when all are alike.
    for (std::size_t d = 0; d < 4; ++d)
        a[d * 5] += 1e-6;
    std::array<std::vector<double>, 3> beta;
    for (std::size_t ch = 0; ch < 3; ++ch) {
        std::optional<std::vector<double>> solved = solveLinear(a, b[ch], 4);
        if (!solved)
            return std::nullopt;
        beta[ch] = std::move(*solved);
    }
    // Avoids dividing by zero. No patches thus score a perfect 0, so a caller that compares errors
    // has to check the number of patches itself.
    if (measured.empty())
        return 0.0;
    double sum = 0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        ColourTriple predicted{};
        for (std::size_t ch = 0; ch < 3; ++ch)
            predicted[ch] = std::clamp(beta[ch][0] * measured[i][0] + beta[ch][1] * measured[i][1]
                                           + beta[ch][2] * measured[i][2] + beta[ch][3],
                                       0.0, 1.0);
        const ColourTriple p = rec709ToLab(predicted);
        const ColourTriple t = rec709ToLab(targets[i]);
        sum += std::sqrt((p[0] - t[0]) * (p[0] - t[0]) + (p[1] - t[1]) * (p[1] - t[1]) + (p[2] - t[2]) * (p[2] - t[2]));
    }
    return sum / double(measured.size());
}

double uniformityValue(const ColourTriple& rgb)
{
    return rgb[0] + rgb[1] + rgb[2] + 0.5 * std::abs(rgb[0] - rgb[1]) + 0.5 * std::abs(rgb[2] - rgb[1]);
}

}  // namespace

// Closed-form map of the unit square onto the four handles, taken in the order the orientation
// gives. Inserting (1, 0) yields (x1 + g * x1) / (1 + g) = x1, and the other corners work out
// likewise.
std::array<double, 8> chartHomography(const ChartCorners& corners, const ChartOrientation& orientation)
{
    std::array<ChartPoint, 4> p{};
    for (int k = 0; k < 4; ++k)
        p[std::size_t(k)] = corners[std::size_t(handleOfCorner(orientation, k))];
    const auto [x0, y0] = p[0];
    const auto [x1, y1] = p[1];
    const auto [x2, y2] = p[2];
    const auto [x3, y3] = p[3];
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    const double den = (x1 - x2) * (y3 - y2) - (x3 - x2) * (y1 - y2);
    double g = 0;
    double h = 0;
    // Both sums are zero for a parallelogram, which needs no perspective terms. A vanishing
    // denominator means collapsed corners; g and h then stay 0 and the map is affine instead of
    // dividing by zero.
    if (!((std::abs(sx) < 1e-12 && std::abs(sy) < 1e-12) || std::abs(den) < 1e-15)) {
        g = (sx * (y3 - y2) - (x3 - x2) * sy) / den;
        h = ((x1 - x2) * sy - sx * (y1 - y2)) / den;
    }
    return {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h};
}

ChartPoint patchCentre(const ColourChart& chart, const ChartCorners& corners, const ChartOrientation& orientation,
                       int patch)
{
    const ChartPoint uv = chartCoordinates(chart, patch);
    return mapped(chartHomography(corners, orientation), uv[0], uv[1]);
}

// The corners of the sampling window in picture fractions, in order round the window, so they can
// be joined as an outline. It is the window measureOne samples, not the printed patch.
std::array<ChartPoint, 4> patchSampleQuad(const ColourChart& chart, const ChartCorners& corners,
                                          const ChartOrientation& orientation, int patch)
{
    const std::array<double, 8> map = chartHomography(corners, orientation);
    const auto [u, v] = chartCoordinates(chart, patch);
    const auto [hu, hv] = sampleHalfSize(chart);
    return {mapped(map, u - hu, v - hv), mapped(map, u + hu, v - hv), mapped(map, u + hu, v + hv),
            mapped(map, u - hu, v + hv)};
}

ColourTriple samplePicture(const ChartPicture& picture, double x, double y)
{
    // The finite test has to come before the conversion to int below, which is undefined for such
    // values.
    if (picture.width < 1 || picture.height < 1 || !std::isfinite(x) || !std::isfinite(y))
        return {0, 0, 0};
    // Pixel centres lie at half coordinates, so x = 2.25 becomes 1.75 and blends pixel 1 with 25 %
    // and pixel 2 with 75 %. Points outside the picture take the nearest edge pixel.
    const double px = std::clamp(x - 0.5, 0.0, double(picture.width - 1));
    const double py = std::clamp(y - 0.5, 0.0, double(picture.height - 1));
    const int x0 = int(px);
    const int y0 = int(py);
    const int x1 = std::min(x0 + 1, picture.width - 1);
    const int y1 = std::min(y0 + 1, picture.height - 1);
    const double fx = px - x0;
    const double fy = py - y0;
    const auto at = [&](int xi, int yi, std::size_t c) {
        // Three interleaved values per pixel, row by row; the index is computed in size_t so that
        // a large picture does not overflow int.
        return double(picture.pixels[(std::size_t(yi) * std::size_t(picture.width) + std::size_t(xi)) * 3 + c]);
    };
    ColourTriple out{};
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = (1 - fy) * ((1 - fx) * at(x0, y0, c) + fx * at(x1, y0, c))
                 + fy * ((1 - fx) * at(x0, y1, c) + fx * at(x1, y1, c));
    return out;
}

std::vector<PatchSample> measurePatches(const ChartPicture& picture, const ColourChart& chart,
                                        const ChartCorners& corners, const ChartOrientation& orientation)
{
    // The list has full length from the start and keeps patch order; an empty picture returns it
    // with default samples.
    std::vector<PatchSample> samples(kChartPatches);
    if (picture.width < 1 || picture.height < 1)
        return samples;
    const std::array<double, 8> map = chartHomography(corners, orientation);
    for (int i = 0; i < kChartPatches; ++i)
        samples[std::size_t(i)] = measureOne(picture, chart, map, i);
    return samples;
}

std::vector<double> patchWeights(const std::vector<PatchSample>& samples)
{
    std::vector<double> weights;
    weights.reserve(samples.size());
    // Exclusion wins over unevenness. An uneven patch keeps a quarter of the weight, since its
    // median may still be useful.
    for (const PatchSample& s : samples)
        weights.push_back(s.excluded ? 0.0 : s.notUniform ? 0.25 : 1.0);
    return weights;
}

std::vector<ColourTriple> patchColours(const std::vector<PatchSample>& samples)
{
    std::vector<ColourTriple> colours;
    colours.reserve(samples.size());
    for (const PatchSample& s : samples)
        colours.push_back(s.rgb);
    return colours;
}

double affineFitError(const std::vector<ColourTriple>& measured, const std::vector<ColourTriple>& targets)
{
    // A system that cannot be solved gets a huge error, so a caller looking for the lowest value
    // ranks it last.
    return affineError(measured, targets).value_or(1e9);
}

// Gaussian elimination on its own copies of a row-major n x n matrix and the right-hand side, so
// callers can reuse theirs. For 2x + y = 4 and 4x + 4y = 12 the second row becomes the pivot, the
// other reduces to -y = -2, and substitution gives y = 2, x = 1.
std::optional<std::vector<double>> solveLinear(std::vector<double> matrix, std::vector<double> rhs, int n)
{
    const auto at = [&](int r, int c) -> double& { return matrix[std::size_t(r * n + c)]; };
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        // Taking the largest entry as pivot keeps the factors at 1 or below, which limits rounding
        // errors.
        for (int r = col + 1; r < n; ++r)
            if (std::abs(at(r, col)) > std::abs(at(pivot, col)))
                pivot = r;
        // Written so that a pivot that is not a number fails as well.
        if (!(std::abs(at(pivot, col)) >= 1e-14))
            return std::nullopt;
        if (pivot != col) {
            for (int c = 0; c < n; ++c)
                std::swap(at(pivot, c), at(col, c));
            std::swap(rhs[std::size_t(pivot)], rhs[std::size_t(col)]);
        }
        for (int r = col + 1; r < n; ++r) {
            const double factor = at(r, col) / at(col, col);
            for (int c = col; c < n; ++c)
                at(r, c) -= factor * at(col, c);
            rhs[std::size_t(r)] -= factor * rhs[std::size_t(col)];
        }
    }
    std::vector<double> x(std::size_t(n), 0.0);
    // Works upwards from the last row, as each row needs the unknowns to its right.
    for (int r = n - 1; r >= 0; --r) {
        double sum = rhs[std::size_t(r)];
        for (int c = r + 1; c < n; ++c)
            sum -= at(r, c) * x[std::size_t(c)];
        x[std::size_t(r)] = sum / at(r, r);
    }
    return x;
}

ChartOrientation findOrientation(const ChartPicture& picture, const ColourChart& chart, const ChartCorners& corners,
                                 double* error)
{
    const std::array<ColourTriple, kChartPatches> references = chartTargets(chart);
    ChartOrientation best;
    double bestError = 1e30;
    // Each layout is measured afresh, since it assigns other places to the patches. The affine fit
    // absorbs exposure and colour cast, so the error shows how well the arrangement of colours
    // agrees.
    for (const ChartOrientation& orientation : kOrientationsInTrialOrder) {
        const std::vector<PatchSample> samples = measurePatches(picture, chart, corners, orientation);
        std::vector<ColourTriple> measured;
        std::vector<ColourTriple> targets;
        for (int i = 0; i < kChartPatches; ++i)
            if (!samples[std::size_t(i)].excluded) {
                measured.push_back(samples[std::size_t(i)].rgb);
                targets.push_back(references[std::size_t(i)]);
            }
        // Four unknowns per channel could match a handful of patches in almost any layout, so a
        // low error would prove little.
        if (measured.size() < 8)
            continue;
        const std::optional<double> e = affineError(measured, targets);
        if (e && *e < bestError) {
            bestError = *e;
            best = orientation;
        }
    }
    // If no layout could be scored, the error is 1e30 and the returned orientation is the default
    // one; the caller has to check for that.
    if (error)
        *error = bestError;
    return best;
}

// Sums each patch's mean absolute deviation from its own average. It is low when the windows lie
// within single patches and grows when they touch a border.
double patchUniformityCost(const ChartPicture& picture, const ColourChart& chart, const ChartCorners& corners,
                           const ChartOrientation& orientation)
{
    const std::array<double, 8> map = chartHomography(corners, orientation);
    // Covers 88 % of the printed patch, far more than the window used for measuring, so that a
    // small shift of the corners already reaches an edge and raises the cost.
    const double du = chart.patchSize * 0.44 / std::max(chart.columns - 1, 1);
    const double dv = chart.patchSize * 0.44 / std::max(chart.rows - 1, 1);
    constexpr int kGrid = 9;
    double total = 0;
    std::array<double, kGrid * kGrid> values{};
    for (int patch = 0; patch < kChartPatches; ++patch) {
        const auto [uc, vc] = chartCoordinates(chart, patch);
        double mean = 0;
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const ChartPoint at = mapped(map, ((i + 0.5) * 2 / kGrid - 1) * du + uc, ((j + 0.5) * 2 / kGrid - 1) * dv + vc);
                const double value = uniformityValue(samplePicture(picture, at[0] * picture.width, at[1] * picture.height));
                values[std::size_t(j * kGrid + i)] = value;
                mean += value;
            }
        mean /= kGrid * kGrid;
        double deviation = 0;
        for (double value : values)
            deviation += std::abs(value - mean);
        total += deviation / (kGrid * kGrid);
    }
    return total;
}

// Tries small moves of one handle at a time and keeps those that lower patchUniformityCost.
// Changes the corners in place and returns the largest move in pitches, or 0 when it leaves them
// alone.
double refineCorners(const ChartPicture& picture, const ColourChart& chart, ChartCorners& corners,
                     const ChartOrientation& orientation)
{
    if (picture.width < 1 || picture.height < 1)
        return 0;
    const std::array<double, 8> map = chartHomography(corners, orientation);
    const ChartPoint origin = mapped(map, 0, 0);
    // The shorter pixel distance from the first patch to its neighbours, which scales both the
    // steps and the limit below.
    const double pitch = std::min(pixelDistance(picture, origin, mapped(map, 1.0 / std::max(chart.columns - 1, 1), 0)),
                                  pixelDistance(picture, origin, mapped(map, 0, 1.0 / std::max(chart.rows - 1, 1))));
    // Patches this small offer too few pixels for a search; the negated test also catches a pitch
    // that is not a number.
    if (!(pitch >= 6))
        return 0;

    constexpr std::array<std::array<int, 2>, 8> kDirections = {
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
    const ChartCorners start = corners;
    double best = patchUniformityCost(picture, chart, corners, orientation);
    // Coarse steps first, then halved. A step size gets up to three passes and ends early when a
    // whole pass brings nothing.
    for (double step : {0.16, 0.08, 0.04, 0.02})
        for (int pass = 0; pass < 3; ++pass) {
            bool improved = false;
            for (std::size_t handle = 0; handle < 4; ++handle)
                for (const auto& [dx, dy] : kDirections) {
                    ChartCorners trial = corners;
                    trial[handle][0] += dx * step * pitch / picture.width;
                    trial[handle][1] += dy * step * pitch / picture.height;
                    // Measured from the starting point, not from the last move, so the moves
                    // cannot add up. A grid shifted by a full pitch would look almost as even, and
                    // this limit keeps the search on its own patches.
                    if (pixelDistance(picture, trial[handle], start[handle]) > 0.35 * pitch)
                        continue;
                    const double cost = patchUniformityCost(picture, chart, trial, orientation);
                    // The margin stops rounding noise from counting as progress. An accepted trial
                    // is the base for the next direction at once.
                    if (cost < best - 1e-9) {
                        best = cost;
                        corners = trial;
                        improved = true;
                    }
                }
            if (!improved)
                break;
        }
    double moved = 0;
    for (std::size_t handle = 0; handle < 4; ++handle)
        moved = std::max(moved, pixelDistance(picture, corners[handle], start[handle]) / pitch);
    return moved;
}

}  // namespace kvn
