// Mixes as the output shows them: the twenty transition effects against
// their formulas, stingers with mattes above and below the overlays, the
// Merge morph, overlays with their own effects and the fade to black.
#include "gpu_fixture.h"
#include "plan_builder.h"
#include "test_pictures.h"

#include "render/compositor.h"

#include <QImage>
#include <cmath>
#include <functional>

namespace kvn::test::mix_pictures {

namespace {

using Px = std::array<std::uint8_t, 4>;
// The hand-picked pixels and edge positions in the tests below are worked out for a 64 by 36
// canvas, so a change of either size means working them out again.
constexpr int kW = 64;
constexpr int kH = 36;

// Colours are premultiplied: multiplying by k scales alpha along with red, green and blue, which
// makes the colour more transparent. To darken without that, scale the three channels alone, as
// the cube and effect 17 do.
struct Colour {
    double r = 0, g = 0, b = 0, a = 0;
    Colour operator*(double k) const { return {r * k, g * k, b * k, a * k}; }
    Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};
// k = 0 gives x and k = 1 gives y. The wipes pass B first, so a low k there means the next input.
Colour mixOf(const Colour& x, const Colour& y, double k) { return x * (1 - k) + y * k; }
// The top colour is added unscaled because its alpha is already multiplied in; only the bottom is
// weakened, by what the top leaves uncovered.
Colour over(const Colour& top, const Colour& bottom) { return top + bottom * (1 - top.a); }

// Needs e0 < e1, as equal edges would divide by zero. Halfway between the edges gives 0.5.
double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A picture as the GPU samples it: bytes at texel centres, bilinear with
// clamped edges, transparent outside 0..1. (u, v) with v = 0 at the bottom.
struct Picture {
    // Asked only at texel centres inside the picture, because texel() clamps its indices before
    // calling it.
    std::function<Colour(double u, double v)> colour;

