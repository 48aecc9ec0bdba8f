// Inputs as their views show them: placement, the picture processing, the
// layers and the effects, pixel by pixel on the machine's OpenGL.
#include "double_fixture.h"
#include "gpu_fixture.h"
#include "plan_builder.h"
#include "test_files.h"
#include "test_pictures.h"

#include "model/beside_gui.h"
#include "render/canvas.h"
#include "render/compositor.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

namespace kvn::test::input_pictures {

namespace {

using Px = std::array<std::uint8_t, 4>;
// The canvas is 16:9, and a picture of this size covers it exactly, so without a position a
// picture pixel and a view pixel share their coordinates.
constexpr int kW = 32;
constexpr int kH = 18;

std::shared_ptr<VideoFrame> flat(Px px, int w = kW, int h = kH) { return bytesPicture(Rgba, w, h, px); }

// The raw premultiplied RGBA bytes of an image pixel.
std::array<int, 4> rgbaAt(const QImage& image, int x, int y)
{
    const uchar* p = image.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance = 2)
{
    // Each channel is held to the tolerance on its own, alpha included; the first one outside it
    // reports both whole pixels.
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[std::size_t(i)] - want[std::size_t(i)]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", "
                                                 << got[3] << ") want (" << want[0] << ", " << want[1] << ", "
                                                 << want[2] << ", " << want[3] << ")";
    return ::testing::AssertionSuccess();
}

// Clamped before rounding, as the formulas below may leave 0..1: a stretched red of 1.5 becomes
// 255.
int byteOf(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

std::array<int, 4> opaque(double r, double g, double b) { return {byteOf(r), byteOf(g), byteOf(b), 255}; }

// A 33-point table that keeps or inverts every colour.
std::string cube33(bool invert)
{
    // Both tables are linear in each channel, so interpolating between their points adds no error
    // of its own and the expected colours can be worked out directly.
    return cubeText(33, [invert](double r, double g, double b) {
        return invert ? std::array{1 - r, 1 - g, 1 - b} : std::array{r, g, b};
    });
}

LayerState layer(const std::string& input, const Position& position = {}, bool enabled = true)
{
    LayerState l;
    l.input = input;
    l.position = position;
    l.enabled = enabled;
    return l;
}

EffectState effect(const std::string& type, double strength = 1, const std::string& file = {}, const EffectCrop& area = {})
{
    EffectState e;
    e.type = type;
    e.strength = strength;
    // Without a name the field keeps its default, which is how a test describes an effect that has
    // no file.
    if (!file.empty())
        e.file = file;
    e.crop = area;
    return e;
}

}  // namespace

class InputPictures : public BackendTest {
protected:
    void SetUp() override
    {
        // The base makes the parameter's device current and publishes it, which has to happen
        // before the compositor is initialised.
        GpuTest::SetUp();
        ASSERT_TRUE(compositor.init());
        compositor.setOutputSize(kW, kH);
    }

    // The input's view after a frame that shows it, premultiplied, top row first.
    QImage view(const std::string& key)
    {
        // Every call submits one more frame. Tests that depend on how often a picture was shown,
        // or on a file read between frames, count on that.
        compositor.submit(scene.plan(key));
        return compositor.readImage(ViewKind{ViewKind::Input, key});
    }

    std::string write(const std::string& name, const std::string& text) { return writeFile(dir, name, text); }

