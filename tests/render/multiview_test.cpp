// Multiviews: the layout table, tile geometry and meters as numbers, the
// label picture's bars and borders, and a drawn multiview read back.
#include "gpu_fixture.h"
#include "plan_builder.h"
#include "test_pictures.h"

#include "render/compositor.h"
#include "render/multiview_labels.h"
#include "render/multiview_layouts.h"

#include <QImage>

namespace kvn::test {

namespace {

// One flat colour, so a sample at the centre of a tile doesn't depend on scaling or filtering. 64
// x 36 is 16:9 like the outputs drawn here, so the picture fills its tile.
std::shared_ptr<VideoFrame> flat(std::array<std::uint8_t, 4> rgba) { return bytesPicture(Rgba, 64, 36, rgba); }

// A colour of 0..1 components as the 8-bit pixel it is drawn as.
QRgb byteColour(float r, float g, float b)
{
    // Rounds to the nearest code instead of cutting off: 0.05 * 255 = 12.75 becomes 13, where a
    // plain cast would give 12 and the exact comparisons below would miss by one.
    return qRgb(int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)));
}

// The audio levels keep their defaults; a test that wants meters sets them on the finished entry.
MultiviewTile tile(const std::string& view, const std::string& label, TileTally tally = TileTally::None)
{
    return MultiviewTile{.view = view, .label = label, .tally = tally};
}

}  // namespace

// A layout is known by its position in the table, so its order is tested along with names and
// counts: moving an entry would change what a given layout number shows.
TEST(MultiviewLayouts, TableNamesTileCountsAndProgrammeLayouts)
{
    const struct {
        int index;
        const char* name;
        std::size_t tiles;
        bool programme;
    } cases[] = {
        {0, "Preview / Output + 8 Inputs", 10, true}, {1, "Preview / Output + 4 Inputs", 6, true},
        {2, "Preview / Output + 12 Inputs", 14, true}, {3, "Preview / Output + 16 Inputs", 18, true},
        {4, "2 x 2", 4, false},  {5, "3 x 3", 9, false},  {6, "4 x 4", 16, false},
        {7, "Output Large + 6 Inputs", 8, true}, {8, "Preview / Output", 2, true},
        {9, "Preview / Output + 10 Inputs", 12, true}, {10, "Preview / Output + 24 Inputs", 26, true},
        {11, "5 x 5", 25, false},
    };
    // Fatal on purpose: the loop indexes the table by the case's number, and a shorter table would
    // be read past its end.
    ASSERT_EQ(multiviewLayouts().size(), std::size(cases));
    for (const auto& c : cases) {
        const MultiviewLayout& layout = multiviewLayouts()[std::size_t(c.index)];
        EXPECT_EQ(layout.name, c.name);
        EXPECT_EQ(layout.tiles.size(), c.tiles) << c.name;
        EXPECT_EQ(layoutShowsProgram(c.index), c.programme) << c.name;
        // Tiles are fractions of the whole output. The slack of 1e-9 allows for sums such as three
        // thirds, which need not come to exactly 1 in a double.
        for (const TileRect& t : layout.tiles)
            EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.width <= 1 + 1e-9 && t.y + t.height <= 1 + 1e-9) << c.name;
    }
    // -1 and 12 are the nearest numbers outside 0..11. This query answers false for them rather
    // than clamping, while clampedLayout moves them to the nearest end of the table.
    EXPECT_FALSE(layoutShowsProgram(-1));
    EXPECT_FALSE(layoutShowsProgram(12));
    EXPECT_EQ(clampedLayout(-1), 0);
    EXPECT_EQ(clampedLayout(99), 11);
    // Layout 0: preview top left, output top right, the first input below them.
    EXPECT_EQ(multiviewTileAt(0, 0.25, 0.25), 0);
    // The point is given in fractions of the output with y growing downwards. (0.9, 0.9) falls in
    // the last of the eight input tiles, index 9, because preview and output take 0 and 1.
    EXPECT_EQ(multiviewTileAt(0, 0.75, 0.25), 1);
    EXPECT_EQ(multiviewTileAt(0, 0.1, 0.6), 2);
    EXPECT_EQ(multiviewTileAt(0, 0.9, 0.9), 9);
    EXPECT_EQ(multiviewTileAt(8, 0.5, 0.1), -1) << "above the two tiles of \"Preview / Output\"";
    EXPECT_EQ(multiviewTileAt(-5, 0.75, 0.25), 1) << "a negative layout counts as 0";
}