    // j counts rows from the bottom. Rounding to whole bytes repeats the loss of an 8-bit picture,
    // so the formulas start from the same values that frame() hands to the renderer.
    Colour texel(int i, int j) const
    {
        // at() asks for neighbours one step beyond the edge, such as i = -1 or i = 64; clamping
        // repeats the border texel there.
        i = std::clamp(i, 0, kW - 1);
        j = std::clamp(j, 0, kH - 1);
        const Colour c = colour((i + 0.5) / kW, (j + 0.5) / kH);
        const auto q = [](double x) { return std::lround(x * 255) / 255.0; };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    Colour at(double u, double v) const
    {
        if (u < 0 || u > 1 || v < 0 || v > 1)
            return {};
        // The half texel shift puts whole numbers on texel centres: u = 0.5 / 64 gives x = 0 and
        // returns texel 0 unmixed.
        const double x = u * kW - 0.5, y = v * kH - 0.5;
        // floor rather than a plain cast: at u = 0, x is -0.5, which must give i = -1 and fx =
        // 0.5. Truncating to 0 would make fx negative and extrapolate.
        const int i = int(std::floor(x)), j = int(std::floor(y));
        const double fx = x - i, fy = y - j;
        return mixOf(mixOf(texel(i, j), texel(i + 1, j), fx), mixOf(texel(i, j + 1), texel(i + 1, j + 1), fx), fy);
    }
    std::shared_ptr<VideoFrame> frame() const
    {
        return bytesPicture(Rgba, kW, kH, [this](int x, int y) {
            // Picture rows run from the top while texel() counts from the bottom, so y = 0 reads
            // row 35.
            const Colour c = texel(x, kH - 1 - y);
            return Px{std::uint8_t(std::lround(c.r * 255)), std::uint8_t(std::lround(c.g * 255)),
                      std::uint8_t(std::lround(c.b * 255)), std::uint8_t(std::lround(c.a * 255))};
        });
    }
};

// Red follows u and green follows v, so a sampled colour tells which place of the picture it came
// from; a shift, flip or wrong zoom shows up as a wrong colour. kB does the same with green and
// blue.
const Picture kA{[](double u, double v) { return Colour{0.15 + 0.7 * u, 0.2 + 0.6 * v, 0.3, 1}; }};
const Picture kB{[](double u, double v) { return Colour{0.25, 0.85 - 0.6 * u, 0.1 + 0.7 * v, 1}; }};

// The transition table's formulas, effect by effect.
Colour transitionAt(int effect, double t, double u, double v)
{
    const double aspect = double(kW) / kH;
    t = std::clamp(t, 0.0, 1.0);
    // Cubic ease in and out: t = 0.25 gives 4 / 64 = 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
    // Most effects move by e, but some use t directly, so the two must not be swapped.
    const double e = t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
    using Uv = std::array<double, 2>;
    const auto A = [](Uv p) { return kA.at(p[0], p[1]); };
    const auto B = [](Uv p) { return kB.at(p[0], p[1]); };
    // Maps a canvas point back to the picture point shown there, hence the division. With s = 0.5
    // the point u = 0.25 reads the picture's left edge, so the picture covers the middle half. s
    // must not be 0, which is why callers starting from nothing pass at least 0.001.
    const auto zoom = [](Uv p, double s) { return Uv{(p[0] - 0.5) / s + 0.5, (p[1] - 0.5) / s + 0.5}; };
    const auto rotate = [&](Uv p, double angle) {
        // x is stretched by the aspect ratio before turning and squeezed back after, so the
        // picture turns without shearing on a canvas that is not square.
        const double x = (p[0] - 0.5) * aspect, y = p[1] - 0.5, c = std::cos(angle), s = std::sin(angle);
        return Uv{(c * x + s * y) / aspect + 0.5, -s * x + c * y + 0.5};
    };
    // B shows where `along` is behind the front and A ahead of it, with a soft edge between. At e
    // = 0.5 and along = 0.5 the smoothstep gets 0.5 and mixes both equally.
    const auto wipe = [&](double along) { return mixOf(B({u, v}), A({u, v}), smoothstep(e - 0.02, e + 0.02, 1.04 * along - 0.02)); };
    const auto slide = [&](double dx, double dy) {
        // Both pictures move together. For slide(1, 0) at e = 0.5, u = 0.25 reads B at 0.75, while
        // u = 0.75 reads B at 1.25, which is transparent, and so shows A at 0.25.
        return over(B({u + dx * (1 - e), v + dy * (1 - e)}), A({u - dx * e, v - dy * e}));
    };
    const auto cube = [&](Uv p) {
        // The faces share the canvas at `split`, A on the left and B on the right. Both reach the
        // height 1 + bulge at that edge, so they join without a step; the bulge peaks at 0.12 when
        // t = 0.5.
        const double split = 1 - e, bulge = 0.12 * std::sin(M_PI * t);
        if (p[0] < split) {
            // The lower limit keeps the division finite when a face has no width left: here at e =
            // 1, for B at e = 0.
            const double w = p[0] / std::max(0.0001, split), s = 1 + bulge * w;
            const Colour c = A({w, (p[1] - 0.5) / s + 0.5});
            return Colour{c.r * (1 - 0.35 * e), c.g * (1 - 0.35 * e), c.b * (1 - 0.35 * e), c.a};
        }
        const double w = (p[0] - split) / std::max(0.0001, 1 - split), s = 1 + bulge * (1 - w);
        const Colour c = B({w, (p[1] - 0.5) / s + 0.5});
        return Colour{c.r * (0.65 + 0.35 * e), c.g * (0.65 + 0.35 * e), c.b * (0.65 + 0.35 * e), c.a};
    };
    switch (effect) {
    case 1: return over(B(zoom({u, v}, std::max(0.001, e))) * e, A({u, v}) * (1 - 0.5 * e));
    case 2: return wipe(u);
    case 3: return slide(1, 0);
    // B grows from the lower right: at e = 0.5 it has half its size and its centre lies at u =
    // 0.775, v = 0.325, with v counted from the bottom.
    case 4: return over(B(zoom({u - 0.55 * (1 - e), v + 0.35 * (1 - e)}, std::max(0.001, e))), A({u, v}));
    // The mix runs on t between 0.3 and 0.7, so t = 0.25 shows A alone and t = 0.75 B alone, while
    // both zooms follow e.
    case 5: return mixOf(A(zoom({u, v}, 1 + 2 * e)), B(zoom({u, v}, 0.5 + 0.5 * e)), smoothstep(0.3, 0.7, t));
    case 6: return over(B(zoom(rotate({u, v}, (1 - e) * 6.2831), std::max(0.001, e))), A({u, v}) * (1 - e));
    case 7: return cube({u, v});
    // Shrinks the whole cube to 0.65 at t = 0.5. Points outside the shrunken canvas get
    // coordinates beyond 0..1 and come out transparent.
    case 8: return cube(zoom({u, v}, 1 - 0.35 * std::sin(M_PI * t)));
    case 9: return wipe(1 - v);
    case 10: return slide(0, -1);
    case 12: return wipe(1 - u);
    case 13: return slide(-1, 0);
    case 14: return wipe(v);
    case 15: return slide(0, 1);
    // The distance is 0 at the centre and 1 at the sides, so B opens from the middle; at e = 0.5
    // its edges are at u = 0.25 and 0.75.
    case 16: return mixOf(B({u, v}), A({u, v}), smoothstep(e - 0.02, e + 0.02, 2 * std::abs(u - 0.5)));
    case 17: {
        // B comes down from the top over a still A: at e = 0.5, v = 0.75 reads B at 0.25 and v =
        // 0.25 falls below B and shows A. B is then at 0.8 of its brightness.
        const Colour b = B({u, v - (1 - e)});
        const double k = 1 - 0.4 * (1 - e);
        return over(Colour{b.r * k, b.g * k, b.b * k, b.a}, A({u, v}));
    }
    // At t = 0.5 both pictures are gone and the result is transparent, which reads as black.
    case 18: return t < 0.5 ? A({u, v}) * (1 - 2 * t) : B({u, v}) * (2 * t - 1);
    case 19: return t < 0.5 ? A({u, v}) : B({u, v});
    // Reached by effects 0 and 11. The mix is linear in t, not eased.
    default: return mixOf(A({u, v}), B({u, v}), t);  // Fade, and Merge of inputs that share nothing
    }
}

std::array<int, 3> rgbAt(const QImage& image, int x, int y)
{
    // Expects four bytes a pixel, red first, and x and y inside the image, counted from the top
    // left. Alpha is left out, so a transparent black pixel compares equal to kBlack.
    const uchar* p = image.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance = 2)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[std::size_t(i)] - want[std::size_t(i)]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want ("
                                                 << want[0] << ", " << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

constexpr std::array<int, 3> kRed{255, 0, 0};
constexpr std::array<int, 3> kGreen{0, 255, 0};
constexpr std::array<int, 3> kBlue{0, 0, 255};
constexpr std::array<int, 3> kWhite{255, 255, 255};
constexpr std::array<int, 3> kBlack{0, 0, 0};

// Opaque where `inside` holds, transparent elsewhere; x and y from the top left.
std::shared_ptr<VideoFrame> part(Px colour, const std::function<bool(int x, int y)>& inside)
{
    return bytesPicture(Rgba, kW, kH, [=](int x, int y) { return inside(x, y) ? colour : Px{0, 0, 0, 0}; });
}
std::shared_ptr<VideoFrame> flat(Px colour) { return bytesPicture(Rgba, kW, kH, colour); }

}  // namespace

class MixPictures : public BackendTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        // The compositor comes after the base set-up. A failed ASSERT here also keeps the test
        // body from running.
        ASSERT_TRUE(compositor.init());
        compositor.setOutputSize(kW, kH);
    }

