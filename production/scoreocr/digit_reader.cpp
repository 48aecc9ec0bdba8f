// The seven-segment reader: normalise, blur, threshold (a few candidates in
// automatic mode), close the gaps of LED dots and segment breaks, find the
// digit band, the colons and the character cells, and sample the segments
// of every cell.
#include "production/scoreocr/digit_reader.h"

#include "production/scoreocr/ocr_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn::ocr {

// Turns a grey picture of a display into text with a confidence, the glyph boxes and the mask they
// were read from. readDigits runs the chain unturned, fits a line through the digits it found and
// may run it again turned by that slope. Each pass resamples the picture, then gives one mask per
// threshold to a MaskReader, whose band and column counts must be filled in order: findBand,
// findColons, readCells. matchSegments and otsuThreshold keep no state. estimateSkew shares the
// normalising step but reads no digits; it only returns a slant.
GreyImage::GreyImage(std::int32_t w, std::int32_t h, std::uint8_t fill)
    : width(w), height(h), pixels(w > 0 && h > 0 ? std::size_t(w) * std::size_t(h) : 0, fill)
{
}

namespace {

constexpr int kRows = 96;  // every picture is read at this height

double clampUnit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// A stretch of neighbouring rows or columns, both ends included. sum stays 0 except in findBand,
// which collects lit pixels in it.
struct Run {
    int start = 0;
    int end = 0;  // inclusive
    long sum = 0;
    int length() const { return end - start + 1; }
};

// Runs of true entries; a gap of up to `gap` false entries joins two runs.
template <class Lit>
std::vector<Run> runsOf(int count, int gap, Lit lit)
{
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        if (!lit(i))
            continue;
        // With gap 1, true entries at 3, 4 and 6 give the single run 3..6; with gap 0 they give
        // 3..4 and 6..6.
        if (!runs.empty() && i - runs.back().end - 1 <= gap)
            runs.back().end = i;
        else
            runs.push_back({i, i, 0});
    }
    return runs;
}

// The picture at 96 rows, straightened by `skew` and turned by `rotation`
// (degrees), with `margin` blank columns each side for the shear. `inside`
// (when given) marks the pixels sampled from the picture.
GreyImage normaliseDigits(const GreyImage& source, bool dark, double skew, double rotation, int& margin,
                          std::vector<bool>* inside = nullptr)
{
    GreyImage picture = source;
    // Inverts dark digits on a light ground, so that the later steps can take bright pixels as
    // lit.
    if (dark)
        for (std::uint8_t& v : picture.pixels)
            v = std::uint8_t(255 - v);
    // Tall pictures are first averaged in blocks of k x k, because the bilinear step reads just
    // four pixels per sample and would skip the rest. A height of 400 gives k = 2 and 200 rows;
    // below 384 nothing is shrunk.
    const int k = picture.height / 192;
    if (k >= 2) {
        GreyImage shrunk(std::max(1, picture.width / k), std::max(1, picture.height / k));
        for (int y = 0; y < shrunk.height; ++y)
            for (int x = 0; x < shrunk.width; ++x) {
                int sum = 0;
                // The clamps matter for a picture narrower than k, whose last column is then
                // counted several times.
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        sum += picture.at(std::min(x * k + dx, picture.width - 1),
                                          std::min(y * k + dy, picture.height - 1));
                shrunk.at(x, y) = std::uint8_t(sum / (k * k));
            }
        picture = std::move(shrunk);
    }
    const int w = picture.width;
    const int h = picture.height;
    // Relative to the shrunk picture, unlike the scale that readAtRotation reports, which refers
    // to the picture it was given.
    const double scale = double(kRows) / h;
    const double t = std::tan(std::clamp(skew, -40.0, 40.0) * std::numbers::pi / 180.0);
    // A row lies less than 48 from the middle, so the shear shifts it by less than 48 * t columns.
    // At 10 degrees t is about 0.176, 8.46 rounds up to 9 and the margin is 11.
    margin = int(std::ceil(std::abs(t) * 48)) + 2;
    // A 640 x 480 picture has been shrunk to 320 x 240, so the scale is 0.4 and the content 128
    // columns wide. The cap at 4000 limits memory; the scale stays the same, so an extremely wide
    // picture loses columns at its right end.
    const int content = std::clamp(roundHalfAway(w * scale), 1, 4000);
    GreyImage out(content + 2 * margin, kRows, 0);
    if (inside)
        inside->assign(out.pixels.size(), false);
    const double c = std::cos(rotation * std::numbers::pi / 180.0);
    const double n = std::sin(rotation * std::numbers::pi / 180.0);
    const double half = content / 2.0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Works backwards from each output pixel to its place in the picture, so the output
            // has no holes: first the shear, which is zero at mid-height, then the turn about the
            // centre. The 0.5 terms convert between pixel indexes and pixel centres. A positive
            // skew samples the upper rows further right, which straightens digits that lean to the
            // right.
            const double u = (x - margin + 0.5) + (48 - (y + 0.5)) * t - half;
            const double v = (y + 0.5) - 48;
            double sx = (half + u * c - v * n) / scale - 0.5;
            double sy = (48 + u * n + v * c) / scale - 0.5;
            // Half a pixel beyond the outermost centres still belongs to the border pixels; the
            // clamps below bring it back into range. Anything further out stays 0, which is dark
            // after the inversion too.
            if (sx < -0.5 || sy < -0.5 || sx > w - 0.5 || sy > h - 0.5)
                continue;
            if (inside)
                (*inside)[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = true;
            sx = std::clamp(sx, 0.0, double(w - 1));
            sy = std::clamp(sy, 0.0, double(h - 1));
            const int x0 = int(std::floor(sx));
            const int y0 = int(std::floor(sy));
            const int x1 = std::min(x0 + 1, w - 1);
            const int y1 = std::min(y0 + 1, h - 1);
            const double fx = sx - x0;
            const double fy = sy - y0;
            const double top = picture.at(x0, y0) * (1 - fx) + picture.at(x1, y0) * fx;
            const double bottom = picture.at(x0, y1) * (1 - fx) + picture.at(x1, y1) * fx;
            out.at(x, y) = std::uint8_t(std::clamp(roundHalfAway(top * (1 - fy) + bottom * fy), 0, 255));
        }
    return out;
}