TEST(MultiviewLayouts, TileGeometryKeepsTheProductionAspect)
{
    // Half of 1920 x 1080 in both directions gives a tile of 960 x 540 starting at x = 960, so its
    // centre is at 960 + 480 = 1440.
    const TileGeometry hd = tileGeometry({0.5, 0, 0.5, 0.5}, 1920, 1080, true);
    EXPECT_DOUBLE_EQ(hd.labelHeight, 33.75);
    EXPECT_EQ(hd.border, 2);
    // Inner 537 x 954: the picture is 537 - 33.75 - 2 tall at most → 921.33 wide.
    EXPECT_NEAR(hd.pictureWidth, (540 - 6 - 33.75 - 2) * 16.0 / 9, 1e-9);
    // The height is the limit in this tile: 540 - 6 - 33.75 - 2 = 498.25 tall, which at 16:9 makes
    // the picture about 885.78 wide.
    EXPECT_NEAR(hd.pictureHeight / hd.pictureWidth, 9.0 / 16, 1e-12);
    // With the label on top, the block starts with the bar and the picture follows directly, with
    // no border between them. That is why the height loses one border while the picture still
    // starts 2 in from the left.
    EXPECT_DOUBLE_EQ(hd.labelY, hd.blockY);
    EXPECT_DOUBLE_EQ(hd.pictureY, hd.blockY + 33.75);
    EXPECT_DOUBLE_EQ(hd.pictureX, hd.blockX + 2);
    EXPECT_NEAR(hd.blockX + hd.blockWidth / 2, 1440, 1e-9) << "centred in its tile";

    // Twice the output size doubles label and border alike, from 33.75 to 67.5 and from 2 to 4.
    // The last argument false turns the block over: top border, picture, then the label bar ending
    // at the block's lower edge.
    const TileGeometry uhd = tileGeometry({0, 0, 0.5, 0.5}, 3840, 2160, false);
    EXPECT_DOUBLE_EQ(uhd.labelHeight, 67.5);
    EXPECT_EQ(uhd.border, 4);
    EXPECT_DOUBLE_EQ(uhd.pictureY, uhd.blockY + 4) << "labels at the bottom";
    EXPECT_DOUBLE_EQ(uhd.labelY, uhd.blockY + uhd.blockHeight - 67.5);

    EXPECT_DOUBLE_EQ(tileGeometry({0, 0, 1, 1}, 320, 180, true).labelHeight, 16) << "never below 16";
}

// The fill is linear in decibels over a 60 dB scale, (20 * log10(level) + 60) / 60, held to 0..1.
// Level 0.5 is about -6 dB and fills 0.9; 0.0005 is about -66 dB, below the scale, and fills
// nothing. Level 0 has no finite logarithm and must come out as 0 too.
TEST(MultiviewLayouts, MeterBarsFollowTheLevelInDecibels)
{
    const TileGeometry g = tileGeometry({0, 0, 0.5, 0.5}, 1920, 1080, true);
    const struct {
        float level;
        double fill;
        std::array<float, 3> colour;
    } cases[] = {
        {1.0f, 1.0, {0.9f, 0.1f, 0.1f}},
        {0.25f, (20 * std::log10(0.25) + 60) / 60, {0.1f, 0.85f, 0.2f}},
        {0.5f, (20 * std::log10(0.5) + 60) / 60, {0.95f, 0.8f, 0.1f}},
        {0.0f, 0.0, {0.1f, 0.85f, 0.2f}},
        {0.0005f, 0.0, {0.1f, 0.85f, 0.2f}},
    };
    for (const auto& c : cases) {
        const auto bars = meterBars(g, c.level, c.level);
        EXPECT_NEAR(bars[0].fill, c.fill, 1e-9) << c.level;
        // An exact comparison of floats, which works because the colours are fixed constants and
        // not computed from the level.
        EXPECT_EQ(bars[0].colour, c.colour) << c.level;
    }
    EXPECT_NEAR(meterBars(g, 0.25f, 0)[0].fill, 0.8, 0.005) << "0.25 is about -12 dB";
    const auto bars = meterBars(g, 1, 1);
    // Bar width and gap follow the picture's width but have floors of 4 and 2 pixels, so that they
    // stay visible in small tiles. Here 0.012 * 885.78 gives bars of about 10.6 and gaps of about
    // 3.2.
    const double c = std::max(0.012 * g.pictureWidth, 4.0);
    const double gap = std::max(0.3 * c, 2.0);
    EXPECT_NEAR(bars[1].x + bars[1].width + 2 * gap, g.pictureX + g.pictureWidth, 1e-9) << "two gaps from the right";
    EXPECT_NEAR(bars[1].x - bars[0].x, c + gap, 1e-9);
    // 0.8 of the height starting 0.1 down leaves the same margin above and below the bar.
    EXPECT_NEAR(bars[0].height, 0.8 * g.pictureHeight, 1e-9);
    EXPECT_NEAR(bars[0].y, g.pictureY + 0.1 * g.pictureHeight, 1e-9);
}

