// The fit of a chart match, in the order the steps run in fitChartMatch.
#include "ui/colourmatch/chart_fit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "ui/colourmatch/chart_measurement.h"

namespace kvn {

namespace {

// The parameters are addressed by literal offsets in matrixOf, sharedCurve, toneCurve and
// chartResiduals, so a parameter put in the middle shifts all of these and both bound tables.
constexpr int kParams = 21;
using Params = std::array<double, kParams>;

// Index: 0-2 log gain, 3-5 exponent, 6-8 black offset (linear), 9-14 the
// off-diagonal matrix weights, 15-20 the shared tone curve at the knots.
const Params kLower = {std::log(0.15), std::log(0.15), std::log(0.15), 0.55, 0.55, 0.55, -0.08, -0.08, -0.08,
                       -1.5, -1.5, -1.5, -1.5, -1.5, -1.5, -1, -1, -1, -1, -1, -1};
// The gain bounds are logarithms because toneCore applies exp to them: the gain stays positive and
// runs from 0.15 to 8.
const Params kUpper = {std::log(8.0), std::log(8.0), std::log(8.0), 1.9, 1.9, 1.9, 0.08, 0.08, 0.08,
                       1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1, 1, 1, 1, 1, 1};

// What the fit holds fixed while the parameters move. fitChartMatch fills it from the measured
// colours. Toe, shoulder and white start are linear levels per channel; the knots are natural
// logarithms of linear levels and must rise strictly, since sharedCurve divides by their gaps.
struct ChartFitContext {
    std::array<double, 3> toe{0.01, 0.01, 0.01};
    std::array<double, 3> shoulder{0.8, 0.8, 0.8};
    // From this level the curve may bend up to reach 1 at input 1; a value of 1 or more
    // (fitChartMatch uses 2) switches the bend off.
    std::array<double, 3> whiteStart{0.89, 0.89, 0.89};
    std::array<double, 6> knots{};
    // Strength of the pull of the off-diagonal weights towards zero; fitChartMatch triples it when
    // the matrix amplifies noise too much.
    double matrixWeight = 4;
};

bool finiteTriple(const ColourTriple& t) { return std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]); }

