// The chart finder's steps, in the order findChart runs them.
#include "ui/colourmatch/chart_finder.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Radians, about 0, 6 and 12 degrees to either side. findChart later tries 0.05 more and less
// around each, which covers part of the gaps between them.
constexpr double kFinderTilts[] = {0, -0.105, 0.105, -0.21, 0.21};
// Ratio of the vertical to the horizontal patch pitch, for charts that appear squeezed or
// stretched.
constexpr double kFinderAspects[] = {0.88, 0.94, 1, 1.06, 1.13};
constexpr int kSums = 7;  // R, G, B, R², G², B², valid

// One placement of the chart's grid on the reduced picture. The centre is in the unturned picture,
// while the pitches run along the grid's own axes; a lower score is better.
struct GridCandidate {
    double score = 0;
    double centreX = 0;  // reduced pixels
    double centreY = 0;
    double pitchX = 0;
    double pitchY = 0;
    double tilt = 0;
    int across = 0;  // patches along the grid's x
    int down = 0;
};

// The picture box-averaged by `factor`, at most 384 pixels across.
ChartPicture reducedPicture(const ChartPicture& picture, int factor)
{
    // Whole division drops the pixels at the right and bottom that do not fill a complete block.
    ChartPicture reduced{picture.width / factor, picture.height / factor, {}};
    reduced.pixels.assign(std::size_t(reduced.width) * std::size_t(reduced.height) * 3, 0.0f);
    const double cells = double(factor) * factor;
    for (int y = 0; y < reduced.height; ++y)
        for (int x = 0; x < reduced.width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int yy = y * factor; yy < (y + 1) * factor; ++yy)
                for (int xx = x * factor; xx < (x + 1) * factor; ++xx)
                    for (std::size_t c = 0; c < 3; ++c)
                        sum[c] += picture.pixels[(std::size_t(yy) * std::size_t(picture.width) + std::size_t(xx)) * 3 + c];
            float* out = reduced.pixels.data() + (std::size_t(y) * std::size_t(reduced.width) + std::size_t(x)) * 3;
            for (std::size_t c = 0; c < 3; ++c)
                out[c] = float(sum[c] / cells);
        }
    return reduced;
}

// Summed-area table of the reduced picture turned by a tilt about its centre:
// entry (x, y) sums the turned pixels left of column x and above row y.
class TurnedSums {
public:
    // Samples the picture once per turned pixel, so that afterwards the sums over any upright box
    // cost four lookups, whatever its size. Pixels that fall outside the picture add nothing, not
    // even to the valid count, which is how probeBox notices them.
    TurnedSums(const ChartPicture& reduced, double tilt)
        : width(reduced.width)
        , height(reduced.height)
        , sums(std::size_t(width + 1) * std::size_t(height + 1) * kSums, 0.0)
    {
        const double co = std::cos(tilt);
        const double si = std::sin(tilt);
        std::array<double, kSums> row{};
        for (int y = 1; y <= height; ++y) {
            row.fill(0);
            for (int x = 1; x <= width; ++x) {
                // Table entry x closes pixel x - 1, whose centre lies at x - 0.5. The turn is
                // taken about the picture's centre, and gridFinalists and turnedAbout must use the
                // same direction of rotation to map positions back.
                const double dx = x - 0.5 - width / 2.0;
                const double dy = y - 0.5 - height / 2.0;
                const double sx = dx * co - dy * si + width / 2.0;
                const double sy = dx * si + dy * co + height / 2.0;
                if (sx >= 0 && sx <= width && sy >= 0 && sy <= height) {
                    const ColourTriple rgb = samplePicture(reduced, sx, sy);
                    for (std::size_t c = 0; c < 3; ++c) {
                        row[c] += rgb[c];
                        row[c + 3] += rgb[c] * rgb[c];
                    }
                    row[6] += 1;
                }
                double* entry = at(x, y);
                const double* above = at(x, y - 1);
                // `row` holds the sums of this row up to x, and the entry above holds all earlier
                // rows. Row 0 and column 0 stay zero, so boxes at the edge need no special case.
                for (std::size_t k = 0; k < kSums; ++k)
                    entry[k] = above[k] + row[k];
            }
        }
    }