GreyImage boxBlur(const GreyImage& in)
{
    // A 3 x 3 mean in two passes, with border pixels repeated at the edges. Each pass rounds down,
    // so 1, 1 and 0 average to 0.
    GreyImage across(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            across.at(x, y) = std::uint8_t((in.at(std::max(x - 1, 0), y) + in.at(x, y) +
                                            in.at(std::min(x + 1, in.width - 1), y)) / 3);
    GreyImage out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.at(x, y) = std::uint8_t((across.at(x, std::max(y - 1, 0)) + across.at(x, y) +
                                         across.at(x, std::min(y + 1, in.height - 1))) / 3);
    return out;
}

// A square maximum (`grow`) or minimum filter of side 2r + 1, rows then
// columns, windows clipped at the edges.
GreyImage squareFilter(const GreyImage& in, int r, bool grow)
{
    auto pick = [grow](std::uint8_t a, std::uint8_t b) { return grow ? std::max(a, b) : std::min(a, b); };
    GreyImage across(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            std::uint8_t v = in.at(x, y);
            for (int d = std::max(0, x - r); d <= std::min(in.width - 1, x + r); ++d)
                v = pick(v, in.at(d, y));
            across.at(x, y) = v;
        }
    GreyImage out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            std::uint8_t v = across.at(x, y);
            for (int d = std::max(0, y - r); d <= std::min(in.height - 1, y + r); ++d)
                v = pick(v, across.at(x, d));
            out.at(x, y) = v;
        }
    return out;
}

// The segment windows: fractions across and down the cell.
struct SegmentWindow {
    // A horizontal bar is measured by the columns that hold a lit pixel, an upright one by the
    // rows. A thin stroke thus counts as much as a thick one.
    bool horizontal;
    double a1, a2, b1, b2;
};
// The horizontal windows cover just the middle 40 % of the width, to keep the uprights at the
// sides out of their count.
constexpr SegmentWindow kSegments[7] = {
    {true, 0.30, 0.70, 0.00, 0.24},   // a top
    {false, 0.65, 1.00, 0.18, 0.42},  // b upper right
    {false, 0.65, 1.00, 0.58, 0.82},  // c lower right
    {true, 0.30, 0.70, 0.76, 1.00},   // d bottom
    {false, 0.00, 0.35, 0.58, 0.82},  // e lower left
    {false, 0.00, 0.35, 0.18, 0.42},  // f upper left
    {true, 0.30, 0.70, 0.36, 0.64},   // g middle
};

struct Pattern {
    char ch;
    int bits;  // bit 0 = a ... bit 6 = g
};
// 6, 7 and 9 have two entries each, for displays that draw them with or without one end bar or
// hook; matchSegments uses the nearer one. As an example, 91 = 64 + 16 + 8 + 2 + 1 lights g, e, d,
// b and a, the shape of a 2.
constexpr Pattern kPatterns[] = {
    {'0', 63}, {'1', 6},  {'2', 91},  {'3', 79},  {'4', 102}, {'5', 109}, {'6', 125},
    {'6', 124}, {'7', 7}, {'7', 39},  {'8', 127}, {'9', 111}, {'9', 103}, {'-', 64},
};

// Reads one mask, which it holds by reference, so the mask must stay alive and unmoved until
// read() returns. The helpers share the band and the column counts that read() sets up.
class MaskReader {
public:
    MaskReader(const GreyImage& mask, int digits) : mask_(mask), digits_(digits) {}