// Sorts its own copy, so the caller's order survives. The list must not be empty, which the
// callers test first. An even count averages the middle pair: 1, 2, 4, 8 gives 3.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Plain distance in CIELAB, used to re-weight patches between fits; the reported figures come from
// deltaE2000 instead.
double cie76(const ColourTriple& a, const ColourTriple& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The diagonal is derived, not fitted, so each row sums to one and a grey with three equal toned
// channels leaves the matrix unchanged. Weights of 0.2 and -0.1 in the first row give 0.9, 0.2,
// -0.1.
std::array<std::array<double, 3>, 3> matrixOf(const Params& p)
{
    return {{{1 - p[9] - p[10], p[9], p[10]}, {p[11], 1 - p[11] - p[12], p[12]}, {p[13], p[14], 1 - p[13] - p[14]}}};
}

// The shared tone curve at x = ln L, and the slope of its segment there (0 outside the knots).
std::pair<double, double> sharedCurve(const Params& p, const ChartFitContext& ctx, double x)
{
    const std::array<double, 6>& k = ctx.knots;
    if (x <= k[0])
        return {p[15], 0.0};
    if (x >= k[5])
        return {p[20], 0.0};
    std::size_t i = 0;
    // Stops at segment 4 so that k[i + 1] stays inside the six knots. A level exactly on an inner
    // knot takes the slope of the segment below it.
    while (i < 4 && x > k[i + 1])
        ++i;
    const double slope = (p[16 + i] - p[15 + i]) / (k[i + 1] - k[i]);
    return {p[15 + i] + slope * (x - k[i]), slope};
}

// The core of a channel's tone model and its derivative.
double toneCore(const Params& p, const ChartFitContext& ctx, std::size_t c, double level)
{
    // The floor keeps the logarithm finite at level 0, where the power term vanishes and the black
    // offset is what remains.
    const double s = sharedCurve(p, ctx, std::log(std::max(level, 1e-6))).first;
    return std::exp(p[c]) * std::pow(level, p[c + 3]) * std::exp(s) + p[c + 6];
}

double toneCoreSlope(const Params& p, const ChartFitContext& ctx, std::size_t c, double level)
{
    const auto [s, slope] = sharedCurve(p, ctx, std::log(std::max(level, 1e-6)));
    const double exponent = p[c + 3];
    // Product rule on level^exponent * exp(s(ln level)); the division by level comes from the
    // derivative of the logarithm. The level must therefore be above zero, which holds for the
    // shoulder it is called with.
    return std::exp(p[c]) * std::exp(s)
           * (exponent * std::pow(level, exponent - 1) + std::pow(level, exponent) * slope / level);
}

// One channel's tone model on a linear level: toe, core, then the shoulder.
double toneCurve(const Params& p, const ChartFitContext& ctx, std::size_t c, double level)
{
    const double toe = ctx.toe[c];
    const double offset = p[c + 6];
    // Below the toe the power law is replaced by a straight line from the black offset at 0 to the
    // core's value at the toe. Both pieces agree at the toe, so the curve has no jump there.
    if (level <= toe)
        return offset + (toneCore(p, ctx, c, toe) - offset) * level / toe;
    const double shoulder = ctx.shoulder[c];
    if (level <= shoulder)
        return toneCore(p, ctx, c, level);
    const double y = toneCore(p, ctx, c, shoulder);
    // The floor keeps the part above the shoulder rising even when the fitted core is flat or
    // falls at that point.
    const double t = std::max(toneCoreSlope(p, ctx, c, shoulder), 0.05);
    // u is how far the straight continuation would rise by input 1, m how far it has risen at this
    // level. Their comparison with the room left above y picks the roll-off or the line.
    const double u = (1 - shoulder) * t;
    const double m = (level - shoulder) * t;
    if (u + y > 1) {
        // A rational roll-off starting with slope t that reaches y + h at input 1.
        const double h = std::max(0.001, 1 - y);
        // At input 1, x equals big and the fraction below becomes big / big = 1, so the curve ends
        // at y + h. With shoulder 0.8, y 0.9 and slope 1, u is 0.2, h 0.1 and big 2, and input 1
        // gives 0.9 + 0.1 * 2 / 2 = 1.
        const double big = u / h;
        const double x = m / h;
        return y + h * x / (1 + x * (big - 1) / big);
    }
    // The bend may not start below the shoulder, where the core still applies.
    const double white = std::max(shoulder, ctx.whiteStart[c]);
    if (level <= white || white >= 1)
        return y + m;
    // A parabola continuing the line that reaches exactly 1 at input 1.
    const double yWhite = y + (white - shoulder) * t;
    // The quadratic term adds the gap the line leaves at input 1, and it starts with slope zero,
    // so there is no kink at white. With yWhite 0.8 at white 0.9 and slope 1, the line would end
    // at 0.9; level 0.95 gives 0.8 + 0.05 + 0.1 / 4 = 0.875.
    const double d = level - white;
    return yWhite + d * t + (1 - yWhite - (1 - white) * t) * d * d / ((1 - white) * (1 - white));
}

// The forward model the fit minimises: decode, tone each channel, mix with the matrix, encode. The
// matrix sees linear values that are already toned, so swapping the two steps would change the
// meaning of all parameters.
ColourTriple applyToneModel(const Params& p, const ChartFitContext& ctx, const ColourTriple& rgb)
{
    std::array<double, 3> toned{};
    for (std::size_t c = 0; c < 3; ++c)
        toned[c] = toneCurve(p, ctx, c, rec709ToLinear(std::clamp(rgb[c], 0.0, 1.0)));
    const auto m = matrixOf(p);
    ColourTriple out{};
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = std::clamp(linearToRec709(m[r][0] * toned[0] + m[r][1] * toned[1] + m[r][2] * toned[2]), 0.0, 1.0);
    return out;
}

// The steepest rise of the encoded curve below the shoulder, in 24 steps.
double curveMaxSlope(const Params& p, const ChartFitContext& ctx, std::size_t c)
{
    // The steps are even in encoded values, so the result is encoded output per encoded input and
    // is comparable with the limit of 3 in chartResiduals. A curve that falls throughout yields 0.
    const double top = linearToRec709(ctx.shoulder[c]);
    const double width = top / 24;
    double previous = linearToRec709(toneCurve(p, ctx, c, rec709ToLinear(0.0)));
    double steepest = 0;
    for (int k = 1; k <= 24; ++k) {
        const double value = linearToRec709(toneCurve(p, ctx, c, rec709ToLinear(k * width)));
        steepest = std::max(steepest, (value - previous) / width);
        previous = value;
    }
    return steepest;
}

// Holds references, so the vectors and the context must outlive it. In return, new values in
// fitWeights or a larger matrixWeight take effect in the next fit without building it again.
struct FitProblem {
    const std::vector<ColourTriple>& measured;
    const std::vector<ColourTriple>& targetLab;
    const std::vector<double>& fitWeights;
    const ChartFitContext& ctx;
};

// Returns the vector whose sum of squares fitBounded lowers: three Lab differences for each patch
// with a positive weight, then 29 penalty terms. Its length depends on the weights and not on the
// parameters, which is what lets fitBounded subtract two of these vectors row by row.
std::vector<double> chartResiduals(const FitProblem& f, const Params& p)
{
    std::vector<double> r;
    r.reserve(3 * f.measured.size() + 29);
    for (std::size_t i = 0; i < f.measured.size(); ++i) {
        if (!(f.fitWeights[i] > 0))
            continue;
        const ColourTriple lab = rec709ToLab(applyToneModel(p, f.ctx, f.measured[i]));
        // Residuals are squared later, so the square root makes the weight act linearly on the
        // cost: weight 0.25 halves the residual and quarters its share.
        const double scale = std::sqrt(f.fitWeights[i]);
        for (std::size_t k = 0; k < 3; ++k)
            r.push_back((lab[k] - f.targetLab[i][k]) * scale);
    }
    // Differences between the channels' exponents cost eight times as much as a shared shift away
    // from 1. Contrast can thus change for all three together more easily than a colour cast can
    // grow along the scale. Exponents 1.1, 1.0, 0.9 add 0.8, 0 and -0.8, and nothing for the mean.
    const double meanExponent = (p[3] + p[4] + p[5]) / 3;
    for (std::size_t c = 0; c < 3; ++c)
        r.push_back((p[c + 3] - meanExponent) * 8);
    r.push_back(meanExponent - 1);
    // A black offset of 0.01 counts as 0.6.
    for (std::size_t c = 6; c < 9; ++c)
        r.push_back(p[c] * 60);
    // Zero off-diagonals mean the identity matrix, so this term pulls towards no mixing between
    // channels.
    for (std::size_t c = 9; c < 15; ++c)
        r.push_back(p[c] * f.ctx.matrixWeight);
    const std::array<double, 6>& k = f.ctx.knots;
    // The change of slope between neighbouring segments. It penalises bends rather than a tilt,
    // and dividing by the knot distances keeps unevenly spaced knots comparable.
    for (std::size_t j = 2; j <= 5; ++j)
        r.push_back(((p[15 + j] - p[14 + j]) / (k[j] - k[j - 1]) - (p[14 + j] - p[13 + j]) / (k[j - 1] - k[j - 2])) * 0.8);
    // Raising all six values equals a common gain, and tilting them equals a common exponent. This
    // weak pull towards zero settles which of the parameters takes such a change.
    for (std::size_t c = 15; c < 21; ++c)
        r.push_back(p[c] * 0.3);
    // One-sided: slopes up to 3 are free, and 3.1 already costs 3.
    for (std::size_t c = 0; c < 3; ++c)
        r.push_back(std::max(0.0, curveMaxSlope(p, f.ctx, c) - 3) * 30);
    for (std::size_t c = 0; c < 3; ++c) {
        // The curve must rise by at least 0.0001 a step between toe and shoulder.
        const double toe = f.ctx.toe[c];
        const double span = f.ctx.shoulder[c] - toe;
        double penalty = 0;
        double previous = toneCore(p, f.ctx, c, toe);
        for (int step = 1; step <= 12; ++step) {
            // A step that rises enough adds nothing. A completely flat core collects 12 * 0.0001,
            // which the factor 400 turns into 0.48.
            const double value = toneCore(p, f.ctx, c, toe + step * span / 12);
            penalty += std::max(0.0, previous - value + 0.0001);
            previous = value;
        }
        r.push_back(400 * penalty);
    }
    return r;
}

double sumOfSquares(const std::vector<double>& r)
{
    double sum = 0;
    for (double v : r)
        sum += v * v;
    return sum;
}

Params clampedToBounds(Params p)
{
    for (int j = 0; j < kParams; ++j)
        p[std::size_t(j)] = std::clamp(p[std::size_t(j)], kLower[std::size_t(j)], kUpper[std::size_t(j)]);
    return p;
}

// Levenberg-Marquardt with a forward-difference Jacobian, at most
// `iterations` accepted steps.
void fitBounded(const FitProblem& f, Params& p, int iterations)
{
    double lambda = 0.001;
    std::vector<double> r = chartResiduals(f, p);
    double cost = sumOfSquares(r);
    // Taken once, since the residual count cannot change while the weights stay as they are during
    // this call.
    const std::size_t m = r.size();
    std::vector<double> jacobian(m * kParams);
    for (int accepted = 0; accepted < iterations;) {
        for (std::size_t j = 0; j < kParams; ++j) {
            double h = std::max(std::abs(p[j]), 1.0) * 1e-6;
            // At the upper bound the parameter is moved down instead, so the model is not
            // evaluated outside its range. Dividing by the signed h keeps the derivative's sign
            // right.
            if (p[j] + h > kUpper[j])
                h = -h;
            Params moved = p;
            moved[j] += h;
            const std::vector<double> rMoved = chartResiduals(f, moved);
            for (std::size_t i = 0; i < m; ++i)
                jacobian[i * kParams + j] = (rMoved[i] - r[i]) / h;
        }
        // Normal equations: the Jacobian's transpose times itself, and times the residuals. They
        // are built once per accepted step and reused for every damping tried below.
        std::vector<double> normal(kParams * kParams, 0.0);
        std::vector<double> gradient(kParams, 0.0);
        for (std::size_t i = 0; i < m; ++i) {
            const double* row = &jacobian[i * kParams];
            for (std::size_t a = 0; a < kParams; ++a) {
                gradient[a] += row[a] * r[i];
                for (std::size_t b = 0; b < kParams; ++b)
                    normal[a * kParams + b] += row[a] * row[b];
            }
        }
        std::vector<double> minusGradient(kParams);
        for (std::size_t a = 0; a < kParams; ++a)
            minusGradient[a] = -gradient[a];

        bool stepTaken = false;
        // Raises the damping until a step lowers the cost. Larger values shorten the step and turn
        // it towards steepest descent; at 1e10 the search gives up and p keeps the best parameters
        // so far.
        while (lambda < 1e10) {
            std::vector<double> damped = normal;
            // Damping is scaled by each diagonal entry, so parameters of different size are
            // treated alike. The two small constants keep a row solvable when its parameter
            // currently has no effect.
            for (std::size_t k = 0; k < kParams; ++k)
                damped[k * kParams + k] += std::max(normal[k * kParams + k], 1e-9) * lambda + 1e-12;
            const std::optional<std::vector<double>> delta = solveLinear(std::move(damped), minusGradient, kParams);
            if (!delta) {
                lambda *= 10;
                continue;
            }
            Params trial = p;
            for (std::size_t k = 0; k < kParams; ++k)
                trial[k] += (*delta)[k];
            // Clamped before the cost is taken, so a step is judged by the point that would really
            // be stored.
            trial = clampedToBounds(trial);
            std::vector<double> rTrial = chartResiduals(f, trial);
            const double trialCost = sumOfSquares(rTrial);
            // Negated so that a cost that is not a number is rejected like a worse one.
            if (!(trialCost < cost)) {
                lambda *= 4;
                continue;
            }
            const double relative = (cost - trialCost) / std::max(cost, 1e-30);
            p = trial;
            r = std::move(rTrial);
            cost = trialCost;
            // A success relaxes the damping for the next step, which nears a plain Gauss-Newton
            // step; the floor lets later failures raise it again quickly.
            lambda = std::max(lambda / 3, 1e-9);
            stepTaken = true;
            ++accepted;
            // Tested after the step has been stored, so the last small gain is kept.
            if (relative < 1e-8)
                return;
            break;
        }
        if (!stepTaken)
            return;
    }
}

double decodedLuma(const ColourTriple& rgb) { return rec709Luma(rec709ToLinear(rgb)); }

bool isGrey(const ColourChart& chart, int patch)
{
    return std::find(chart.greyPatches.begin(), chart.greyPatches.end(), patch) != chart.greyPatches.end();
}

// The chart's grey patches in use whose measured luminance is mid-range, or
// every grey patch in use when none is.
std::vector<int> greyCandidates(const ColourChart& chart, const std::vector<ColourTriple>& measured,
                                const std::vector<double>& w)
{
    std::vector<int> inRange;
    std::vector<int> inUse;
    for (int g : chart.greyPatches) {
        if (!(w[std::size_t(g)] > 0))
            continue;
        inUse.push_back(g);
        const double luma = decodedLuma(measured[std::size_t(g)]);
        if (luma > 0.02 && luma < 0.7)
            inRange.push_back(g);
    }
    return inRange.empty() ? inUse : inRange;
}

// Places the six knots of the shared curve at the logarithms of the usable greys' mean linear
// levels, so the curve can bend where greys give evidence. Needs toe and shoulder in the context
// for its fallback.
std::array<double, 6> toneKnots(const ColourChart& chart, const std::vector<ColourTriple>& measured,
                                const std::vector<double>& w, const ChartFitContext& ctx)
{
    std::vector<double> levels;
    for (int g : chart.greyPatches)
        if (w[std::size_t(g)] > 0) {
            const ColourTriple linear = rec709ToLinear(measured[std::size_t(g)]);
            levels.push_back(std::log(std::max((linear[0] + linear[1] + linear[2]) / 3, 1e-4)));
        }
    std::sort(levels.begin(), levels.end());
    std::vector<double> kept;
    // Levels within 0.04 of the last kept one (about 4 % in linear light) are dropped; equal greys
    // would otherwise give a zero gap and a division by zero in sharedCurve.
    for (double level : levels)
        if (kept.empty() || level > kept.back() + 0.04)
            kept.push_back(level);
    // Green's toe and shoulder stand in when the greys are too alike. The shoulder lies at least
    // 0.02 above the toe, so the two differ.
    if (kept.size() < 2)
        kept = {std::log(ctx.toe[1]), std::log(ctx.shoulder[1])};
    // Halves the widest gap until there are six, the first one on a tie. From -4 and -1 come -2.5,
    // -3.25, -1.75 and finally -3.625.
    while (kept.size() < 6) {
        std::size_t widest = 0;
        for (std::size_t i = 1; i + 1 < kept.size(); ++i)
            if (kept[i + 1] - kept[i] > kept[widest + 1] - kept[widest])
                widest = i;
        kept.insert(kept.begin() + std::ptrdiff_t(widest + 1), (kept[widest] + kept[widest + 1]) / 2);
    }
    // Surplus knots go from just above the darkest, so both ends of the range stay.
    while (kept.size() > 6)
        kept.erase(kept.begin() + 1);
    std::array<double, 6> knots{};
    std::copy(kept.begin(), kept.end(), knots.begin());
    return knots;
}

std::string countPhrase(int n, const char* what)
{
    return std::to_string(n) + (n == 1 ? " patch is" : " patches are") + what;
}

// What the operator is told about the caller's weights.
std::string weightMessage(const std::vector<double>& weights, std::size_t patches)
{
    // Counts the weights as the caller passed them. Patches that fitChartMatch drops itself, for
    // example because of a near-white target, are not reported here.
    int dropped = 0;
    int lowered = 0;
    for (std::size_t i = 0; i < std::min(patches, weights.size()); ++i) {
        dropped += weights[i] == 0;
        lowered += weights[i] != 0 && weights[i] < 1;
    }
    std::string message;
    if (dropped > 0)
        message = countPhrase(dropped, " clipped and left out");
    if (lowered > 0)
        message += (message.empty() ? "" : "; ") + countPhrase(lowered, " not one colour \u2014 check the handles");
    return message;
}

}  // namespace