    // The seven sums over columns left..right-1 and rows top..bottom-1.
    std::array<double, kSums> box(int left, int top, int right, int bottom) const
    {
        std::array<double, kSums> out{};
        const double* a = at(right, bottom);
        const double* b = at(left, bottom);
        const double* c = at(right, top);
        const double* d = at(left, top);
        for (std::size_t k = 0; k < kSums; ++k)
            out[k] = a[k] - b[k] - c[k] + d[k];
        return out;
    }

    // Declared before `sums`, whose initialiser reads both; members are initialised in the order
    // of declaration.
    const int width;
    const int height;

private:
    double* at(int x, int y) { return sums.data() + (std::size_t(y) * std::size_t(width + 1) + std::size_t(x)) * kSums; }
    const double* at(int x, int y) const
    {
        return sums.data() + (std::size_t(y) * std::size_t(width + 1) + std::size_t(x)) * kSums;
    }

    std::vector<double> sums;
};

// What a grid sums over its probe boxes: each box's channel means, the sum
// of their squares, the sum of its channel variances, and whether any part
// of it lies outside the turned picture.
struct BoxSums {
    std::array<double, 3> mean{};
    double squaredMeans = 0;
    double variance = 0;
    int outside = 0;

    // A sign of -1 takes a box out again, which the sliding sums in gridFinalists rely on.
    // `outside` then counts boxes, so removing the last bad one brings it back to exactly 0.
    void add(const BoxSums& o, double sign)
    {
        for (std::size_t c = 0; c < 3; ++c)
            mean[c] += sign * o.mean[c];
        squaredMeans += sign * o.squaredMeans;
        variance += sign * o.variance;
        outside += sign > 0 ? o.outside : -o.outside;
    }
};

// A box side from centre - half to centre + half, rounded and held inside 0..limit.
std::pair<int, int> boxSide(double centre, double half, int limit)
{
    return {std::clamp(int(std::lround(centre - half)), 0, limit), std::clamp(int(std::lround(centre + half)), 0, limit)};
}

// Turns the raw sums of one box into means and variances. The area is at least 1, so an empty box
// does not divide by zero; having no valid pixels, it is marked as outside.
BoxSums probeBox(const TurnedSums& sums, std::pair<int, int> across, std::pair<int, int> down)
{
    const auto [left, right] = across;
    const auto [top, bottom] = down;
    const double area = std::max(double(right - left) * double(bottom - top), 1.0);
    const std::array<double, kSums> s = sums.box(left, top, right, bottom);
    BoxSums box;
    box.outside = s[6] < area - 0.5 ? 1 : 0;
    for (std::size_t c = 0; c < 3; ++c) {
        box.mean[c] = s[c] / area;
        box.squaredMeans += box.mean[c] * box.mean[c];
        // Mean of squares less square of the mean; rounding can push this slightly below zero in a
        // flat box, hence the floor.
        box.variance += std::max(s[c + 3] / area - box.mean[c] * box.mean[c], 0.0);
    }
    return box;
}

// Scores a grid position from the sums over its `cells` boxes; none when a
// box leaves the turned picture or the patches are too alike.
std::optional<double> gridScore(const BoxSums& grid, double cells)
{
    if (grid.outside > 0)
        return std::nullopt;
    // Becomes the variance of the patch means across the grid, added up over the channels: the
    // mean of their squares less the square of their mean.
    double between = grid.squaredMeans / cells;
    for (std::size_t c = 0; c < 3; ++c)
        between -= (grid.mean[c] / cells) * (grid.mean[c] / cells);
    if (between < 0.004)
        return std::nullopt;
    // Low when the boxes are even inside and differ from one another. The added 0.0004 keeps
    // perfectly flat boxes in order by contrast: with no variance, a spread of 0.04 scores 0.01
    // and one of 0.08 scores 0.005.
    return (grid.variance / cells + 0.0004) / between;
}