    DigitRead read()
    {
        DigitRead out;
        const int W = mask_.width;
        const int H = mask_.height;
        std::vector<long> rowCount(std::size_t(H), 0);
        long total = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x)
                rowCount[std::size_t(y)] += lit(x, y);
            total += rowCount[std::size_t(y)];
        }
        // Too little light for a digit: at least 12 lit pixels and one in 400 are needed, so a
        // mask of 150 x 96 needs 36. empty is cleared only at the end of a successful read.
        if (total < std::max(12L, long(W) * H / 400))
            return out;
        if (!findBand(rowCount))
            return out;
        out.rowTop = top_;
        out.rowBottom = bottom_;

        // Counts rows of the band only, so light above or below the digits can't bridge the space
        // between two cells.
        colCount_.assign(std::size_t(W), 0);
        for (int x = 0; x < W; ++x)
            for (int y = top_; y <= bottom_; ++y)
                colCount_[std::size_t(x)] += lit(x, y);
        // Colons come first: findColons zeroes the columns it claims, and readCells then sees a
        // space there instead of a cell.
        std::vector<DigitGlyph> colons = findColons();
        std::vector<DigitGlyph> glyphs = readCells();
        glyphs.insert(glyphs.end(), colons.begin(), colons.end());
        // Puts the colons, which were appended at the end, back between the digits. keepRightmost
        // and the text rely on this order from left to right.
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const DigitGlyph& a, const DigitGlyph& b) { return a.x < b.x; });
        keepRightmost(glyphs);
        if (glyphs.empty())
            return out;
        // The text is only as sure as its least sure glyph.
        out.confidence = 1.0;
        for (const DigitGlyph& g : glyphs) {
            out.text += g.ch;
            out.confidence = std::min(out.confidence, g.confidence);
        }
        out.empty = false;
        out.glyphs = std::move(glyphs);
        return out;
    }

    // Segment sampling of one cell, for the split-digit test too.
    DigitGlyph classify(int x0, int x1, int y0, int y1) const
    {
        DigitGlyph g;
        const int w = x1 - x0 + 1;
        const int h = y1 - y0 + 1;
        for (int s = 0; s < 7; ++s) {
            const SegmentWindow& win = kSegments[s];
            // Floor at the start and ceil minus one at the end take in each pixel that the window
            // touches. For the top bar of a cell 50 wide these are columns 15 to 34, counted from
            // x0.
            const int c0 = x0 + int(std::floor(w * win.a1));
            const int c1 = std::min(x0 + int(std::ceil(w * win.a2)) - 1, x1);
            const int r0 = y0 + int(std::floor(h * win.b1));
            const int r1 = std::min(y0 + int(std::ceil(h * win.b2)) - 1, y1);
            if (c1 < c0 || r1 < r0)
                continue;
            int hits = 0;
            if (win.horizontal) {
                for (int x = c0; x <= c1; ++x)
                    hits += anyInColumn(x, r0, r1);
                g.segments[std::size_t(s)] = float(double(hits) / (c1 - c0 + 1));
            } else {
                for (int y = r0; y <= r1; ++y)
                    hits += anyInRow(y, c0, c1);
                g.segments[std::size_t(s)] = float(double(hits) / (r1 - r0 + 1));
            }
        }
        const SegmentMatch match = matchSegments(g.segments);
        g.x = x0;
        g.width = w;
        g.y = y0;
        g.height = h;
        g.ch = match.ch;
        g.confidence = match.confidence;
        return g;
    }