    QImage shown(const MixPlan& mix, const ViewKind& view = {})
    {
        RenderPlan plan = scene.plan({});
        // Replaces only the main mix, so inputs must be added to the scene before this call. The
        // plan is built anew each time; a changed mix just has to be passed again.
        plan.main = mix;
        compositor.submit(plan);
        return compositor.readImage(view);
    }

    static MixPlan running(const std::string& from, const std::string& to, int effect, double t)
    {
        MixPlan mix;
        mix.programme = from;
        mix.transition = TransitionPlan{.from = from, .to = to, .effect = effect, .position = t};
        return mix;
    }

    static OverlayLayer overlay(const std::string& input, double visibility, int effect = 0)
    {
        return OverlayLayer{.input = input, .settings = {}, .visibility = visibility, .effect = effect};
    }

    Compositor compositor;
    PlanBuilder scene;
};

TEST_P(MixPictures, EachTransitionEffectFollowsItsFormula)
{
    scene.input({.key = "a", .picture = kA.frame()}).input({.key = "b", .picture = kB.frame()});
    // Spread over both halves of the canvas and away from the borders.
    const std::pair<int, int> points[] = {{5, 5}, {12, 20}, {20, 30}, {32, 17}, {40, 10}, {50, 25}, {61, 33}};
    for (int effect = 0; effect < 20; ++effect)
        for (const double t : {0.25, 0.5, 0.75}) {
            const QImage image = shown(running("a", "b", effect, t));
            for (const auto& [x, y] : points) {
                // The sample is taken at the pixel's centre, and v is flipped because image rows
                // count from the top: pixel (32, 17) is u = 0.508, v = 0.514.
                const Colour c = transitionAt(effect, t, (x + 0.5) / kW, 1 - (y + 0.5) / kH);
                const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
                ASSERT_TRUE(near(rgbAt(image, x, y), {byte(c.r), byte(c.g), byte(c.b)}))
                    << "effect " << effect << " at t " << t << ", pixel " << x << ", " << y;
            }
        }
}

// The two back ends side by side: every pixel of every effect at three
// positions, within the tolerance the back ends may differ by.
TEST(MixOnBothBackEnds, EveryEffectDrawsTheSamePixels)
{
    // Indexed by the backend's value. Both lists fill in the same order, three positions per
    // effect, so equal indices hold the same picture.
    std::vector<QImage> shown[2];
    for (const Backend backend : {Backend::OpenGL, Backend::Rhi}) {
        useBackend(backend).submit(true);
        Compositor compositor;
        ASSERT_TRUE(compositor.init());
        compositor.setOutputSize(kW, kH);
        PlanBuilder scene;
        scene.input({.key = "a", .picture = kA.frame()}).input({.key = "b", .picture = kB.frame()});
        for (int effect = 0; effect < 20; ++effect)
            for (const double t : {0.25, 0.5, 0.75}) {
                RenderPlan plan = scene.plan({});
                plan.main.programme = "a";
                plan.main.transition = TransitionPlan{.from = "a", .to = "b", .effect = effect, .position = t};
                compositor.submit(plan);
                // A common format makes the byte loop below valid for both images; it compares
                // alpha as well.
                shown[int(backend)].push_back(compositor.readImage({}).convertToFormat(QImage::Format_RGBA8888));
            }
    }
    ASSERT_EQ(shown[0].size(), shown[1].size());
    for (std::size_t i = 0; i < shown[0].size(); ++i) {
        const QImage& gl = shown[0][i];
        const QImage& rhi = shown[1][i];
        ASSERT_EQ(gl.size(), rhi.size());
        int worst = 0;
        for (int y = 0; y < gl.height(); ++y)
            for (int x = 0; x < gl.width() * 4; ++x)
                worst = std::max(worst, std::abs(int(gl.constScanLine(y)[x]) - int(rhi.constScanLine(y)[x])));
        // Turns the index back into its case: i = 7 is effect 2 at position 0.5.
        EXPECT_LE(worst, kBackendTolerance) << "effect " << i / 3 << ", position " << (i % 3 + 1) * 0.25;
    }
}

TEST_P(MixPictures, CutSwitchesExactlyHalfway)
{
    scene.input({.key = "a", .picture = flat({255, 0, 0, 255})}).input({.key = "b", .picture = flat({0, 0, 255, 255})});
    EXPECT_EQ(rgbAt(shown(running("a", "b", 19, 0.4999)), 32, 18), kRed);
    EXPECT_EQ(rgbAt(shown(running("a", "b", 19, 0.5)), 32, 18), kBlue);
    EXPECT_EQ(rgbAt(shown(running("a", "missing", 0, 1)), 32, 18), kBlack) << "a missing input is transparent";
}

TEST_P(MixPictures, AStingerPlaysBelowOrAboveTheOverlays)
{
    scene.input({.key = "a", .picture = flat({255, 0, 0, 255})}).input({.key = "b", .picture = flat({0, 0, 255, 255})});
    scene.input({.key = "sting", .picture = part({255, 255, 255, 255}, [](int x, int) { return x < kW / 2; })});
    scene.input({.key = "over", .picture = part({0, 255, 0, 255}, [](int, int y) { return y < kH / 2; })});
    const auto stinger = [&](bool below, bool pastCut) {
        // Fade at 0.3 would mix red and blue. The pure colours expected below show that with a
        // stinger the cut point alone picks the programme.
        MixPlan mix = running("a", "b", 0, 0.3);
        mix.transition->stingerInput = "sting";
        mix.transition->stingerLayers = {
            StingerLayerPlan{.input = "sting", .displayUnderneath = below, .pastCutPoint = pastCut, .overlayIndex = 8}};
        mix.overlays = {overlay("over", 1)};
        return mix;
    };
    // Corners: top left (stinger and overlay), bottom left (stinger), top
    // right (overlay), bottom right (the programme).
    QImage image = shown(stinger(true, false));
    EXPECT_EQ(rgbAt(image, 8, 4), kGreen) << "below: the overlay covers the stinger";
    EXPECT_EQ(rgbAt(image, 8, 30), kWhite);
    EXPECT_EQ(rgbAt(image, 56, 4), kGreen);
    EXPECT_EQ(rgbAt(image, 56, 30), kRed) << "before the cut point";
    image = shown(stinger(false, true));
    EXPECT_EQ(rgbAt(image, 8, 4), kWhite) << "above: the stinger covers the overlay";
    EXPECT_EQ(rgbAt(image, 56, 4), kGreen);
    EXPECT_EQ(rgbAt(image, 56, 30), kBlue) << "after the cut point";

    // An output showing overlay channel 2 only leaves out the stinger of
    // channel 8; the overlay is the list's first entry, as channels 0 and 1 are empty.
    MixPlan third = stinger(false, true);
    third.overlays[0].channel = 2;
    image = shown(third, ViewKind{ViewKind::OverlaySubset, {}, 1 << 2});
    EXPECT_EQ(rgbAt(image, 8, 4), kGreen);
    EXPECT_EQ(rgbAt(image, 8, 30), kBlue);
    // Bit 0 is set, yet the overlay stays away although it is first in the list: the mask is
    // matched against its channel, not its place.
    image = shown(third, ViewKind{ViewKind::OverlaySubset, {}, 1 | 1 << 8});
    EXPECT_EQ(rgbAt(image, 8, 4), kWhite);
    EXPECT_EQ(rgbAt(image, 56, 4), kBlue) << "overlay channel 2 left out";
}

TEST_P(MixPictures, AStingerMatteRevealsTheNextInput)
{
    scene.input({.key = "a", .picture = flat({255, 0, 0, 255})}).input({.key = "b", .picture = flat({0, 0, 255, 255})});
    scene.input({.key = "sting", .picture = part({255, 255, 255, 255}, [](int x, int) { return x < 16; })});
    // White where opaque and transparent black elsewhere, so alpha and luma agree and both kinds
    // of matte expect the same pixels.
    scene.input({.key = "matte", .picture = part({255, 255, 255, 255}, [](int, int y) { return y < kH / 2; })});
    for (const MatteMode mode :
         {MatteMode::Alpha, MatteMode::Luma, MatteMode::InvertedAlpha, MatteMode::InvertedLuma}) {
        for (const bool after : {false, true}) {
            MixPlan mix = running("a", "b", 0, 0.3);
            mix.transition->stingerInput = "sting";
            mix.transition->stingerLayers = {StingerLayerPlan{
                .input = "sting", .matteInput = "matte", .matte = mode, .matteOver = after, .overlayIndex = 8}};
            const QImage image = shown(mix);
            const bool inverted = mode == MatteMode::InvertedAlpha || mode == MatteMode::InvertedLuma;
            const int number = int(mode);
            EXPECT_EQ(rgbAt(image, 40, 4), inverted ? kRed : kBlue) << "mode " << number << (after ? " after" : "");
            EXPECT_EQ(rgbAt(image, 40, 30), inverted ? kBlue : kRed) << "mode " << number;
            // Drawn after the stinger, the revealed picture covers it too.
            EXPECT_EQ(rgbAt(image, 8, 4), after && !inverted ? kBlue : kWhite) << "mode " << number;
        }
    }
}

TEST_P(MixPictures, MergeGrowsALayerIntoTheInputItShows)
{
    scene.input({.key = "y", .picture = flat({0, 255, 0, 255})});
    scene.input({.key = "x", .picture = flat({255, 0, 0, 255})});
    // last() is the input added last, so this must follow the line adding x. It makes y a layer of
    // x, which gives Merge a shared picture to move.
    scene.last().layers[0].input = "y";
    scene.last().layers[0].position = Position{.zoom = 0.5, .panX = 0.5, .panY = -0.5};
    const int merge = 11;
    // t = 0.25: eased 1/16 of the way from the lower right quarter to the
    // whole canvas, while x alone fades linearly.
    QImage image = shown(running("x", "y", merge, 0.25));
    // The left edge moves from 32 to 30 and the top edge from 18 to 16.9, so x = 31 is inside the
    // layer and x = 29 is not.
    EXPECT_EQ(rgbAt(image, 31, 20), kGreen) << "grown by 1/16 of its way";
    EXPECT_TRUE(near(rgbAt(image, 29, 20), {191, 0, 0})) << "x alone fades linearly";
    image = shown(running("x", "y", merge, 0.5));
    // Halfway, the left edge is at 16 and the top edge at 9: these two pixels lie just inside, the
    // two below outside.
    EXPECT_EQ(rgbAt(image, 17, 20), kGreen);
    EXPECT_EQ(rgbAt(image, 60, 9), kGreen);
    EXPECT_TRUE(near(rgbAt(image, 8, 4), {128, 0, 0})) << "x fades out";
    EXPECT_TRUE(near(rgbAt(image, 60, 7), {128, 0, 0}));
    image = shown(running("x", "y", merge, 1));
    EXPECT_EQ(rgbAt(image, 2, 2), kGreen);
}

TEST_P(MixPictures, OverlaysComeInWithTheirEffects)
{
    scene.input({.key = "a", .picture = flat({255, 0, 0, 255})}).input({.key = "o", .picture = flat({0, 0, 255, 255})});
    // A picture-in-picture in the left half sliding in from the right.
    OverlayLayer pip = overlay("o", 0.5, 3);
    pip.settings.type = "PictureInPicture";
    // Covers x 0 to 32 and y 9 to 27. At visibility 0.5 the slide adds 32 to x, which moves the
    // centre from 16 to 48.
    pip.settings.pip = Position{.zoom = 0.5, .panX = -0.5, .panY = 0};
    pip.settings.border = {.colour = "#00FF00", .thickness = 2, .radius = 0};
    MixPlan mix;
    mix.programme = "a";
    mix.overlays = {pip};
    QImage image = shown(mix);
    EXPECT_EQ(rgbAt(image, 48, 18), kBlue) << "half a canvas to the right of its place";
    EXPECT_EQ(rgbAt(image, 16, 18), kRed);
    EXPECT_EQ(rgbAt(image, 48, 10), kGreen) << "its border (inside its soft outer edge)";
    mix.overlays[0].visibility = 1;
    image = shown(mix);
    EXPECT_EQ(rgbAt(image, 16, 18), kBlue) << "in its place";
    EXPECT_EQ(rgbAt(image, 48, 18), kRed);

    mix.overlays[0].effect = 0;  // Fade
    mix.overlays[0].visibility = 0.5;
    EXPECT_TRUE(near(rgbAt(shown(mix), 16, 18), {128, 0, 128}));
    mix.overlays[0].visibility = 0;
    EXPECT_EQ(rgbAt(shown(mix), 16, 18), kRed) << "not shown";

    // A full-frame overlay with "Cut" appears halfway.
    mix.overlays = {overlay("o", 0.49, 19)};
    EXPECT_EQ(rgbAt(shown(mix), 32, 18), kRed);
    mix.overlays[0].visibility = 0.5;
    EXPECT_EQ(rgbAt(shown(mix), 32, 18), kBlue);
    // 51 / 255 is 0.2, so red keeps 255 * 0.8 = 204 and blue gets 51. The Cut itself adds no
    // fading at visibility 0.5.
    mix.overlays[0].settings.alpha = 51;
    EXPECT_TRUE(near(rgbAt(shown(mix), 32, 18), {204, 0, 51})) << "the channel's opacity";
}

TEST_P(MixPictures, FadeToBlackDarkensEverythingBelowIt)
{
    scene.input({.key = "a", .picture = flat({255, 0, 0, 255})}).input({.key = "o", .picture = flat({0, 0, 255, 255})});
    MixPlan mix;
    mix.programme = "a";
    mix.overlays = {overlay("o", 1)};
    mix.fadeToBlack = 0.5;
    // The overlay covers the red input, so half of its blue shows that the fade is applied after
    // the overlays.
    EXPECT_TRUE(near(rgbAt(shown(mix), 32, 18), {0, 0, 128}));
    mix.fadeToBlack = 1;
    const QImage image = shown(mix);
    for (const auto& [x, y] : {std::pair{0, 0}, {32, 18}, {63, 35}}) {
        EXPECT_EQ(rgbAt(image, x, y), kBlack);
        // Full black must still have alpha 255, unlike a missing input; rgbAt cannot tell the two
        // apart.
        EXPECT_EQ(image.constScanLine(y)[x * 4 + 3], 255) << "opaque";
    }
}

// TEST_P bodies run only when instantiated with parameters, which happens here. MixOnBothBackEnds
// is a plain TEST that loops over the back ends itself.
KVN_ON_BOTH_BACKENDS(MixPictures);

}  // namespace kvn::test::mix_pictures