// The best four grids of every pitch, over the five tilts and both grid orientations.
std::vector<GridCandidate> gridFinalists(const ChartPicture& reduced, const ColourChart& chart)
{
    std::vector<GridCandidate> finalists;
    const double w = reduced.width;
    const double h = reduced.height;
    for (double tilt : kFinderTilts) {
        const TurnedSums sums(reduced, tilt);
        const double co = std::cos(tilt);
        const double si = std::sin(tilt);
        for (const auto& [nx, ny] : {std::pair{chart.columns, chart.rows}, std::pair{chart.rows, chart.columns}}) {
            // An upper bound that leaves out the aspect; the exact fit is tested for each aspect
            // below. If it is under 7, this orientation gives no candidates.
            const double largest = std::min(h / (ny - 0.4), w / (nx - 0.4));
            for (double p = 7; p <= largest; p *= 1.06) {
                std::vector<GridCandidate> ofPitch;
                for (double aspect : kFinderAspects) {
                    const double q = p * aspect;
                    // Half a probe box. At 0.28 of the pitch a box spans 56 percent of it, which
                    // keeps the box off the borders between patches when the grid is well placed.
                    const double b = 0.28 * p;
                    const double ex = (nx - 1) * p;
                    const double ey = (ny - 1) * q;
                    const double step = std::max(0.25 * p, 1.0);
                    if (h < ey + 2 * b || !(ex + 2 * b <= w))
                        continue;
                    // Grid positions lie `step` apart and a patch pitch is four steps, so
                    // neighbouring positions share their boxes: each box is probed once
                    // (the pitch is at least 7, so the step is a quarter pitch).
                    const int columnsOfPositions = int(std::floor((w - ex - 2 * b) / step)) + 1;
                    const int rowsOfPositions = int(std::floor((h - ey - 2 * b) / step)) + 1;
                    const int boxColumns = columnsOfPositions + 4 * (nx - 1);
                    std::vector<std::pair<int, int>> columnSides(static_cast<std::size_t>(boxColumns));
                    for (int m = 0; m < boxColumns; ++m)
                        columnSides[std::size_t(m)] = boxSide(b + m * step, b, sums.width);
                    // Per box row, the sums over the nx boxes of each position, slid
                    // along four boxes (one pitch) at a time.
                    std::vector<BoxSums> rowSums(std::size_t(rowsOfPositions) * std::size_t(ny) * std::size_t(columnsOfPositions));
                    std::vector<BoxSums> row(static_cast<std::size_t>(boxColumns));
                    for (int n = 0; n < rowsOfPositions; ++n)
                        for (int j = 0; j < ny; ++j) {
                            // The vertical pitch q is not a whole number of steps in general, so
                            // rows are not shared between positions: each pair of position n and
                            // patch row j is probed separately.
                            const std::pair<int, int> rowSide = boxSide(b + n * step + j * q, b, sums.height);
                            for (int m = 0; m < boxColumns; ++m)
                                row[std::size_t(m)] = probeBox(sums, columnSides[std::size_t(m)], rowSide);
                            // rowSums is laid out by position row n, then patch row j, then
                            // position column m; the summing loop below uses the same index.
                            BoxSums* out = &rowSums[(std::size_t(n) * std::size_t(ny) + std::size_t(j)) * std::size_t(columnsOfPositions)];
                            for (int m = 0; m < columnsOfPositions; ++m) {
                                // The first four positions have no neighbour one pitch to the left
                                // and are summed in full.
                                if (m < 4) {
                                    out[m] = {};
                                    for (int i = 0; i < nx; ++i)
                                        out[m].add(row[std::size_t(m + 4 * i)], 1);
                                } else {
                                    // Moving one pitch right drops the first box and gains one at
                                    // the end. With nx = 6, position 5 takes position 1's boxes 1,
                                    // 5, ... 21, removes box 1 and adds box 25.
                                    out[m] = out[m - 4];
                                    out[m].add(row[std::size_t(m - 4)], -1);
                                    out[m].add(row[std::size_t(m + 4 * (nx - 1))], 1);
                                }
                            }
                        }
                    const double cells = double(nx) * ny;
                    for (int n = 0; n < rowsOfPositions; ++n)
                        for (int m = 0; m < columnsOfPositions; ++m) {
                            BoxSums grid;
                            for (int j = 0; j < ny; ++j)
                                grid.add(rowSums[(std::size_t(n) * std::size_t(ny) + std::size_t(j)) * std::size_t(columnsOfPositions)
                                                 + std::size_t(m)],
                                         1);
                            const std::optional<double> score = gridScore(grid, cells);
                            if (!score)
                                continue;
                            // The grid's centre relative to the picture's centre in turned
                            // coordinates; the next statement turns it back into the reduced
                            // picture.
                            const double dx = b + m * step + ex / 2 - w / 2;
                            const double dy = b + n * step + ey / 2 - h / 2;
                            ofPitch.push_back({*score, dx * co - dy * si + w / 2, dx * si + dy * co + h / 2, p, q, tilt, nx, ny});
                        }
                }
                // Four survive for each combination of tilt, orientation and pitch, chosen across
                // all aspects. Keeping some from each pitch lets the colour comparison in
                // findChart decide between sizes, which this score alone does not see.
                const std::size_t kept = std::min<std::size_t>(4, ofPitch.size());
                std::partial_sort(ofPitch.begin(), ofPitch.begin() + std::ptrdiff_t(kept), ofPitch.end(),
                                  [](const GridCandidate& a, const GridCandidate& b) { return a.score < b.score; });
                finalists.insert(finalists.end(), ofPitch.begin(), ofPitch.begin() + std::ptrdiff_t(kept));
            }
        }
    }
    return finalists;
}