private:
    // Gives 1 or 0 rather than a bool, so that callers can add it up.
    int lit(int x, int y) const { return mask_.at(x, y) ? 1 : 0; }
    bool anyInColumn(int x, int y0, int y1) const
    {
        for (int y = y0; y <= y1; ++y)
            if (lit(x, y))
                return true;
        return false;
    }
    bool anyInRow(int y, int x0, int x1) const
    {
        for (int x = x0; x <= x1; ++x)
            if (lit(x, y))
                return true;
        return false;
    }
    // Band height in rows, valid once findBand has run. Size limits are fractions of it, so they
    // hold for large and small digits alike.
    double B() const { return bottom_ - top_ + 1; }

    // Groups lit rows into runs, joins runs that lie close together and takes the one with the
    // most light as the band. Returns false, with the band unset, when no row is lit enough.
    bool findBand(const std::vector<long>& rowCount)
    {
        const int W = mask_.width;
        const int H = mask_.height;
        // A row counts from one lit pixel per 200 columns on: 640 columns need 3, and narrow masks
        // need 1.
        const long needed = std::max(1, W / 200);
        std::vector<Run> runs = runsOf(H, 4, [&](int y) { return rowCount[std::size_t(y)] >= needed; });
        if (runs.empty())
            return false;
        std::vector<Run> joined;
        joined.push_back(runs.front());
        for (std::size_t i = 1; i < runs.size(); ++i) {
            Run& current = joined.back();
            const Run& next = runs[i];
            const int between = next.start - current.end - 1;
            const double shorter = std::min(current.length(), next.length());
            // Bridges the dark rows between the bars of a digit. The limit is 0.6 of the shorter
            // run, or 4 rows if that is more, and never over a quarter of the picture. Runs of 30
            // and 20 rows join across 10 dark rows but not across 13. A joined run keeps growing,
            // so its length includes the gaps already bridged.
            if (between <= std::max(0.6 * shorter, 4.0) && between <= 0.25 * H)
                current.end = next.end;
            else
                joined.push_back(next);
        }
        // Light is summed after the joining, so a digit broken into bars competes as a whole. On a
        // tie the upper run stays.
        for (Run& run : joined)
            for (int y = run.start; y <= run.end; ++y)
                run.sum += rowCount[std::size_t(y)];
        const Run* best = &joined.front();
        for (const Run& run : joined)
            if (run.sum > best->sum)
                best = &run;
        top_ = best->start;
        bottom_ = best->end;
        const int b = bottom_ - top_ + 1;
        // A flat band, such as that of a lone minus sign, is widened to 0.6 of the height about
        // its centre, or the mark would be measured against its own thickness. With H = 96, rows
        // 45..50 become 20..76.
        if (b < H / 3) {
            const int target = std::min(6 * H / 10, H);
            top_ = std::max(0, top_ - (target - b) / 2);
            bottom_ = std::min(top_ + target, H) - 1;
        }
        return true;
    }

    // The lit row runs of column x within the band, relative to the band's top.
    std::vector<Run> columnRuns(int x, int gap) const
    {
        return runsOf(bottom_ - top_ + 1, gap, [&](int r) { return lit(x, top_ + r) != 0; });
    }

    // A column through a colon has exactly two lit runs of similar length, one in the upper and
    // one in the lower half, balanced about the middle. In a band of 80 rows, runs 20..27 and
    // 52..59 pass: each is 0.1 of the band, and the centres 0.29 and 0.69 average 0.49.
    bool isColonColumn(int x) const
    {
        const std::vector<Run> runs = columnRuns(x, 2);
        if (runs.size() != 2)
            return false;
        const double b = B();
        const double l0 = runs[0].length();
        const double l1 = runs[1].length();
        for (const double l : {l0, l1})
            if (l < 0.05 * b || l > 0.25 * b)
                return false;
        if (std::max(l0, l1) > 2.5 * std::min(l0, l1))
            return false;
        const double c0 = (runs[0].start + runs[0].end) / 2.0 / b;
        const double c1 = (runs[1].start + runs[1].end) / 2.0 / b;
        if (!(c0 > 0.15 && c0 < 0.45) || !(c1 > 0.55 && c1 < 0.85))
            return false;
        return std::abs((c0 + c1) / 2 - 0.5) <= 0.12;
    }

    // True when the column has light and all of it lies within 3 rows of a dot. findColons uses it
    // to take in the rounded sides of the dots, where the runs are too short for isColonColumn. A
    // blank column gives false and so ends the widening.
    bool nearDots(int x, const std::vector<Run>& dots) const
    {
        bool any = false;
        for (int r = 0; r <= bottom_ - top_; ++r) {
            if (!lit(x, top_ + r))
                continue;
            any = true;
            bool close = false;
            for (const Run& dot : dots)
                close = close || (r >= dot.start - 3 && r <= dot.end + 3);
            if (!close)
                return false;
        }
        return any;
    }

    // Columns outside the mask count as dark, and so do those of a colon already taken.
    bool columnLit(int x) const { return x >= 0 && x < mask_.width && colCount_[std::size_t(x)] > 0; }

    std::vector<DigitGlyph> findColons()
    {
        std::vector<DigitGlyph> colons;
        const int W = mask_.width;
        const double b = B();
        int x = 0;
        while (x < W) {
            if (!isColonColumn(x)) {
                ++x;
                continue;
            }
            const int c0 = x;
            int c1 = x;
            while (true) {
                // Steps over a single failing column, so one ragged column doesn't split the colon
                // in two.
                if (c1 + 1 < W && isColonColumn(c1 + 1))
                    ++c1;
                else if (c1 + 2 < W && isColonColumn(c1 + 2))
                    c1 += 2;
                else
                    break;
            }
            const std::vector<Run> dots = columnRuns((c0 + c1) / 2, 2);
            int start = c0;
            int end = c1;
            while (start - 1 >= 0 && nearDots(start - 1, dots))
                --start;
            while (end + 1 < W && nearDots(end + 1, dots))
                ++end;
            // Light in the two columns next to both ends means that the dots lie inside a larger
            // shape, such as a digit with broken strokes. Contact on one side alone is accepted.
            const bool boxedIn = start - 2 >= 0 && end + 2 < W && columnLit(start - 1) && columnLit(start - 2) &&
                                 columnLit(end + 1) && columnLit(end + 2);
            const int width = end - start + 1;
            // The width must also suit a colon: in a band of 70 rows, 3 to 24 columns.
            if (!boxedIn && width <= 0.35 * b && width >= std::max(0.04 * b, 2.0)) {
                DigitGlyph colon;
                colon.x = start;
                colon.width = width;
                colon.ch = ':';
                colon.confidence = 1.0;
                colons.push_back(colon);
                for (int c = start; c <= end; ++c)
                    colCount_[std::size_t(c)] = 0;
                x = end + 1;
            } else {
                // Continues after the tested stretch, so that a rejected one isn't measured again
                // from its next column.
                x = c1 + 1;
            }
        }
        return colons;
    }

    // Takes a narrow cell for a 1 and judges it by height alone, since the segment windows need a
    // cell of digit width. A share of lit band rows of 0.55 or less gives confidence 0 and 0.85 or
    // more gives 1; 56 of 80 rows, a share of 0.7, gives 0.5.
    DigitGlyph one(int x0, int x1) const
    {
        DigitGlyph g;
        int n = 0;
        int first = -1;
        int last = -1;
        for (int y = top_; y <= bottom_; ++y)
            if (anyInRow(y, x0, x1)) {
                ++n;
                first = first < 0 ? y : first;
                last = y;
            }
        g.x = x0;
        g.width = x1 - x0 + 1;
        // first is still -1 when no row is lit; the box then gets row 0 and height 0.
        g.y = std::max(first, 0);
        g.height = first < 0 ? 0 : last - first + 1;
        g.ch = '1';
        g.segments[1] = g.segments[2] = float(n / B());
        g.confidence = clampUnit((n / B() - 0.55) / 0.3);
        return g;
    }

    // Lit row runs (absolute rows) within the band and columns x0..x1.
    std::vector<Run> cellRows(int x0, int x1, int gap) const
    {
        std::vector<Run> runs = runsOf(bottom_ - top_ + 1, gap, [&](int r) { return anyInRow(top_ + r, x0, x1); });
        for (Run& run : runs) {
            run.start += top_;
            run.end += top_;
        }
        return runs;
    }

    std::vector<DigitGlyph> readCells() const
    {
        const double b = B();
        const int W = mask_.width;
        // A column needs one lit pixel per 40 band rows, so 2 in a band of 80.
        const long needed = std::max(1, int(b) / 40);
        std::vector<Run> cells = runsOf(W, 1, [&](int x) { return colCount_[std::size_t(x)] >= needed; });

        // The median width of cells that can be one digit sets the measure for splitting below.
        // Cells under 0.3 of the band, such as a 1 or a point, and cells wider than the band would
        // distort it and are left out.
        std::vector<int> widths;
        for (const Run& cell : cells)
            if (cell.length() >= 0.3 * b && cell.length() <= b)
                widths.push_back(cell.length());
        std::sort(widths.begin(), widths.end());
        const double typical = widths.empty() ? 0.6 * b : widths[widths.size() / 2];

        std::vector<Run> merged;
        for (std::size_t i = 0; i < cells.size();) {
            // Two narrow neighbours can be the sides of one digit whose bars are weak, so the
            // joined box is classified as a trial. A real pair of 1s lights b, c, e and f, which
            // is equally far from 0 and from 4; that gives confidence 0, and the cells stay apart.
            if (i + 1 < cells.size() && cells[i].length() < 0.3 * b && cells[i + 1].length() < 0.3 * b &&
                cells[i + 1].end - cells[i].start + 1 <= 1.2 * std::max(0.45 * b, typical)) {
                const DigitGlyph g = classify(cells[i].start, cells[i + 1].end, top_, bottom_);
                if (g.ch != '1' && g.confidence >= 0.5) {
                    merged.push_back({cells[i].start, cells[i + 1].end, 0});
                    i += 2;
                    continue;
                }
            }
            merged.push_back(cells[i]);
            ++i;
        }

        std::vector<DigitGlyph> glyphs;
        for (const Run& cell : merged) {
            const std::vector<Run> rows = cellRows(cell.start, cell.end, 1);
            if (rows.empty())
                continue;
            const int m = cell.length();
            const int v = rows.back().end - rows.front().start + 1;
            const double t = (rows.front().start + rows.back().end) / 2.0;
            // Catches a colon that findColons turned down, for instance because its dots are
            // unevenly placed.
            if (m < 0.35 * b && rows.size() == 2 && rows[0].length() < 0.25 * b && rows[0].length() < 2 * m &&
                rows[1].length() < 0.25 * b && rows[1].length() < 2 * m) {
                glyphs.push_back(mark(cell, ':'));
            } else if (v < 0.4 * b) {
                // Low cells are marks. Specks are dropped, a wide one near mid-height is a minus
                // sign and one near the bottom a point. Whatever fits neither is dropped as well.
                if (m < 0.05 * b && v < 0.05 * b)
                    continue;
                if (m > 1.3 * v && t > top_ + 0.3 * b && t < top_ + 0.7 * b)
                    glyphs.push_back(mark(cell, '-'));
                else if (t > top_ + 0.68 * b)
                    glyphs.push_back(mark(cell, '.'));
            } else if (m < 0.3 * b) {
                glyphs.push_back(one(cell.start, cell.end));
            } else {
                // A cell over 1.5 typical widths is taken for touching digits and cut into equal
                // parts. With a typical width of 40, a cell of 85 gives 2 parts; the cut at 42.5
                // rounds to 43, so they cover offsets 0..42 and 43..84. Each cut is computed from
                // the cell's start, so rounding leaves neither gaps nor overlaps.
                const int parts = m > 1.5 * typical ? std::max(2, roundHalfAway(m / typical)) : 1;
                for (int k = 0; k < parts; ++k) {
                    const int x0 = cell.start + roundHalfAway(double(k) * m / parts);
                    const int x1 = cell.start + roundHalfAway(double(k + 1) * m / parts) - 1;
                    if (x1 < x0)
                        continue;
                    if (x1 - x0 + 1 < 0.3 * b) {
                        glyphs.push_back(one(x0, x1));
                        continue;
                    }
                    // The box is fitted to the digit's own rows when they span at least 0.7 of the
                    // band, which allows for a digit that sits a little higher or lower. A shorter
                    // one is sampled over the whole band, or its few lit bars would be stretched
                    // to the height of a full digit.
                    const std::vector<Run> lines = cellRows(x0, x1, 2);
                    if (!lines.empty() && lines.back().end - lines.front().start + 1 >= 0.7 * b)
                        glyphs.push_back(classify(x0, x1, lines.front().start, lines.back().end));
                    else
                        glyphs.push_back(classify(x0, x1, top_, bottom_));
                }
            }
        }
        return glyphs;
    }

    // A mark gets columns but no rows, which is enough for ordering it. Its confidence of 1 can't
    // pull down that of the text.
    static DigitGlyph mark(const Run& cell, char ch)
    {
        DigitGlyph g;
        g.x = cell.start;
        g.width = cell.length();
        g.ch = ch;
        g.confidence = 1.0;
        return g;
    }

    // Counts digits from the right and cuts off everything up to the first surplus one. With
    // digits_ = 2, 1:23 first becomes :23, and the loop at the end removes the colon left in
    // front. A leading minus sign is kept.
    void keepRightmost(std::vector<DigitGlyph>& glyphs) const
    {
        if (digits_ <= 0)
            return;
        int counted = 0;
        for (int i = int(glyphs.size()) - 1; i >= 0; --i) {
            if (glyphs[std::size_t(i)].ch >= '0' && glyphs[std::size_t(i)].ch <= '9' && ++counted > digits_) {
                glyphs.erase(glyphs.begin(), glyphs.begin() + i + 1);
                break;
            }
        }
        while (!glyphs.empty() && !(glyphs.front().ch >= '0' && glyphs.front().ch <= '9') && glyphs.front().ch != '-')
            glyphs.erase(glyphs.begin());
    }

    const GreyImage& mask_;
    // Number of digits to keep; 0 or less keeps them all.
    int digits_;
    int top_ = 0;
    int bottom_ = 0;
    // Lit pixels per column inside the band, with the columns of accepted colons set to 0.
    std::vector<long> colCount_;
};