TEST(MultiviewLabels, BarsBordersAndColourFallbacks)
{
    // Three entries for a layout of ten tiles: one with the preview tally, one with the programme
    // tally, and one with neither title nor tally.
    MultiviewOverlay request;
    request.tiles = {tile("preview", "Preview", TileTally::Preview), tile("output", "Output", TileTally::Programme),
                     tile("k", "")};
    request.programColour = "not a colour";
    request.previewColour = "#00ff00";
    const QImage picture = multiviewLabelPicture(request, 1920, 1080);
    const auto& tiles = multiviewLayouts()[0].tiles;
    const TileGeometry out = tileGeometry(tiles[1], 1920, 1080, true);
    const TileGeometry pre = tileGeometry(tiles[0], 1920, 1080, true);
    const TileGeometry third = tileGeometry(tiles[2], 1920, 1080, true);
    // The cast cuts a point down to the pixel that holds it. Offsets of 0.5 from the left edge and
    // 1.5 from the right or lower one stay within the 2-pixel border.
    const auto at = [&](double x, double y) { return picture.pixelColor(int(x), int(y)); };
    // An invalid programme colour falls back to #C00000; the preview one is used as written.
    EXPECT_EQ(at(out.blockX + 0.5, out.blockY + out.blockHeight / 2), QColor("#C00000")) << "left border";
    EXPECT_EQ(at(out.blockX + out.blockWidth - 1.5, out.blockY + out.blockHeight / 2), QColor("#C00000"));
    EXPECT_EQ(at(out.blockX + out.blockWidth / 2, out.blockY + out.blockHeight - 1.5), QColor("#C00000"));
    // Near the right end and just below the top edge, where the short title leaves the bar's plain
    // colour.
    EXPECT_EQ(at(out.blockX + out.blockWidth - 5, out.labelY + 2), QColor("#C00000")) << "label bar";
    EXPECT_EQ(at(pre.blockX + 0.5, pre.blockY + pre.blockHeight / 2), QColor("#00FF00"));
    EXPECT_EQ(at(out.pictureX + out.pictureWidth / 2, out.pictureY + out.pictureHeight / 2).alpha(), 0)
        << "the picture stays clear";
    EXPECT_EQ(at(third.blockX + third.blockWidth / 2, third.labelY + 2).alpha(), 0)
        << "no label and no tally: no bar";

    // 400 wide letters can't fit a tile a quarter of the output wide. The point read lies 2 pixels
    // right of the block at mid-height of the bar, where text running on would show.
    MultiviewOverlay overlong = request;
    overlong.tiles[2].label = std::string(400, 'W');
    const QImage clipped = multiviewLabelPicture(overlong, 1920, 1080);
    EXPECT_EQ(clipped.pixelColor(int(third.blockX + third.blockWidth + 2), int(third.labelY + third.labelHeight / 2))
                  .alpha(),
              0)
        << "an overlong label stays inside its bar";

    MultiviewOverlay changed = request;
    changed.tiles[0].view = "other";
    EXPECT_EQ(multiviewLabelSignature(changed, 1920), multiviewLabelSignature(request, 1920))
        << "the pictures shown are not part of the labels";
    // The view changed above stays changed, but it has just been shown not to count, so the new
    // signature comes from the title alone.
    changed.tiles[2].label = "3 Camera";
    EXPECT_NE(multiviewLabelSignature(changed, 1920), multiviewLabelSignature(request, 1920));
    // Bars, borders and text are laid out in output pixels, so labels made for one width can't
    // serve another.
    EXPECT_NE(multiviewLabelSignature(request, 3840), multiviewLabelSignature(request, 1920));
}

class MultiviewPictures : public BackendTest {
protected:
    static constexpr int kW = 640;
    static constexpr int kH = 360;

    void SetUp() override
    {
        // An override replaces the base set-up, so it has to be called by hand, and before the
        // compositor is initialised.
        GpuTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is drawn with a
        // compositor that didn't start.
        ASSERT_TRUE(compositor.init());
        compositor.setOutputSize(kW, kH);
        scene.input({.key = "red", .picture = flat({255, 0, 0, 255})})
            .input({.key = "blue", .picture = flat({0, 0, 255, 255})})
            .input({.key = "green", .picture = flat({0, 255, 0, 255})});
    }

    // Submits one frame with red as programme and blue as preview, then reads the multiview back.
    // The plan is built anew on each call, so a picture swapped in the scene shows in the next
    // one, while the compositor and its label count carry on.
    QImage drawn(const MultiviewOverlay& request)
    {
        RenderPlan plan = scene.plan("red", "blue");
        plan.multiview1 = request;
        compositor.submit(plan);
        return compositor.readImage(ViewKind{ViewKind::Multiview}).convertToFormat(QImage::Format_RGBA8888);
    }