    // Destroyed with the fixture, after TearDown has run; the device is still open then, because
    // devices close only with the global environment.
    Compositor compositor;
    // Kept between the views of a test, so a setting changed through last() holds until it is
    // changed again.
    PlanBuilder scene;
    QTemporaryDir dir;
};

TEST_P(InputPictures, ProcessingChangesPixelsAsItsFormulasSay)
{
    const double r = 200 / 255.0, g = 100 / 255.0, b = 50 / 255.0;
    // The grey that full desaturation leaves, with the Rec. 709 weights: 0.461 for this colour, or
    // 118 of 255.
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // The hue case turns by 90 degrees, so the cosine is 0 and the sine 1. Its red is then 0.467 r
    // + 0.917 g - 0.383 b = 0.651, or 166.
    const double co = std::cos(M_PI / 2), si = std::sin(M_PI / 2);
    // Corrections count from a neutral value. Gains multiply, so red 0.5 under an overall 1.5
    // takes 200 to 150. Lift closes part of the distance to white: 0.2 takes 200 to 211. A gamma
    // of 1 gives the exponent 0.5, taking 200 to 226, while 0 changes nothing. A saturation of -1
    // leaves only the grey.
    struct Case {
        const char* name;
        Px picture;
        // Levels squeeze the range: with 16 and 235, a 128 becomes 16 + 219 * 128 / 255 = 126.
        // White below black still leaves a range of 1, so black 200 gives 200 and 201. Stretch
        // does the reverse: with 50 and 150, green 100 becomes (100 - 50) / 100 = 0.5, and red 200
        // runs past 1 and is cut. The channel gain comes before the saturation, so the grey is
        // made from the halved red.
        std::function<void(InputState&)> set;
        // Premultiplied, like the view. An opacity of 102 is 0.4, so red 200 is expected as 80,
        // and a keyed pixel is zero in all four channels.
        std::array<int, 4> want;
    } cases[] = {
        {"untouched", {200, 100, 50, 255}, [](InputState&) {}, opaque(r, g, b)},
        {"chroma key on #00FF00 drops the key colour", {0, 255, 0, 255},
         [](InputState& in) { in.colourKey.enabled = true; }, {0, 0, 0, 0}},
        {"chroma key on #00FF00 keeps other colours", {200, 100, 50, 255},
         [](InputState& in) { in.colourKey.enabled = true; }, opaque(r, g, b)},
        {"luma key without the chroma key", {40, 40, 40, 255}, [](InputState& in) { in.colourKey.lumaKey = 0.5; },
         {0, 0, 0, 0}},
        {"gain", {200, 100, 50, 255},
         [](InputState& in) { in.colourCorrection.gain = {0.5, 1, 1}, in.colourCorrection.gainY = 1.5; },
         opaque(r * 0.75, g * 1.5, b * 1.5)},
        {"lift", {200, 100, 50, 255}, [](InputState& in) { in.colourCorrection.liftY = 0.2; },
         opaque(r + 0.2 * (1 - r), g + 0.2 * (1 - g), b + 0.2 * (1 - b))},
        {"gamma", {200, 100, 50, 255}, [](InputState& in) { in.colourCorrection.gamma = {1, 0, 0}; },
         opaque(std::pow(r, 0.5), g, b)},
        {"correction saturation", {200, 100, 50, 255}, [](InputState& in) { in.colourCorrection.saturation = -1; },
         opaque(luma, luma, luma)},
        {"hue", {200, 100, 50, 255}, [](InputState& in) { in.colourCorrection.hue = 90; },
         opaque((0.299 + 0.701 * co + 0.168 * si) * r + (0.587 - 0.587 * co + 0.330 * si) * g
                    + (0.114 - 0.114 * co - 0.497 * si) * b,
                (0.299 - 0.299 * co - 0.328 * si) * r + (0.587 + 0.413 * co + 0.035 * si) * g
                    + (0.114 - 0.114 * co + 0.292 * si) * b,
                (0.299 - 0.300 * co + 1.25 * si) * r + (0.587 - 0.588 * co - 1.05 * si) * g
                    + (0.114 + 0.886 * co - 0.203 * si) * b)},
        {"a correction that is off", {200, 100, 50, 255},
         [](InputState& in) { in.colourCorrection.on = false, in.colourCorrection.gainY = 0.5; }, opaque(r, g, b)},
        {"levels pack the picture into 16..235", {255, 0, 128, 255},
         [](InputState& in) { in.colourAdjust.blackLevel = 16, in.colourAdjust.whiteLevel = 235; },
         opaque(235 / 255.0, 16 / 255.0, (16 + 219 * 128 / 255.0) / 255.0)},
        {"levels with white below black", {255, 0, 0, 255},
         [](InputState& in) { in.colourAdjust.blackLevel = 200, in.colourAdjust.whiteLevel = 100; },
         opaque(201 / 255.0, 200 / 255.0, 200 / 255.0)},
        {"stretch", {200, 100, 50, 255},
         [](InputState& in) { in.colourAdjust.blackStretch = 50, in.colourAdjust.whiteStretch = 150; },
         opaque(1, 50 / 100.0, 0)},
        {"channel gain and saturation", {200, 100, 50, 255},
         [](InputState& in) { in.colourAdjust.red = -0.5, in.colourAdjust.saturation = -1; },
         opaque(0.2126 * r * 0.5 + 0.7152 * g + 0.0722 * b, 0.2126 * r * 0.5 + 0.7152 * g + 0.0722 * b,
                0.2126 * r * 0.5 + 0.7152 * g + 0.0722 * b)},
        {"opacity", {200, 100, 50, 255}, [](InputState& in) { in.colourAdjust.alpha = 102; },
         {byteOf(r * 0.4), byteOf(g * 0.4), byteOf(b * 0.4), 102}},
    };
    // All cases share one compositor and the key "cam", so each picture gets a counter value of
    // its own.
    std::uint64_t counter = 0;
    for (const Case& c : cases) {
        PlanBuilder one;
        one.input({.key = "cam", .picture = flat(c.picture), .counter = ++counter});
        c.set(one.last());
        // Replaces the whole scene, so no setting of the previous case is carried over.
        scene = one;
        // The picture is flat, so the centre pixel can speak for all of it.
        EXPECT_TRUE(near(rgbaAt(view("cam"), 16, 9), c.want)) << c.name;
    }
}

TEST_P(InputPictures, AMaskCutsTheShapeAndTheSplitFollowsItsAngle)
{
    scene.input({.key = "cam", .picture = flat({255, 255, 255, 255})});
    scene.last().mask.shape = "Ellipse";
    // Half the canvas each way: about the centre the ellipse spans columns 8 to 24, so column 16
    // is inside and column 2 outside.
    scene.last().mask.w = scene.last().mask.h = 0.5;
    QImage image = view("cam");
    EXPECT_EQ(rgbaAt(image, 16, 9)[3], 255) << "inside";
    EXPECT_EQ(rgbaAt(image, 2, 9)[3], 0) << "outside";
    scene.last().mask.invert = true;
    image = view("cam");
    EXPECT_EQ(rgbaAt(image, 16, 9)[3], 0);
    EXPECT_EQ(rgbaAt(image, 2, 9)[3], 255);

    // Keep the left, split along the vertical through the centre; turned by
    // 90 degrees it keeps the bottom.
    scene.last().mask = MaskState{};
    // Set on a fresh mask, so the ellipse's size and inversion do not carry over into the split.
    scene.last().mask.shape = "SplitLeft";
    image = view("cam");
    EXPECT_EQ(rgbaAt(image, 4, 9)[3], 255);
    EXPECT_EQ(rgbaAt(image, 28, 9)[3], 0);
    // Turned like this, the upper half stays: row 2 is opaque and row 15 is cut.
    scene.last().mask.angle = 90;
    image = view("cam");
    EXPECT_EQ(rgbaAt(image, 16, 2)[3], 255) << "top";
    EXPECT_EQ(rgbaAt(image, 16, 15)[3], 0) << "bottom";
}

TEST_P(InputPictures, MotionAdaptiveDeinterlacingShowsTheOtherFieldOfAPictureShownAgain)
{
    // Rows from the top: white, black, white, ...
    const auto combed = [](int h) {
        // Even rows, the top one among them, are white and odd rows black, so the brightness of a
        // single row tells which field is on show.
        return bytesPicture(Rgba, kW, h, [](int, int y) { return y % 2 ? Px{0, 0, 0, 255} : Px{255, 255, 255, 255}; });
    };
    scene.input({.key = "cam", .picture = combed(kH)});
    scene.last().deinterlace = true;
    // Row 9 from the top is black and belongs to the other field.
    EXPECT_EQ(rgbaAt(view("cam"), 10, 9)[0], 255) << "the field of the top line";
    // The same call as the one before with the opposite result: the earlier view was the picture's
    // first showing and this is its second. An extra view() in between would swap the fields.
    EXPECT_EQ(rgbaAt(view("cam"), 10, 9)[0], 0) << "the same picture again: the other field";
    // Equal pixels but a new frame object, so the fields start over with the top line's.
    scene.picture("cam", combed(kH));
    EXPECT_EQ(rgbaAt(view("cam"), 10, 9)[0], 255) << "a new picture";
    scene.last().deinterlace = false;
    EXPECT_EQ(rgbaAt(view("cam"), 10, 9)[0], 0) << "off: the rows as they are";

    // As tall as the picture below, so view rows and picture lines stay the same.
    compositor.setOutputSize(kW, 480);
    PlanBuilder ntsc;
    ntsc.input({.key = "cam", .picture = combed(480)});
    ntsc.last().deinterlace = true;
    scene = ntsc;
    // Row 240 is even and white in the picture; black here means that the odd field filled it.
    EXPECT_EQ(rgbaAt(view("cam"), 10, 240)[0], 0) << "a 480-line picture starts with the other field";
}

TEST_P(InputPictures, OnlyAnOpacityDrawsTheSamePixelsAsTheFullProgram)
{
    const auto gradient = bytesPicture(Rgba, kW, kH, [](int x, int y) {
        // The largest values are 31 * 8 = 248 and 17 * 14 = 238, so no channel wraps around.
        return Px{std::uint8_t(x * 8), std::uint8_t(y * 14), std::uint8_t(255 - x * 8), 255};
    });
    scene.input({.key = "cam", .picture = gradient});
    InputState& in = scene.last();
    in.colourAdjust.alpha = 160;
    // Puts the edges and samples off the pixel grid, so the two programs are compared on filtered
    // pixels and slanted edges too.
    in.positionMain = Position{.zoom = 0.7, .panX = 0.2, .panY = -0.1, .rotate = 10, .cropX1 = 0.1, .cropY2 = 0.9};
    const QImage plain = view("cam");
    // An identity chart match turns the program on without changing a colour.
    in.colourCorrection.match.enabled = true;
    // Nine values, a full matrix; one of another length would not be used and both views would
    // come from the plain blit.
    in.colourCorrection.match.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const QImage processed = view("cam");
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_TRUE(near(rgbaAt(plain, x, y), rgbaAt(processed, x, y))) << x << ", " << y;
    // Guards against two views that agree only because both are empty.
    EXPECT_EQ(rgbaAt(plain, 16, 9)[3], 160);
}

TEST_P(InputPictures, ZeroSizesAndCropsBeyondThePictureStayDrawable)
{
    // A 4:3 picture stands between transparent pillars.
    scene.input({.key = "cam", .picture = flat({255, 0, 0, 255}, 24, 18)});
    // Crop edges are held to the picture, so this is the same as no crop. The picture is 24 wide
    // and stands in columns 4 to 27, which leaves column 1 in a pillar.
    scene.last().positionMain = Position{.cropX1 = -0.5, .cropY1 = -1, .cropX2 = 1.5, .cropY2 = 2};
    QImage image = view("cam");
    EXPECT_EQ(rgbaAt(image, 16, 9), (std::array{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(image, 1, 9)[3], 0) << "no edge pixels smeared into the pillars";

    // With the first edge taken as 0, the left half remains, columns 4 to 15: column 10 is in it
    // and column 22 is not.
    scene.last().positionMain = Position{.cropX1 = std::nan(""), .cropX2 = 0.5};
    image = view("cam");
    EXPECT_EQ(rgbaAt(image, 10, 9)[3], 255) << "a crop edge that is not a number counts as 0";
    EXPECT_EQ(rgbaAt(image, 22, 9)[3], 0);

    // Nothing is left in two ways, by a zero scale and by a crop without width. The rounded mask
    // is then applied to a zero size as well, and row 9 through the centre has to stay empty.
    for (const Position& empty : {Position{.zoom = 0}, Position{.cropX1 = 0.5, .cropX2 = 0.5}}) {
        scene.last().positionMain = empty;
        scene.last().mask.shape = "Rounded";
        image = view("cam");
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(rgbaAt(image, x, 9)[3], 0) << x;
    }
}

TEST_P(InputPictures, LayersStandAtTheirPositionsWithBordersAndRoundedCorners)
{
    scene.input({.key = "pip", .picture = flat({0, 255, 0, 255})});
    scene.input({.key = "cam", .picture = flat({255, 0, 0, 255})});
    InputState& cam = scene.last();
    // Half size is 16 by 9. A pan of 1 is half the canvas, so 0.5 moves the layer 8 columns right
    // and -0.5 moves it 4.5 rows down: it fills columns 16 to 31 and rows 9 to 17.
    cam.layers[0] = layer("pip", {.zoom = 0.5, .panX = 0.5, .panY = -0.5});
    // Row 10 lies within the two border rows at the top, and pixel (16, 9) is the very corner that
    // the radius cuts away.
    cam.layers[0].border = {.colour = "#0000FF", .thickness = 2, .radius = 3};
    cam.layers[1] = layer("cam");              // itself: never drawn
    cam.layers[2] = layer("pip", {}, false);   // off
    cam.layers[3] = layer("gone");             // missing: skipped
    QImage image = view("cam");
    EXPECT_EQ(rgbaAt(image, 24, 13), (std::array{0, 255, 0, 255})) << "the layer in the lower right quarter";
    EXPECT_EQ(rgbaAt(image, 24, 10), (std::array{0, 0, 255, 255})) << "its border (inside its soft outer edge)";
    EXPECT_EQ(rgbaAt(image, 16, 9), (std::array{255, 0, 0, 255})) << "a rounded corner shows the picture below";
    EXPECT_EQ(rgbaAt(image, 8, 4), (std::array{255, 0, 0, 255}));

    // Flattened, the picture and its layers are mirrored together.
    cam.layers[0].border = {};
    cam.flattenLayers = true;
    // The layer moves to columns 0 to 15, so the green is now at column 8 and column 24 shows the
    // picture again.
    cam.mirror = true;
    image = view("cam");
    EXPECT_EQ(rgbaAt(image, 8, 13), (std::array{0, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(image, 24, 13), (std::array{255, 0, 0, 255}));
}

TEST_P(InputPictures, AKeyFillInputGivesTheAlpha)
{
    // Opaque in both halves, so the alpha given to the other input can only come from the
    // brightness.
    scene.input({.key = "fill", .picture = bytesPicture(Rgba, kW, kH, [](int x, int) {
                     return x < kW / 2 ? Px{255, 255, 255, 255} : Px{0, 0, 0, 255};
                 })});
    scene.last().title = "Key Fill";
    scene.input({.key = "cam", .picture = flat({255, 0, 0, 255})});
    scene.last().colourKey.keyFillInput = "key fill";  // found by title, ignoring case
    const QImage image = view("cam");
    EXPECT_EQ(rgbaAt(image, 4, 9), (std::array{255, 0, 0, 255}));
    // The colour is zero as well because the view is premultiplied.
    EXPECT_EQ(rgbaAt(image, 28, 9), (std::array{0, 0, 0, 0}));
}

TEST_P(InputPictures, EffectsApplyWithinTheirAreas)
{
    // White left half, black right half; the blur softens the edge.
    scene.input({.key = "cam", .picture = bytesPicture(Rgba, kW, kH, [](int x, int) {
                     return x < kW / 2 ? Px{255, 255, 255, 255} : Px{0, 0, 0, 255};
                 })});
    // Reads the last white column at one row in each half of the picture, so an area that covers
    // only one half shows up as a difference between the two values.
    const auto edgeAt = [&](const EffectCrop& area) {
        scene.last().effects = {effect("GaussianBlur", 0.1, {}, area)};
        const QImage image = view("cam");
        return std::pair{rgbaAt(image, 15, 3)[0], rgbaAt(image, 15, 14)[0]};
    };
    const auto [plainTop, plainBottom] = edgeAt(EffectCrop{.x2 = 0});  // an empty area: the whole picture
    // Without the blur this column is 255; a lower value means black came across the edge.
    EXPECT_LT(plainTop, 230);
    EXPECT_LT(plainBottom, 230);
    EXPECT_EQ(edgeAt(EffectCrop{}), std::pair(plainTop, plainBottom)) << "the whole picture";
    // Areas count from the top: 0.5 begins at row 9, so row 3 is outside and row 14 inside.
    const auto [top, bottom] = edgeAt(EffectCrop{.y1 = 0.5});  // the lower half only
    EXPECT_EQ(top, 255) << "outside the area";
    // Equal to the blur of the whole picture, so limiting the area does not change the result
    // within it.
    EXPECT_EQ(bottom, plainBottom);

    scene.last().effects = {effect("GaussianBlur")};
    scene.last().effects[0].enabled = false;
    EXPECT_EQ(rgbaAt(view("cam"), 15, 3)[0], 255) << "disabled";
}

TEST_P(InputPictures, ALutKeepsOrInvertsThePictureAndAMaskCutsIt)
{
    const auto gradient = bytesPicture(Rgba, kW, kH, [](int x, int y) {
        return Px{std::uint8_t(x * 8), std::uint8_t(y * 14), 100, 255};
    });
    scene.input({.key = "cam", .picture = gradient});
    const QImage before = view("cam");
    const std::string identity = write("identity.cube", cube33(false));
    const std::string inverting = write("invert.cube", cube33(true));
    // A table or mask is read beside the render thread: the picture is
    // drawn without it until then, and with it on the frame after.
    const auto viewOnceRead = [&](const char* key) {
        // The picture of this first view is dropped, but its frame is needed: it makes the
        // compositor ask for the file that the next line waits for.
        view(key);
        waitForReaders();
        return view(key);
    };
    scene.last().effects = {effect("LUT", 1, identity)};
    const QImage kept = viewOnceRead("cam");
    scene.last().effects = {effect("LUT", 1, inverting)};
    const QImage inverted = viewOnceRead("cam");
    // Points spread over the gradient and out to its edge. At (31, 0) the colour is (248, 0, 100),
    // which the inverting table has to turn into (7, 255, 155).
    for (const auto& [x, y] : {std::pair{2, 2}, {16, 9}, {29, 15}, {31, 0}}) {
        const auto was = rgbaAt(before, x, y);
        EXPECT_TRUE(near(rgbaAt(kept, x, y), was)) << x << ", " << y;
        EXPECT_TRUE(near(rgbaAt(inverted, x, y), {255 - was[0], 255 - was[1], 255 - was[2], 255})) << x << ", " << y;
    }

    // This format carries no alpha, so the mask can work only through its brightness: white keeps
    // the left half and black removes the right.
    QImage mask(kW, kH, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < kH; ++y)
        for (int x = kW / 2; x < kW; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    const QString maskPath = dir.filePath("mask.png");
    ASSERT_TRUE(mask.save(maskPath));
    scene.last().effects = {effect("AlphaMask", 1, maskPath.toStdString())};
    const QImage masked = viewOnceRead("cam");
    EXPECT_TRUE(near(rgbaAt(masked, 4, 9), rgbaAt(before, 4, 9)));
    EXPECT_EQ(rgbaAt(masked, 28, 9), (std::array{0, 0, 0, 0}));

    // Files that are missing or broken leave the picture as it is.
    const std::string broken = write("broken.cube", "LUT_3D_SIZE 33\n0 0 0\n");
    // In order: a table that promises 33 * 33 * 33 = 35937 rows and holds one, a table and a mask
    // that do not exist, an effect without a file, and an unknown type.
    for (const EffectState& skipped : {effect("LUT", 1, broken), effect("LUT", 1, dir.filePath("none.cube").toStdString()),
                                       effect("AlphaMask", 1, dir.filePath("none.png").toStdString()), effect("LUT"),
                                       effect("Sparkle", 1, broken)}) {
        scene.last().effects = {skipped};
        // Judged after the readers are done, so an unchanged picture means the effect was skipped
        // and not that its file was still being read.
        EXPECT_TRUE(near(rgbaAt(viewOnceRead("cam"), 16, 9), rgbaAt(before, 16, 9))) << skipped.type;
    }
}

TEST(Placement, ComposesCropZoomRotationAndPanAboutTheCanvasCentre)
{
    Canvas c;
    // Twice as wide as high, so a mix-up of the two axes changes the expected numbers.
    c.resize(200, 100);
    // Where the unit square's corners (0, 0) and (1, 1) land in pixels, y up.
    const auto corners = [&](const Placement& p) {
        const auto px = [&](double x, double y) {
            const auto& m = p.transform.m;
            // The transform ends in -1..1 with the centre at 0, so adding 1 and multiplying by
            // half the canvas, 100 and 50, gives pixels; 0 lands on (100, 50).
            return std::array{(m[0][0] * x + m[0][1] * y + m[0][2] + 1) * 100, (m[1][0] * x + m[1][1] * y + m[1][2] + 1) * 50};
        };
        const auto a = px(0, 0);
        const auto b = px(1, 1);
        // Two opposite corners also show a turn: a 100 by 100 square turned clockwise runs from
        // (50, 100) to (150, 0).
        return std::array{a[0], a[1], b[0], b[1]};
    };
    const struct {
        const char* name;
        Position position;
        double pw, ph;
        // Example for pan and zoom: a zoomX of 0.5 shrinks 0..200 to 50..150, and a panX of 0.5
        // adds 50 for 100..200. A panY of -0.5 takes 25 from both y values.
        std::array<double, 4> at;
        // The part of the picture that is sampled, with v pointing up: a cropY2 of 0.5 keeps the
        // upper half and so gives v from 0.5 to 1. Zoom does not change it, even at zero.
        std::array<float, 4> uv;
        // Pixels after crop and zoom: the middle half is 100 wide, and a zoom of 2 makes it 200 by
        // 200.
        std::array<float, 2> size;
    } cases[] = {
        {"whole canvas", {}, 200, 100, {0, 0, 200, 100}, {0, 0, 1, 1}, {200, 100}},
        {"crop keeps the middle half in place", {.cropX1 = 0.25, .cropX2 = 0.75}, 200, 100, {50, 0, 150, 100},
         {0.25, 0, 0.75, 1}, {100, 100}},
        {"then zoom scales about the canvas centre", {.zoom = 2, .cropX1 = 0.25, .cropX2 = 0.75}, 200, 100,
         {0, -50, 200, 150}, {0.25, 0, 0.75, 1}, {200, 200}},
        {"crop from the top", {.cropY2 = 0.5}, 200, 100, {0, 50, 200, 100}, {0, 0.5, 1, 1}, {200, 50}},
        {"per-axis zoom and pan relative to the canvas", {.zoomX = 0.5, .panX = 0.5, .panY = -0.5}, 200, 100,
         {100, -25, 200, 75}, {0, 0, 1, 1}, {100, 100}},
        {"clockwise rotation", {.rotate = 90}, 100, 100, {50, 100, 150, 0}, {0, 0, 1, 1}, {100, 100}},
        {"crop edges held to the picture", {.cropX1 = -1, .cropX2 = 3}, 200, 100, {0, 0, 200, 100}, {0, 0, 1, 1},
         {200, 100}},
        {"zero zoom", {.zoom = 0}, 200, 100, {100, 50, 100, 50}, {0, 0, 1, 1}, {0, 0}},
    };
    for (const auto& k : cases) {
        const Placement p = c.placement(k.position, k.pw, k.ph, true);
        const auto at = corners(p);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(at[std::size_t(i)], k.at[std::size_t(i)], 1e-9) << k.name << " corner value " << i;
        // Compared exactly, which works because the expected values are all exact in binary.
        EXPECT_EQ((std::array{p.u0, p.v0, p.u1, p.v1}), k.uv) << k.name;
        EXPECT_EQ((std::array{p.width, p.height}), k.size) << k.name;
    }
    // The last argument switches the crop, so the same edge that would move u0 to 0.25 is ignored
    // here.
    const Placement uncropped = c.placement(Position{.cropX1 = 0.25}, 200, 100, false);
    EXPECT_EQ(uncropped.u0, 0) << "crop off";
}

// Which program draws an input: the plain blit while only the opacity changes.
class InputPrograms : public CompositorOnDouble {};

// Runs on the recording double, so it can check the choice of program that the pixel comparison
// above cannot see.
TEST_F(InputPrograms, ThePlainBlitStandsInForTheProcessProgramWhileNothingElseChanges)
{
    const auto programsFor = [&](const std::function<void(InputState&)>& set) {
        PlanBuilder one;
        one.input({.key = "cam", .picture = bytesPicture(Rgba, 16, 9, Px{1, 2, 3, 255})});
        set(one.last());
        // Drops the draws of the previous call, so only this frame is judged.
        gpu.draws.clear();
        submit(one.plan("cam"));
        std::set<GpuProgram> programs;
        for (const auto& d : gpu.draws)
            programs.insert(d.program);
        // One draw with the process program decides it; "blit" means only that there was none.
        return programs.count(GpuProgram::Process) ? "process" : "blit";
    };
    EXPECT_STREQ(programsFor([](InputState&) {}), "blit") << "a new input";
    EXPECT_STREQ(programsFor([](InputState& in) { in.colourAdjust.alpha = 100, in.positionMain.zoom = 0.5; }), "blit");
    EXPECT_STREQ(programsFor([](InputState& in) { in.colourCorrection.gainY = 1.01; }), "process");
    EXPECT_STREQ(programsFor([](InputState& in) {
                     in.colourCorrection.match.enabled = true;
                     // The matrix is left alone: 99 curve values are enough to make the match
                     // usable.
                     in.colourCorrection.match.curves.assign(99, 0.5);
                 }), "process") << "a usable match, even at identity elsewhere";
    EXPECT_STREQ(programsFor([](InputState& in) {
                     in.colourCorrection.match.enabled = true;
                     // Three values instead of the nine of a full matrix, so the match is ignored
                     // although it is enabled.
                     in.colourCorrection.match.matrix = {1, 0, 0};
                 }), "blit") << "a match of neither size is not used";
    EXPECT_STREQ(programsFor([](InputState& in) { in.colourKey.lumaKey = 0.1; }), "process");
    EXPECT_STREQ(programsFor([](InputState& in) { in.mask.shape = "Star"; }), "blit") << "an unknown shape is no mask";
    EXPECT_STREQ(programsFor([](InputState& in) { in.deinterlace = true; }), "process");
}

// Gives the TEST_P cases their two back ends; the placement and program tests need no device and
// run once.
KVN_ON_BOTH_BACKENDS(InputPictures);

}  // namespace kvn::test::input_pictures