DigitRead readAtThreshold(const GreyImage& smooth, int threshold, int gap, int digits)
{
    GreyImage mask(smooth.width, smooth.height);
    for (std::size_t i = 0; i < mask.pixels.size(); ++i)
        mask.pixels[i] = smooth.pixels[i] > threshold ? 255 : 0;
    // Growing and then shrinking by the same amount fills dark gaps of up to 2 * gap pixels and
    // puts the outer edges back where they were: a gap of 2 closes 4 pixels.
    if (gap > 0)
        mask = squareFilter(squareFilter(mask, gap, true), gap, false);
    DigitRead read = MaskReader(mask, digits).read();
    read.threshold = threshold;
    // Moved only now, because the MaskReader above refers to this mask while it reads.
    read.mask = std::move(mask);
    return read;
}

// The grey range of the picture's own pixels, away from the blank margin
// that the blur smears into its edge (with the margin counted, every flat
// picture would look contrasted).
int contrastRange(const GreyImage& smooth, const std::vector<bool>& inside)
{
    // Positions beyond the image count as outside, so the neighbour test below needs no bounds
    // checks of its own.
    auto within = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < smooth.width && y < smooth.height &&
               inside[std::size_t(y) * std::size_t(smooth.width) + std::size_t(x)];
    };
    int lo = 255, hi = 0, looseLo = 255, looseHi = 0;
    for (int y = 0; y < smooth.height; ++y)
        for (int x = 0; x < smooth.width; ++x) {
            if (!within(x, y))
                continue;
            const int v = smooth.at(x, y);
            looseLo = std::min(looseLo, v);
            looseHi = std::max(looseHi, v);
            // A core pixel has its whole 3 x 3 neighbourhood inside, which is just what boxBlur
            // averaged for it, so no blank margin is mixed into its value.
            bool core = true;
            for (int dy = -1; dy <= 1 && core; ++dy)
                for (int dx = -1; dx <= 1 && core; ++dx)
                    core = within(x + dx, y + dy);
            if (core) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    // Without a core pixel, as in a picture very few pixels wide, lo stays above hi. The range of
    // the inside pixels is used then, or 0 if there are none.
    if (hi >= lo)
        return hi - lo;
    return looseHi >= looseLo ? looseHi - looseLo : 0;
}