// Turns an offset given along the grid's axes and adds the grid's centre. The tilt is a separate
// argument because findChart also tries tilts next to the candidate's own.
ChartPoint turnedAbout(const GridCandidate& g, double tilt, double ox, double oy)
{
    return {ox * std::cos(tilt) - oy * std::sin(tilt) + g.centreX, ox * std::sin(tilt) + oy * std::cos(tilt) + g.centreY};
}

// The mean colour of each grid cell, 25 samples around its centre, cell (i, j) at i + j * across.
std::vector<ColourTriple> cellColours(const ChartPicture& reduced, const GridCandidate& g, double tilt)
{
    std::vector<ColourTriple> cells;
    for (int j = 0; j < g.down; ++j)
        for (int i = 0; i < g.across; ++i) {
            ColourTriple sum{};
            for (int a = -2; a <= 2; ++a)
                for (int c = -2; c <= 2; ++c) {
                    // Offsets are counted from the middle of the grid: with six cells across, the
                    // first centre lies 2.5 pitches to the left. The samples reach 0.2 of a pitch
                    // to each side, inside the probed box.
                    const ChartPoint at = turnedAbout(g, tilt, (i - (g.across - 1) / 2.0 + 0.1 * a) * g.pitchX,
                                                      (j - (g.down - 1) / 2.0 + 0.1 * c) * g.pitchY);
                    const ColourTriple rgb = samplePicture(reduced, at[0], at[1]);
                    for (std::size_t k = 0; k < 3; ++k)
                        sum[k] += rgb[k] / 25;
                }
            cells.push_back(sum);
        }
    return cells;
}