// Prepares targets and weights, fills the context from the usable patches, fits, then samples the
// model into the correction and scores it. The order matters: targets are scaled before they are
// tested for white, and toe and shoulder must exist before the knots.
ChartMatch fitChartMatch(const ColourChart& chart, const std::vector<ColourTriple>& measured,
                         const std::vector<ColourTriple>& targetsIn, const std::vector<double>& weights,
                         const ChartMatchOptions& options)
{
    ChartMatch result;
    const std::size_t count = std::min({measured.size(), targetsIn.size(), std::size_t(kChartPatches)});
    if (count < std::size_t(kChartPatches)) {
        result.message = "Not every patch was measured";
        return result;
    }
    const std::vector<ColourTriple> colours(measured.begin(), measured.begin() + kChartPatches);
    std::vector<double> w(count, 1.0);
    // Patches for which the caller gave no weight keep 1.
    for (std::size_t i = 0; i < std::min(count, weights.size()); ++i)
        w[i] = weights[i];
    std::vector<ColourTriple> targets(targetsIn.begin(), targetsIn.begin() + kChartPatches);
    // Colours that are not numbers (a broken picture or record) take no part.
    for (std::size_t i = 0; i < count; ++i)
        if (!finiteTriple(colours[i]) || !finiteTriple(targets[i]) || !std::isfinite(w[i]))
            w[i] = 0;

    if (!options.correctExposure) {
        std::vector<double> ratios;
        for (int g : greyCandidates(chart, colours, w)) {
            const double target = decodedLuma(targets[std::size_t(g)]);
            // A nearly black target would make the ratio explode.
            if (target > 1e-4)
                ratios.push_back(decodedLuma(colours[std::size_t(g)]) / target);
        }
        // The median ignores a single bad grey. Greys measured at 0.09 against targets of 0.18
        // give 0.5, and all targets are then halved in linear light, so the fit keeps the input's
        // own brightness.
        const double factor = ratios.empty() ? 1.0 : medianOf(ratios);
        for (ColourTriple& t : targets)
            for (double& c : t)
                c = std::clamp(linearToRec709(rec709ToLinear(c) * factor), 0.0, 1.0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const ColourTriple& t = targets[i];
        // Tested after the scaling above, which can push a target up to white. There the channel
        // is at its limit and no longer tells how bright the patch should be.
        if (std::max({t[0], t[1], t[2]}) >= 0.995)
            w[i] = 0;
        else if (options.matchToInput && std::min({t[0], t[1], t[2]}) <= 0.001)
            w[i] = 0;
    }
    result.targets = targets;
    result.used.resize(count);
    int usable = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Fixed before the robust re-weighting, so a patch that the fit plays down still counts in
        // the reported means.
        result.used[i] = w[i] > 0;
        usable += result.used[i];
    }
    int usableGreys = 0;
    for (int g : chart.greyPatches)
        usableGreys += w[std::size_t(g)] > 0;
    if (usableGreys < 2) {
        result.message = "Fewer than two grey patches can be used (clipped or out of the picture)";
        return result;
    }
    if (usable < 10) {
        result.message = "Fewer than ten patches can be used";
        return result;
    }

    ChartFitContext ctx;
    for (std::size_t c = 0; c < 3; ++c) {
        double low = 1e300;
        double high = -1e300;
        for (int g : chart.greyPatches)
            if (w[std::size_t(g)] > 0) {
                const double level = rec709ToLinear(colours[std::size_t(g)][c]);
                low = std::min(low, level);
                high = std::max(high, level);
            }
        // The darkest and brightest usable grey of this channel bound the range the core is fitted
        // on. Holding the toe at 0.5 or less keeps the shoulder's lower limit below 0.98, as clamp
        // requires.
        ctx.toe[c] = std::clamp(low, 0.005, 0.5);
        ctx.shoulder[c] = std::clamp(high, ctx.toe[c] + 0.02, 0.98);

        double top = -1e300;
        for (std::size_t i = 0; i < count; ++i)
            if (w[i] > 0)
                top = std::max(top, colours[i][c]);
        // Rounds the brightest used value, plus a margin, up to the next 1/32, the spacing of the
        // curve entries. 0.90 gives 29 and the bend starts at 29/32; 0.97 gives 32, which leaves
        // no entry to bend over, so white is not kept.
        const double steps = std::ceil((top + 0.005) * 32);
        result.whiteKept[c] = steps / 32 <= 0.968750001;
        ctx.whiteStart[c] = result.whiteKept[c] ? rec709ToLinear(steps / 32) : 2.0;
    }
    ctx.knots = toneKnots(chart, colours, w, ctx);

    Params p{};
    const std::vector<int> candidates = greyCandidates(chart, colours, w);
    for (std::size_t c = 0; c < 3; ++c) {
        std::vector<double> ratios;
        for (int g : candidates) {
            const double level = rec709ToLinear(colours[std::size_t(g)][c]);
            if (level > 1e-4)
                ratios.push_back(rec709ToLinear(targets[std::size_t(g)][c]) / level);
        }
        // Start values: the median grey ratio as gain and exponent 1, with offsets, mixing and
        // shared curve at zero. A ratio of zero has no logarithm and starts at the lower bound.
        const double ratio = ratios.empty() ? 1.0 : medianOf(ratios);
        const double logGain = ratio > 0 ? std::log(ratio) : kLower[c];
        p[c] = std::clamp(logGain, kLower[c], kUpper[c]);
        p[c + 3] = 1;
    }

    std::vector<ColourTriple> targetLab;
    for (const ColourTriple& t : targets)
        targetLab.push_back(rec709ToLab(t));
    std::vector<double> base(count);
    for (std::size_t i = 0; i < count; ++i)
        base[i] = isGrey(chart, int(i)) ? w[i] * 1.5 : w[i];

    std::vector<double> fitWeights;
    // Bound to fitWeights while that is still empty; each attempt must fill it before fitBounded
    // runs.
    const FitProblem problem{colours, targetLab, fitWeights, ctx};
    // Each attempt restarts the weights from base but continues from the parameters of the last
    // one. If the fifth still exceeds the noise limit, its result is used all the same.
    for (int attempt = 0; attempt < 5; ++attempt) {
        fitWeights = base;
        for (int round = 0; round < 4; ++round) {
            fitBounded(problem, p, 60);
            std::vector<double> distances(count, 0.0);
            std::vector<double> inFit;
            for (std::size_t i = 0; i < count; ++i)
                if (base[i] > 0) {
                    distances[i] = cie76(rec709ToLab(applyToneModel(p, ctx, colours[i])), targetLab[i]);
                    inFit.push_back(distances[i]);
                }
            // Patches beyond 1.5 times the median distance lose weight in proportion, so one wrong
            // patch cannot drag the fit. With a median of 2 the limit is 3, and a patch at
            // distance 6 gets half its weight. The floor of 2.5 leaves small errors alone.
            const double limit = inFit.empty() ? 2.5 : std::max(1.5 * medianOf(inFit), 2.5);
            for (std::size_t i = 0; i < count; ++i)
                fitWeights[i] = base[i] * (distances[i] <= limit ? 1.0 : limit / distances[i]);
        }
        // The row's length is the factor by which equal, independent noise in the three channels
        // grows; the identity gives 1, and a row of 1.8, -0.5, -0.3 about 1.89.
        result.noiseGain = 0;
        for (const auto& row : matrixOf(p))
            result.noiseGain = std::max(result.noiseGain, std::hypot(row[0], row[1], row[2]));
        if (result.noiseGain <= 2)
            break;
        ctx.matrixWeight *= 3;
    }

    result.correction.matrix = matrixOf(p);
    // Entry k belongs to the encoded input k / 32 and holds an encoded output, so the decoding and
    // encoding around the tone model are already contained in the table.
    for (std::size_t c = 0; c < 3; ++c)
        for (int k = 0; k < kCurveEntries; ++k)
            result.correction.curves[c][std::size_t(k)] =
                float(linearToRec709(toneCurve(p, ctx, c, rec709ToLinear(k / 32.0))));
    result.maxSlope = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        const auto& curve = result.correction.curves[c];
        // Stops at the last entry not above the encoded shoulder; the tiny addition absorbs
        // rounding when the shoulder falls on an entry.
        for (int k = 1; k <= 32 && linearToRec709(ctx.shoulder[c] + 1e-9) >= k / 32.0; ++k)
            result.maxSlope = std::max(result.maxSlope, double(curve[std::size_t(k)] - curve[std::size_t(k - 1)]) * 32);
    }

    int inMean = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Scored through the finished correction and not through applyToneModel, so the figures
        // describe what is handed to the caller.
        const ColourTriple corrected = result.correction.apply(colours[i]);
        result.corrected.push_back(corrected);
        result.deltaEBefore.push_back(deltaE2000(rec709ToLab(colours[i]), targetLab[i]));
        result.deltaEAfter.push_back(deltaE2000(rec709ToLab(corrected), targetLab[i]));
        // Unused patches still get their entries, which keeps these lists indexed by patch, but
        // they stay out of the means.
        if (!result.used[i])
            continue;
        ++inMean;
        result.meanBefore += result.deltaEBefore[i];
        result.meanAfter += result.deltaEAfter[i];
        result.maxAfter = std::max(result.maxAfter, result.deltaEAfter[i]);
    }
    if (inMean > 0) {
        result.meanBefore /= inMean;
        result.meanAfter /= inMean;
    }

    int reference = chart.greyPatches.empty() ? 0 : chart.greyPatches.front();
    double nearest = 1e300;
    for (int g : chart.greyPatches)
        if (w[std::size_t(g)] > 0) {
            const double distance = std::abs(decodedLuma(colours[std::size_t(g)]) - 0.18);
            if (distance < nearest) {
                nearest = distance;
                reference = g;
            }
        }
    const double measuredLuma = decodedLuma(colours[std::size_t(reference)]);
    const double correctedLuma = decodedLuma(result.corrected[std::size_t(reference)]);
    // A doubling from 0.09 to 0.18 is one stop; values too dark for a meaningful ratio give 0.
    result.exposureStops = measuredLuma > 1e-5 && correctedLuma > 1e-5 ? std::log2(correctedLuma / measuredLuma) : 0;

    result.ok = true;
    result.message = weightMessage(weights, count);
    return result;
}

}  // namespace kvn