DigitRead readAtRotation(const GreyImage& picture, const DigitParams& params, double rotation)
{
    int margin = 0;
    std::vector<bool> inside;
    const GreyImage smooth =
        boxBlur(normaliseDigits(picture, params.dark, params.skew, rotation, margin, &inside));
    // A negative joinGaps means automatic: 2 here, and in automatic threshold mode 4 as a second
    // try. Given values are capped at 12.
    const int gap = params.joinGaps < 0 ? 2 : std::min(params.joinGaps, 12);
    DigitRead chosen;
    if (params.threshold > 0) {
        chosen = readAtThreshold(smooth, std::min(params.threshold, 254), gap, params.digits);
    } else {
        // With so little contrast a threshold would only split noise into shapes. The result is
        // then an empty read with a dark mask.
        if (contrastRange(smooth, inside) < 40) {
            chosen.threshold = 255;
            chosen.mask = GreyImage(smooth.width, smooth.height, 0);
        } else {
            const int t1 = otsuThreshold(smooth, 0, 255);
            // Splits the pixels above t1 once more, which can separate bright segments from the
            // glow around them.
            const int t2 = otsuThreshold(smooth, t1 + 1, 255);
            std::vector<int> candidates;
            // The candidates never decrease, so comparing with the last one is enough to drop
            // duplicates: t1 = 100 and t2 = 101 give 100 for the middle one too.
            for (const int t : {t1, (t1 + t2) / 2, t2})
                if (candidates.empty() || candidates.back() != t)
                    candidates.push_back(t);
            std::vector<int> gaps = {gap};
            if (params.joinGaps < 0)
                gaps.push_back(4);
            bool first = true;
            for (const int g : gaps) {
                std::vector<DigitRead> reads;
                double best = 0;
                for (const int t : candidates) {
                    reads.push_back(readAtThreshold(smooth, std::clamp(t, 1, 254), g, params.digits));
                    best = std::max(best, reads.back().confidence);
                }
                const DigitRead* choice = &reads.front();
                // The last read within 0.15 of the best wins, which favours the higher threshold
                // with its thinner, better separated strokes. Confidences of 0.80, 0.70 and 0.60
                // pick the second.
                for (const DigitRead& read : reads)
                    if (!read.empty && read.confidence >= best - 0.15)
                        choice = &read;
                // The wider gap must win by more than 0.1, because closing more can also fill the
                // spaces that tell digits apart.
                if (first || choice->confidence > chosen.confidence + 0.1)
                    chosen = *choice;
                first = false;
            }
        }
    }
    chosen.scale = double(kRows) / picture.height;
    chosen.margin = margin;
    return chosen;
}

