// DrawingML colours, fills, outlines and shape geometry against
// hand-computed values, on a slide context without a package behind it.
#include "sources/presentation/pptx/geometry.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace kvn::pptx {
namespace {

// A context over an empty package, with a theme of our own.
struct Drawing : ::testing::Test {
    // The file doesn't exist, so the package acts as an empty archive. Members are destroyed in
    // reverse order: the context goes before the package and parts it was built from.
    Package package{QStringLiteral("/nonexistent.pptx")};
    Part presentation, slide;
    std::unique_ptr<SlideContext> context;
    void SetUp() override
    {
        // 12192000 EMU across 1920 pixels is 6350 EMU per pixel, the scale behind the pixel values
        // expected below.
        context = std::make_unique<SlideContext>(package, presentation, slide, 1, QSizeF(12192000, 6858000),
                                                 QSize(1920, 1080));
        // Only three theme colours are set, so that a lookup of any other name shows the fallback.
        context->themeColours = {{"lt1", QColor("#FFFFFF")}, {"dk1", QColor("#101010")}, {"accent1", QColor("#4F81BD")}};
    }
    // The default placeholder is an invalid QColor and stands for "no placeholder given".
    QColor colour(const char* xml, QColor placeholder = {}) { return context->colour(parseXml(xml), placeholder); }
};

// One step of tolerance per channel covers rounding, as for half of 255, which is 127.5.
void expectRgba(const QColor& c, int r, int g, int b, int a, const char* what)
{
    EXPECT_NEAR(c.red(), r, 1) << what;
    EXPECT_NEAR(c.green(), g, 1) << what;
    EXPECT_NEAR(c.blue(), b, 1) << what;
    EXPECT_NEAR(c.alpha(), a, 1) << what;
}

TEST_F(Drawing, ColourElementsAndTransforms)
{
    // Red has lightness 0.5; lumOff 25000 lifts it to 0.75, which is 255, 128, 128. 804040 without
    // saturation keeps its lightness, (128 + 64) / 2 = 96. Alpha 0.5 times alphaMod 0.5 is 0.25,
    // or 64 of 255. Hue counts 60000ths of a degree, so 7200000 is 120 degrees, green. Bad hex
    // digits, unknown scheme names and a missing placeholder give black, and an alpha without a
    // value leaves the colour opaque.
    const struct {
        const char* xml;
        int r, g, b, a;
    } cases[] = {
        {"<srgbClr val='FF0000'/>", 255, 0, 0, 255},
        {"<srgbClr val='FF0000'><lumMod val='50000'/></srgbClr>", 128, 0, 0, 255},  // lightness 0.5 -> 0.25
        {"<srgbClr val='FF0000'><lumOff val='25000'/></srgbClr>", 255, 128, 128, 255},
        {"<srgbClr val='FF0000'><alpha val='50000'/></srgbClr>", 255, 0, 0, 128},
        {"<srgbClr val='FF0000'><alpha/></srgbClr>", 255, 0, 0, 255},
        {"<srgbClr val='000000'><tint val='40000'/></srgbClr>", 153, 153, 153, 255},   // 0.6 grey
        {"<srgbClr val='FFFFFF'><shade val='40000'/></srgbClr>", 102, 102, 102, 255},  // 0.4 grey
        {"<srgbClr val='804040'><satMod val='0'/></srgbClr>", 96, 96, 96, 255},
        {"<srgbClr val='FF0000'><alpha val='50000'/><alphaMod val='50000'/></srgbClr>", 255, 0, 0, 64},
        {"<srgbClr val='zz'/>", 0, 0, 0, 255},
        {"<scrgbClr r='100000'/>", 255, 0, 0, 255},
        {"<hslClr hue='7200000' sat='100000' lum='50000'/>", 0, 255, 0, 255},
        {"<prstClr val='Orange'/>", 255, 165, 0, 255},
        {"<sysClr val='window'/>", 255, 255, 255, 255},
        {"<sysClr val='windowText' lastClr='123456'/>", 0x12, 0x34, 0x56, 255},
        {"<schemeClr val='bg1'/>", 255, 255, 255, 255},  // no colour map: bg1 is lt1
        {"<schemeClr val='tx1'/>", 16, 16, 16, 255},
        {"<schemeClr val='accent6'/>", 0, 0, 0, 255},  // not in the theme
        {"<schemeClr val='phClr'><lumMod val='50000'/></schemeClr>", 0, 0, 0, 255},
    };
    for (const auto& c : cases)
        expectRgba(colour(c.xml), c.r, c.g, c.b, c.a, c.xml);
    expectRgba(colour("<schemeClr val='phClr'/>", QColor("#00FF00")), 0, 255, 0, 255, "phClr with a placeholder");
    // An element that is no colour gives an invalid QColor, which callers can tell from the black
    // used for unreadable values.
    EXPECT_FALSE(colour("<noFill/>").isValid());
    // The colour map is applied before the theme lookup, so bg1 now yields dk1, 0x10 = 16 per
    // channel.
    context->colourMap = {{"bg1", "dk1"}};
    expectRgba(colour("<schemeClr val='bg1'/>"), 16, 16, 16, 255, "bg1 mapped to dk1");
}

TEST_F(Drawing, FillsAreReadInTheirOrder)
{
    // The stops are written out of order, at 1.0, 0, 0.5 and 1.2. They come back sorted, and the
    // last is pulled back to 1, so two stops share that position.
    const Fill gradient = context->parseFill(
        parseXml("<gradFill><gsLst><gs pos='100000'><srgbClr val='0000FF'/></gs><gs pos='0'><srgbClr val='FF0000'/>"
                 "</gs><gs pos='50000'><srgbClr val='00FF00'/></gs><gs pos='120000'><srgbClr val='FFFFFF'/></gs>"
                 "</gsLst></gradFill>"),
        slide, {});
    ASSERT_EQ(gradient.kind, FillKind::Gradient);
    ASSERT_EQ(gradient.stops.size(), 4u);
    EXPECT_EQ(gradient.stops[0].first, 0);
    EXPECT_EQ(gradient.stops[1].first, 0.5);
    EXPECT_EQ(gradient.stops[3].first, 1);  // clamped
    EXPECT_EQ(gradient.angle, 90);         // no "lin": top to bottom
    // A left inset of 1 with a right inset of 0 shrinks the focus rectangle to the right edge, x =
    // 1. Top and bottom insets of one half meet in the middle, y = 0.5.
    const Fill radial = context->parseFill(
        parseXml("<gradFill><path path='circle'><fillToRect l='100000' r='0' t='50000' b='50000'/></path></gradFill>"),
        slide, {});
    EXPECT_TRUE(radial.radial);
    EXPECT_EQ(radial.focusX, 1);
    EXPECT_EQ(radial.focusY, 0.5);
    // A pattern is simplified to a solid fill in its foreground colour.
    const Fill pattern = context->parseFill(
        parseXml("<pattFill prst='dkDnDiag'><fgClr><srgbClr val='112233'/></fgClr><bgClr><srgbClr val='FFFFFF'/>"
                 "</bgClr></pattFill>"),
        slide, {});
    EXPECT_EQ(pattern.kind, FillKind::Solid);
    EXPECT_EQ(pattern.colour, QColor("#112233"));
    EXPECT_EQ(context->parseFill(parseXml("<blipFill><blip r:embed='rId1' xmlns:r='urn:r'/></blipFill>"), slide, {}).kind,
              FillKind::None);  // a missing picture paints nothing
    // The search steps over xfrm and ln and takes the first fill element it meets, so noFill wins
    // over the solidFill after it.
    const Node props = parseXml("<spPr><xfrm/><ln/><noFill/><solidFill/></spPr>");
    EXPECT_EQ(context->fill(&props, slide, {}).kind, FillKind::None);
    // Without properties the answer is Unset, kept apart from None, which is an explicit "paint
    // nothing".
    EXPECT_EQ(context->fill(nullptr, slide, {}).kind, FillKind::Unset);
    // This theme has no fill style list, so the third style falls back to a solid fill in the
    // colour passed in.
    const Fill missingStyle = context->styleFill("fillStyleLst", 3, QColor("#445566"), slide);
    EXPECT_EQ(missingStyle.kind, FillKind::Solid);
    EXPECT_EQ(missingStyle.colour, QColor("#445566"));
}

TEST_F(Drawing, OutlinesFromTheStyleTheLayoutAndTheShape)
{
    const Node style = parseXml("<style><lnRef idx='1'><srgbClr val='FF0000'/></lnRef></style>");
    const Node noLine = parseXml("<spPr><ln><noFill/></ln></spPr>");
    // A line reference in the style is enough for an outline when the shape has no properties of
    // its own.
    EXPECT_TRUE(context->lineStyle(nullptr, &style, nullptr).visible);
    EXPECT_FALSE(context->lineStyle(&noLine, &style, nullptr).visible);  // the shape's own "ln" wins
    // Width 0 is a real value: the line stays visible, and 0 is not replaced by a default width.
    const Node thin = parseXml("<spPr><ln w='0'><solidFill><srgbClr val='00FF00'/></solidFill></ln></spPr>");
    const LineStyle line = context->lineStyle(&thin, nullptr, nullptr);
    EXPECT_TRUE(line.visible);
    EXPECT_EQ(line.width, 0);
    EXPECT_EQ(line.colour, QColor("#00FF00"));
    // The preset dash names are reduced to three Qt pen styles, so several names share one.
    const std::pair<const char*, Qt::PenStyle> dashes[] = {
        {"sysDash", Qt::DashLine}, {"lgDash", Qt::DashLine}, {"dashDot", Qt::DotLine}, {"sysDot", Qt::DotLine},
        {"dash", Qt::DashLine},    {"solid", Qt::SolidLine}, {"dot", Qt::SolidLine}};
    for (const auto& [val, pen] : dashes) {
        // Both ends are present but only one has a real type: "none" must give no arrow although
        // the element exists.
        const Node props = parseXml(QString("<spPr><ln><prstDash val='%1'/><tailEnd type='triangle'/>"
                                            "<headEnd type='none'/></ln></spPr>")
                                        .arg(val)
                                        .toUtf8());
        const LineStyle dashed = context->lineStyle(&props, nullptr, nullptr);
        EXPECT_EQ(dashed.penStyle, pen) << val;
        EXPECT_TRUE(dashed.tailArrow);
        EXPECT_FALSE(dashed.headArrow);
    }
    // A thin line still gets a 6-pixel head; a line under a pixel long gets none.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    LineStyle red;
    red.colour = Qt::red;
    red.width = 1;
    // The tip comes first, then the point the line arrives from. The 6-pixel head covers x from 24
    // to 30, so pixel 27 is red and pixel 22, behind it, stays white.
    context->drawArrowHead(painter, QPointF(30, 20), QPointF(0, 20), red);
    // This line is half a pixel long, too short to give a direction, so the pixel at its tip stays
    // white.
    context->drawArrowHead(painter, QPointF(10, 5), QPointF(10.5, 5), red);
    painter.end();
    EXPECT_EQ(image.pixel(27, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(22, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 5), qRgb(255, 255, 255));
}

TEST_F(Drawing, PresetShapesAndTheirTextRectangles)
{
    const QRectF r(0, 0, 200, 100);
    // Text insets follow from the 200 by 100 box. The ellipse takes 0.146 of each side: 29.2 and
    // 14.6. The rounded corner is 16.667% of the shorter side, and 0.29 of that is 4.83. The
    // arrow's text fills the shaft, which ends 50 before the tip; homePlate text reaches halfway
    // into its point, 150 + 25 = 175. cloud, star33 and a star without a number keep the full box.
    const struct {
        const char* geometry;
        QRectF bounds;
        QRectF text;
    } cases[] = {
        {"<prstGeom prst='rect'/>", r, r},
        {"<prstGeom prst='ellipse'/>", r, QRectF(29.2, 14.6, 141.6, 70.8)},
        {"<prstGeom prst='roundRect'/>", r, r.adjusted(4.83, 4.83, -4.83, -4.83)},
        {"<prstGeom prst='triangle'><avLst><gd name='adj' fmla='val 0'/></avLst></prstGeom>", r,
         QRectF(50, 50, 100, 50)},
        {"<prstGeom prst='rightArrow'/>", r, QRectF(0, 25, 150, 50)},
        {"<prstGeom prst='chevron'/>", r, QRectF(50, 0, 100, 100)},
        {"<prstGeom prst='homePlate'/>", r, QRectF(0, 0, 175, 100)},
        {"<prstGeom prst='cloud'/>", r, r},
        {"<prstGeom prst='star33'/>", r, r},
        {"<prstGeom prst='star'/>", r, r},
        {"<prstGeom prst='star5'/>", QRectF(4.89, 0, 190.21, 90.45), QRectF(50, 38, 100, 43)},
    };
    // The five-pointed star lies on the box's ellipse without touching all its sides: half its
    // width is 100 * sin 72° = 95.1, and its lowest points are at 50 + 50 * cos 36° = 90.45.
    for (const auto& c : cases) {
        const Node props = parseXml(QByteArray("<spPr>") + c.geometry + "</spPr>");
        const QRectF bounds = context->geometryPath(&props, r).boundingRect();
        EXPECT_NEAR(bounds.x(), c.bounds.x(), 0.05) << c.geometry;
        EXPECT_NEAR(bounds.width(), c.bounds.width(), 0.05) << c.geometry;
        EXPECT_NEAR(bounds.height(), c.bounds.height(), 0.05) << c.geometry;
        // presetTextRect takes the prstGeom element itself, while geometryPath takes the
        // properties around it.
        const QRectF text = presetTextRect(*props.child("prstGeom"), r);
        EXPECT_NEAR(text.x(), c.text.x(), 0.05) << c.geometry;
        EXPECT_NEAR(text.y(), c.text.y(), 0.05) << c.geometry;
        EXPECT_NEAR(text.width(), c.text.width(), 0.05) << c.geometry;
        EXPECT_NEAR(text.height(), c.text.height(), 0.05) << c.geometry;
    }
    const Node star7 = parseXml("<spPr><prstGeom prst='star7'/></spPr>");
    // Seven outer and seven inner points make one move and 13 lines; closing adds the line back to
    // the start.
    EXPECT_EQ(context->geometryPath(&star7, r).elementCount(), 15);  // 14 vertices, closed
    const Node hex = parseXml("<prstGeom prst='hexagon'><avLst><gd name='adj' fmla='val 10000'/></avLst></prstGeom>");
    // The guide in the file replaces the default passed as the last argument.
    EXPECT_EQ(adjustValue(hex, "adj", 25000), 10000);
    const Node other = parseXml("<prstGeom><avLst><gd name='adj' fmla='*/ 1 2 3'/><gd name='adj' fmla='val x'/></avLst></prstGeom>");
    EXPECT_EQ(adjustValue(other, "adj", 25000), 0);  // the first "val " guide, not a number
    // Without any guide the caller's default is returned; a guide that is there but unreadable
    // gives 0 instead.
    EXPECT_EQ(adjustValue(parseXml("<prstGeom/>"), "adj", 25000), 25000);
    // A connector is an open line, corner to corner.
    const Node connector = parseXml("<spPr><prstGeom prst='bentConnector3'/></spPr>");
    // The rectangle has no height, which is normal for a level connector and must not suppress the
    // line. Even a bent connector is drawn as one straight segment, from (10, 10) to (110, 10).
    const QPainterPath line = context->geometryPath(&connector, QRectF(10, 10, 100, 0));
    ASSERT_EQ(line.elementCount(), 2);
    EXPECT_EQ(QPointF(line.elementAt(1)), QPointF(110, 10));
}

TEST_F(Drawing, CustomGeometryAndArcs)
{
    // The path's own 100 by 100 space is stretched to 200 by 100, so x doubles and y stays. The
    // start (100, 50) lands on (200, 50), and the radii become 100 and 50. A sweep of 5400000 is
    // 90 degrees, which ends at (100, 100).
    const Node quarter = parseXml(
        "<spPr><custGeom><pathLst><path w='100' h='100'><moveTo><pt x='100' y='50'/></moveTo>"
        "<arcTo wR='50' hR='50' stAng='0' swAng='5400000'/></path></pathLst></custGeom></spPr>");
    const QPainterPath arc = context->geometryPath(&quarter, QRectF(0, 0, 200, 100));
    // From (200, 50) a quarter of the ellipse centred 100 px to the left, clockwise on screen.
    const QPointF end = arc.currentPosition();
    EXPECT_NEAR(end.x(), 100, 0.01);
    EXPECT_NEAR(end.y(), 100, 0.01);
    // Without w and h the points are EMU: 6350 is one pixel and 12700 two, so from the corner (10,
    // 20) the path reaches (11, 22). The 5 by 5 size of the rectangle plays no part.
    const Node emuPath = parseXml("<spPr><custGeom><pathLst><path><moveTo><pt x='0' y='0'/></moveTo>"
                                  "<lnTo><pt x='6350' y='12700'/></lnTo></path></pathLst></custGeom></spPr>");
    const QPainterPath scaled = context->geometryPath(&emuPath, QRectF(10, 20, 5, 5));
    EXPECT_NEAR(scaled.currentPosition().x(), 11, 0.001);  // EMU at the slide scale, from the corner
    EXPECT_NEAR(scaled.currentPosition().y(), 22, 0.001);
    // A lnTo without a point leaves no usable path, and the outline falls back to the bounds of
    // the shape.
    const Node empty = parseXml("<spPr><custGeom><pathLst><path><lnTo/></path></pathLst></custGeom></spPr>");
    EXPECT_EQ(context->geometryPath(&empty, QRectF(0, 0, 10, 10)).boundingRect(), QRectF(0, 0, 10, 10));
}

}  // namespace
}  // namespace kvn::pptx