    // The layout indexes the table directly without clamping, so callers pass the number that is
    // really drawn: 0 or 11, not -1 or 99. The centre is clear of label, border and meters.
    static QRgb centreOf(const QImage& image, int layout, int index)
    {
        const TileGeometry g = tileGeometry(multiviewLayouts()[std::size_t(layout)].tiles[std::size_t(index)], kW, kH,
                                            true);
        return image.pixel(int(g.pictureX + g.pictureWidth / 2), int(g.pictureY + g.pictureHeight / 2));
    }

    Compositor compositor;
    PlanBuilder scene;
};

TEST_P(MultiviewPictures, TilesShowPreviewOutputAndInputsWithMetersAndLabels)
{
    MultiviewOverlay request;
    request.tiles = {tile("preview", "Preview - Blue", TileTally::Preview),
                     tile("output", "Output - Red", TileTally::Programme), tile("green", "3 Green"), tile("", ""),
                     tile("missing", "")};
    // Different levels left and right, so that swapped channels would be noticed.
    request.tiles[1].levelLeft = 1.0f;
    request.tiles[1].levelRight = 0.25f;
    const QImage image = drawn(request);
    EXPECT_EQ(centreOf(image, 0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(centreOf(image, 0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(centreOf(image, 0, 2), qRgb(0, 255, 0));
    EXPECT_EQ(centreOf(image, 0, 3), qRgb(0, 0, 0)) << "an empty tile is black";
    EXPECT_EQ(centreOf(image, 0, 4), qRgb(0, 0, 0)) << "an unknown input is black";
    EXPECT_EQ(image.pixel(2, kH / 2), byteColour(0.04f, 0.05f, 0.06f)) << "background";

    // The output's right meter at 0.25 is green up to 80 % of its bar, the left one red to the top.
    const TileGeometry g = tileGeometry(multiviewLayouts()[0].tiles[1], kW, kH, true);
    const auto bars = meterBars(g, 1.0f, 0.25f);
    // Image rows grow downwards while a meter fills upwards, so the share is turned round: 0.75
    // from the bottom is a quarter of the bar's height below its top.
    const auto px = [&](const MeterBar& bar, double fromBottom) {
        return image.pixel(int(bar.x + bar.width / 2), int(bar.y + bar.height * (1 - fromBottom)));
    };
    EXPECT_EQ(px(bars[0], 0.97), byteColour(0.9f, 0.1f, 0.1f));
    // Level 0.25 fills about 0.799 of the bar, so 0.75 lies just inside the fill and 0.85 just
    // above it. There 60 % black leaves 255 * 0.4 = 102 of the red picture behind.
    EXPECT_EQ(px(bars[1], 0.75), byteColour(0.1f, 0.85f, 0.2f));
    EXPECT_EQ(px(bars[1], 0.85), qRgb(102, 0, 0)) << "60 % black over red above the level";

    // The programme tile's border in the programme colour.
    EXPECT_EQ(image.pixel(int(g.blockX + 0.5), int(g.blockY + g.blockHeight / 2)), qRgb(0xC0, 0, 0));
}

TEST_P(MultiviewPictures, LayoutsClampAndLabelsAreDrawnOnlyWhenTheyChange)
{
    MultiviewOverlay request;
    request.layout = 4;  // "2 x 2": six entries show four tiles
    request.tiles = {tile("red", "1"), tile("blue", "2"), tile("green", "3"), tile("red", "4"), tile("blue", "5"),
                     tile("green", "6")};
    QImage image = drawn(request);
    EXPECT_EQ(centreOf(image, 4, 3), qRgb(255, 0, 0));
    // Taken as a baseline, so the test doesn't depend on how many label draws the first frame
    // needed.
    const std::uint64_t labels = compositor.multiviewLabelDraws();

    // Same input key, new yellow picture: the tile must follow it although the request itself is
    // unchanged.
    scene.picture("red", flat({255, 255, 0, 255}));
    image = drawn(request);
    EXPECT_EQ(centreOf(image, 4, 0), qRgb(255, 255, 0));
    EXPECT_EQ(compositor.multiviewLabelDraws(), labels) << "a new picture keeps the labels";

    request.tiles[1].label = "Camera 2";
    drawn(request);
    EXPECT_EQ(compositor.multiviewLabelDraws(), labels + 1) << "a new title draws them again";

    // Both numbers are out of range and are drawn as the nearest layout, 0 and 11. The first entry
    // shows the input "red", by now yellow, in either one.
    for (const int layout : {-1, 99}) {
        request.layout = layout;
        image = drawn(request);
        EXPECT_EQ(centreOf(image, layout < 0 ? 0 : 11, 0), qRgb(255, 255, 0)) << layout;
    }
}

// The TEST_P bodies run only when the suite is instantiated, which this does for the two backends.
KVN_ON_BOTH_BACKENDS(MultiviewPictures);

}  // namespace kvn::test
