/*
 * Works out colour settings, colour names and control positions, and returns them without changing
 * any model. The functions that sweep a whole picture first convert it to straight RGBA bytes and
 * then walk it through one shared template, which relies on that layout. A picture without pixels
 * gives them an empty result. The rest is arithmetic between widget and picture pixels, between
 * the colour wheel's puck and its three channel values, and for the mask's angle.
 */
#include "ui/inputsettings/picture_analysis.h"

#include "model/colour_settings.h"
#include "model/picture_effects.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kvn {

namespace {

// The read-back with its colours divided by alpha again, 8 bits a channel
// in R, G, B, A byte order.
QImage straightColours(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// Calls `visit(r, g, b)` for the pixels at every `stride`-th x and y.
template <class Visit> void forEachPixel(const QImage& image, int stride, Visit visit)
{
    for (int y = 0; y < image.height(); y += stride) {
        // Each line is fetched by itself because lines may be padded. The step of 4 bytes below
        // holds only for images converted by straightColours().
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); x += stride) {
            const uchar* p = line + 4 * x;
            visit(p[0], p[1], p[2]);
        }
    }
}

double thousandths(double value)
{
    return std::round(value * 1000) / 1000;
}

constexpr double kChannelAngles[3] = {0, 2 * std::numbers::pi / 3, 4 * std::numbers::pi / 3};
constexpr int kHueBins = 36;
constexpr int kLeastKeyPixels = 21;

}  // namespace

std::optional<Rgb> whiteBalance(const QImage& image, const Rgb& current)
{
    const QImage colours = straightColours(image);
    Rgb sums{0, 0, 0};
    long count = 0;
    forEachPixel(colours, 2, [&](int r, int g, int b) {
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
        ++count;
    });
    if (count == 0)
        return std::nullopt;
    const Rgb means{sums[0] / count, sums[1] / count, sums[2] / count};
    const double grey = (means[0] + means[1] + means[2]) / 3;
    Rgb out;
    // Scales each channel so that its mean meets the common grey. Means of 100, 120 and 140 with
    // all corrections at 0 give grey 120 and results of 0.2, 0 and about -0.14. The floor of 1
    // under the mean avoids a division by zero for a channel that is all black.
    for (int c = 0; c < 3; ++c)
        out[c] = std::clamp((current[c] + 1) * grey / std::max(means[c], 1.0) - 1, -1.0, 1.0);
    return out;
}

std::optional<std::pair<double, double>> autoStretch(const QImage& image, double black, double white)
{
    const QImage colours = straightColours(image);
    std::vector<double> luma;
    luma.reserve(std::size_t(colours.width()) * std::size_t(std::max(colours.height(), 0)));
    forEachPixel(colours, 1, [&](int r, int g, int b) { luma.push_back(0.2126 * r + 0.7152 * g + 0.0722 * b); });
    if (luma.empty())
        return std::nullopt;
    std::sort(luma.begin(), luma.end());
    const std::size_t n = luma.size();
    // Half a percent is passed over at each end, so a few stray pixels do not set the limits: of
    // 1000 sorted values, those at 5 and 995 are taken.
    const double low = luma[n / 200];
    const double high = luma[n * 199 / 200];
    // A nearly even picture has no useful range to stretch, so it gives no result.
    if (high - low < 8)
        return std::nullopt;
    // Places the two limits within the present range. With black 20 and white 220, a low of 51
    // becomes 60 and a high of 204 becomes 180.
    return std::pair{std::round((white - black) * low / 255 + black), std::round((white - black) * high / 255 + black)};
}

KeyColourFind findKeyColour(const QImage& image)
{
    const QImage colours = straightColours(image);
    struct Bin {
        long count = 0;
        long sums[3] = {0, 0, 0};
    };
    Bin bins[kHueBins];
    KeyColourFind found;
    forEachPixel(colours, 1, [&](int r, int g, int b) {
        found.hasPixels = true;
        float h = 0, s = 0, v = 0;
        QColor::fromRgb(r, g, b).getHsvF(&h, &s, &v);
        // Greyish and dark pixels have no dependable hue. Qt gives a hue of -1 for a pure grey,
        // which would make a negative index below.
        if (s < 0.3f || v < 0.15f || h < 0)
            return;
        // Each bin spans 10 degrees, so a hue of 0.5 goes to bin 18. The remainder brings a hue of
        // exactly 1 back to bin 0.
        Bin& bin = bins[int(h * kHueBins) % kHueBins];
        ++bin.count;
        bin.sums[0] += r;
        bin.sums[1] += g;
        bin.sums[2] += b;
    });
    int best = -1;
    long bestScore = 0;
    for (int b = 0; b < kHueBins; ++b) {
        // A bin counts double and its neighbours once, so a colour spread over a bin border still
        // wins: counts of 5, 30 and 10 score 75. The circle closes, with bin 35 next to bin 0.
        const long score = bins[(b + kHueBins - 1) % kHueBins].count + 2 * bins[b].count +
                           bins[(b + 1) % kHueBins].count;
        if (score > bestScore) {  // strictly: the lower bin keeps a tie
            best = b;
            bestScore = score;
        }
    }
    // The bin's own count decides here, not its score, since a bin can win mostly through its
    // neighbours. It also keeps the averages below from dividing by zero.
    if (best >= 0 && bins[best].count >= kLeastKeyPixels) {
        const Bin& bin = bins[best];
        found.colour = QColor(int(bin.sums[0] / bin.count), int(bin.sums[1] / bin.count),
                              int(bin.sums[2] / bin.count))
                           .name()
                           .toUpper();
    }
    return found;
}