// The cells laid out as the chart's patches, rows and columns flipped as
// `layout` says (bit 0 and bit 1), transposed when the grid lies across.
std::vector<ColourTriple> asPatches(const std::vector<ColourTriple>& cells, const GridCandidate& g,
                                    const ColourChart& chart, int layout)
{
    std::vector<ColourTriple> patches(kChartPatches);
    // When the grid lies across, its x axis runs along the chart's rows, so i and j change roles.
    // For a chart of 6 columns and 4 rows and layout 0, cell (1, 2) is cells[2 * 4 + 1] and
    // becomes row 1, column 2, patch 8.
    const bool upright = g.across == chart.columns;
    for (int j = 0; j < g.down; ++j)
        for (int i = 0; i < g.across; ++i) {
            int row = 0;
            int column = 0;
            if (upright) {
                row = (layout & 2) ? g.down - 1 - j : j;
                column = (layout & 1) ? g.across - 1 - i : i;
            } else {
                row = (layout & 2) ? g.across - 1 - i : i;
                column = (layout & 1) ? g.down - 1 - j : j;
            }
            // Each patch is filled exactly once, because findChart has checked that columns times
            // rows equals kChartPatches.
            patches[std::size_t(row * chart.columns + column)] = cells[std::size_t(j * g.across + i)];
        }
    return patches;
}

}  // namespace

// Looks for the chart by structure on a small copy, then picks among the finalists by colour, and
// finally refines and measures on the full picture. The early failures leave `corners` and `score`
// untouched; a failure of the last test has already written both, so callers must go by the return
// value. `score` may be null.
bool findChart(const ChartPicture& picture, const ColourChart& chart, ChartCorners& corners, double* score)
{
    if (picture.width <= 31 || picture.height <= 31 || chart.columns * chart.rows != kChartPatches)
        return false;
    // Rounds up, so the reduced width never exceeds 384: 1920 gives 2303 / 384 = 5 and a width of
    // 384, while 1921 gives 6 and a width of 320.
    const int factor = std::max(1, (picture.width + 383) / 384);
    const ChartPicture reduced = reducedPicture(picture, factor);
    const std::vector<GridCandidate> finalists = gridFinalists(reduced, chart);
    if (finalists.empty())
        return false;

    const std::array<ColourTriple, kChartPatches> references = chartTargets(chart);
    const std::vector<ColourTriple> targets(references.begin(), references.end());
    double best = 1e30;
    ChartCorners found{};
    for (const GridCandidate& g : finalists)
        for (double tilt : {g.tilt - 0.05, g.tilt, g.tilt + 0.05}) {
            const std::vector<ColourTriple> cells = cellColours(reduced, g, tilt);
            for (int layout = 0; layout < 4; ++layout) {
                const double error = affineFitError(asPatches(cells, g, chart, layout), targets);
                // Written as a negation so that an error that is not a number is skipped as well.
                if (!(error < best))
                    continue;
                best = error;
                // Half the distance between the outermost patch centres, so the corners found are
                // the centres of the corner patches, not the edges of the chart.
                const double ex = (g.across - 1) * g.pitchX / 2;
                const double ey = (g.down - 1) * g.pitchY / 2;
                const std::array<ChartPoint, 4> grid = {turnedAbout(g, tilt, -ex, -ey), turnedAbout(g, tilt, ex, -ey),
                                                        turnedAbout(g, tilt, ex, ey), turnedAbout(g, tilt, -ex, ey)};
                // Multiplying by the factor returns to full pixels, and the division makes
                // fractions of the picture: x = 96 at factor 5 in a 1920 wide picture becomes 480
                // / 1920 = 0.25.
                for (std::size_t k = 0; k < 4; ++k)
                    found[k] = {grid[k][0] * factor / picture.width, grid[k][1] * factor / picture.height};
            }
        }
    // `best` still has its huge starting value, or one nearly as large, when no fit was usable.
    if (best > 1e20)
        return false;

    corners = found;
    // The winning layout is not kept: the orientation is worked out afresh on the full picture
    // from the corners. It has to come before refineCorners and the measurement, which both take
    // it.
    const ChartOrientation orientation = findOrientation(picture, chart, corners);
    refineCorners(picture, chart, corners, orientation);
    // Measured again after the refinement, so the verdict rests on the corners handed back and not
    // on the coarse search.
    const double finalScore = affineFitError(patchColours(measurePatches(picture, chart, corners, orientation)), targets);
    if (score)
        *score = finalScore;
    return finalScore < 15;
}

}  // namespace kvn