// The slope of the row of digits in r0, in degrees.
double rowTilt(const DigitRead& read)
{
    // Fits a least-squares line through the centres of the digit boxes. Rows count downwards, so a
    // positive result means that the digits sink towards the right.
    const double band = read.rowBottom - read.rowTop + 1;
    std::vector<std::pair<double, double>> centres;
    // Marks have no row extent, and a 1 is boxed by its lit rows alone, so neither gives a
    // dependable centre.
    for (const DigitGlyph& g : read.glyphs)
        if (g.ch >= '0' && g.ch <= '9' && g.ch != '1' && g.height >= 0.3 * band)
            centres.emplace_back(g.x + g.width / 2.0, g.y + g.height / 2.0);
    // A line through two centres would follow any error in them exactly, so fewer than three count
    // as level.
    if (centres.size() < 3)
        return 0;
    double mx = 0;
    double my = 0;
    for (const auto& [x, y] : centres) {
        mx += x;
        my += y;
    }
    mx /= double(centres.size());
    my /= double(centres.size());
    double sxy = 0;
    double sxx = 0;
    for (const auto& [x, y] : centres) {
        sxy += (x - mx) * (y - my);
        sxx += (x - mx) * (x - mx);
    }
    // Centres at (10, 40), (60, 43) and (110, 46) give a slope of 3 / 50 = 0.06, or about 3.4
    // degrees.
    const double slope = sxx == 0 ? 0 : sxy / sxx;
    return std::atan(slope) * 180.0 / std::numbers::pi;
}

}  // namespace