std::optional<ColourCorrection> basicAutoCorrect(const QImage& image, const ColourCorrection& current)
{
    const QImage colours = straightColours(image);
    std::vector<double> channels[3];
    forEachPixel(colours, 2, [&](int r, int g, int b) {
        channels[0].push_back(r / 255.0);
        channels[1].push_back(g / 255.0);
        channels[2].push_back(b / 255.0);
    });
    if (channels[0].empty())
        return std::nullopt;
    ColourCorrection out = current;
    for (int c = 0; c < 3; ++c) {
        std::vector<double>& samples = channels[c];
        std::sort(samples.begin(), samples.end());
        const std::size_t n = samples.size();
        const auto at = [&](double share) {
            return samples[std::min(std::size_t(std::lround(double(n - 1) * share)), n - 1)];
        };
        // The limits keep the correction moderate: a dark channel whose top value is 0.3 is
        // treated as if it reached 0.6.
        const double lo = std::clamp(at(0.01), 0.0, 0.25);
        const double hi = std::clamp(at(0.99), 0.6, 1.0);
        const double span = hi - lo;
        if (span < 0.05)
            continue;
        // With neutral settings, lo 0.1 and hi 0.9, the span is 0.8, lift becomes -0.125 and gain
        // 1.125. On a straight line from lift at 0 to gain at 1, 0.1 then lands on 0 and 0.9 on 1.
        const double lift = (current.liftY + current.lift[c] - lo) / span;
        const double gain = (current.gainY * current.gain[c] - lo) / span;
        const double level = current.gainY == 0 ? 1 : current.gainY;
        // The shared liftY and gainY stay as they are, so their part is taken out again before the
        // channel's own value is stored.
        out.lift[c] = thousandths(lift - current.liftY);
        out.gain[c] = thousandths(gain / level);
    }
    out.on = true;
    return out;
}

std::optional<QPoint> pickedPixel(QPoint click, const QRect& rect, const QSize& size)
{
    if (!rect.contains(click) || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    // Multiplied before dividing, to keep whole-number precision: x 150 in a rectangle from 50,
    // 200 wide, over a 1920 picture gives 960. The result stays below the picture's width, as the
    // offset is below the rectangle's.
    return QPoint((click.x() - rect.left()) * size.width() / rect.width(),
                  (click.y() - rect.top()) * size.height() / rect.height());
}

std::optional<QString> pixelColourName(const QImage& image, QPoint pixel)
{
    if (image.isNull() || !image.rect().contains(pixel))
        return std::nullopt;
    const QColor colour = image.pixelColor(pixel);  // un-premultiplied, unlike pixel()
    return QColor(colour.red(), colour.green(), colour.blue()).name().toUpper();
}

Rgb wheelValuesAt(double x, double y, double range, const Rgb& current)
{
    const double distance = std::hypot(x, y);
    // A point outside the wheel is drawn back to the rim in the same direction.
    if (distance > 1) {
        x /= distance;
        y /= distance;
    }
    // A small area round the centre counts as the centre, so all three channels can easily be made
    // equal.
    if (std::hypot(x, y) < 0.04)
        x = y = 0;
    const double mean = (current[0] + current[1] + current[2]) / 3;
    Rgb out;
    // The three directions lie 120 degrees apart, so the offsets add up to zero and the mean is
    // kept. At x 1, y 0, range 0.5 and mean 0 the values are 0.5, -0.25 and -0.25.
    for (int k = 0; k < 3; ++k)
        out[k] = thousandths((std::cos(kChannelAngles[k]) * x + std::sin(kChannelAngles[k]) * y) * range + mean);
    return out;
}

QPointF wheelPuck(const Rgb& values, double range)
{
    const double mean = (values[0] + values[1] + values[2]) / 3;
    double x = 0, y = 0;
    for (int k = 0; k < 3; ++k) {
        x += std::cos(kChannelAngles[k]) * (values[k] - mean) / range;
        y += std::sin(kChannelAngles[k]) * (values[k] - mean) / range;
    }
    // The sums come out one and a half times too large, which 2/3 undoes, making this the inverse
    // of wheelValuesAt(): 0.5, -0.25 and -0.25 at range 0.5 sum to x 1.5 and return to 1.
    return {std::clamp(x * 2 / 3, -1.0, 1.0), std::clamp(y * 2 / 3, -1.0, 1.0)};
}

bool isSplitShape(const std::string& shape)
{
    return shape.size() >= 5 && shape.starts_with("Split");
}

double shownMaskAngle(const MaskState& mask)
{
    const double tilt = isSplitShape(mask.shape) ? std::atan((mask.radius - 0.1) * 2) * 180 / std::numbers::pi : 0;
    // Held at the ends, not wrapped round: an angle of 170 with a tilt of 45 is shown as 180.
    return std::clamp(std::round(mask.angle + tilt), -180.0, 180.0);
}

}  // namespace kvn