// Finds the character whose pattern is nearest to the seven coverages, by the sum of their
// absolute differences. Partly lit segments thus add to the distance in proportion instead of
// being forced on or off.
SegmentMatch matchSegments(const std::array<float, 7>& coverage)
{
    double distance[11];  // '0'..'9', then '-'
    std::fill(std::begin(distance), std::end(distance), 1e9);
    for (const Pattern& p : kPatterns) {
        double d = 0;
        for (int s = 0; s < 7; ++s)
            d += std::abs(coverage[std::size_t(s)] - ((p.bits >> s) & 1 ? 1.0 : 0.0));
        const int index = p.ch == '-' ? 10 : p.ch - '0';
        // Of two shapes for one digit the nearer counts, so they don't compete as rivals in the
        // confidence below.
        distance[index] = std::min(distance[index], d);
    }
    int best = 0;
    // On a tie the lower digit stays, and the minus sign must be strictly nearer than any digit.
    for (int i = 1; i < 10; ++i)
        if (distance[i] < distance[best])
            best = i;
    if (distance[10] < distance[best])
        best = 10;
    double other = 1e9;
    for (int i = 0; i < 11; ++i)
        if (i != best)
            other = std::min(other, distance[i]);
    const double d = distance[best];
    // The confidence is the smaller of two measures: the lead over the runner-up, full at 0.8, and
    // the closeness of the fit, which reaches 0 at a distance of 2.5. Distances of 0.5 and 1.1
    // give 0.75 and 0.8, so 0.75.
    return {best == 10 ? '-' : char('0' + best), clampUnit(std::min((other - d) / 0.8, 1 - d / 2.5))};
}

// Finds the level between lo and hi that best parts the pixels in that range into two groups. The
// level itself belongs to the darker group, which agrees with the strict comparison that builds
// the masks.
int otsuThreshold(const GreyImage& picture, int lo, int hi)
{
    long histogram[256] = {};
    long count = 0;
    for (const std::uint8_t v : picture.pixels)
        if (v >= lo && v <= hi) {
            ++histogram[v];
            ++count;
        }
    // With no pixel in the range there is nothing to split, and the means below would divide by
    // zero.
    if (count == 0)
        return (lo + hi) / 2;
    double total = 0;
    for (int v = 0; v < 256; ++v)
        total += double(v) * histogram[v];
    // If all counted pixels share one value, no split gets a score and this first occupied level
    // is the result.
    int first = std::max(lo, 0);
    while (first < 255 && histogram[first] == 0)
        ++first;
    int bestT = first;
    double bestScore = -1;
    long below = 0;
    double belowSum = 0;
    for (int t = std::max(lo, 0); t <= std::min(hi, 255); ++t) {
        below += histogram[t];
        belowSum += double(t) * histogram[t];
        const long above = count - below;
        if (below == 0 || above == 0)
            continue;
        const double mB = belowSum / below;
        const double mF = (total - belowSum) / above;
        const double score = double(below) * double(above) * (mB - mF) * (mB - mF);
        // Levels without pixels leave the score unchanged, and the strict comparison keeps the
        // lowest: pixels of 50 and 200 alone give 50.
        if (score > bestScore) {
            bestScore = score;
            bestT = t;
        }
    }
    return bestT;
}

DigitRead readDigits(const GreyImage& picture, const DigitParams& params)
{
    if (picture.isEmpty())
        return {};
    DigitRead first = readAtRotation(picture, params, 0);
    const double angle = rowTilt(first);
    // A slope of up to 1 degree isn't worth a second pass, and 20 or more is treated as a bad fit
    // rather than a tilt.
    if (std::abs(angle) > 1 && std::abs(angle) < 20) {
        DigitRead turned = readAtRotation(picture, params, angle);
        // The turned read may be up to 0.05 less sure and still wins; an empty one never replaces
        // the first.
        if (!turned.empty && turned.confidence >= first.confidence - 0.05)
            return turned;
    }
    return first;
}

double estimateSkew(const GreyImage& picture, const DigitParams& params)
{
    if (picture.isEmpty())
        return 0;
    // Scores how well the light gathers in few columns, as upright strokes do: 40 lit pixels in
    // one column give 1600 / 40 = 40, while two columns of 20 give 800 / 40 = 20.
    auto score = [&](double slant) {
        int margin = 0;
        const GreyImage smooth = boxBlur(normaliseDigits(picture, params.dark, slant, 0, margin));
        // An automatic threshold is found anew for each slant, since the shear and the blur shift
        // the grey values a little.
        const int threshold = params.threshold > 0 ? params.threshold : otsuThreshold(smooth, 0, 255);
        double total = 0;
        double squares = 0;
        for (int x = 0; x < smooth.width; ++x) {
            double column = 0;
            for (int y = 0; y < smooth.height; ++y)
                column += smooth.at(x, y) > threshold;
            total += column;
            squares += column * column;
        }
        return total == 0 ? 0.0 : squares / total;
    };
    double best = 0;
    double bestScore = -1;
    auto tryAt = [&](double slant) {
        const double s = score(slant);
        if (s > bestScore) {
            bestScore = s;
            best = slant;
        }
    };
    for (int a = -20; a <= 20; ++a)
        tryAt(a);
    // Copied before the loop, as tryAt moves best while the loop still depends on the centre. The
    // search goes in whole degrees first, then in quarter degrees up to 0.75 to either side.
    // bestScore carries over, so the whole-degree result stays unless a finer one beats it.
    const double centre = best;
    for (double a = centre - 0.75; a <= centre + 0.751; a += 0.25)
        tryAt(a);
    return best;
}

}  // namespace kvn::ocr
