// The slide's document model: layout, master and theme found through
// relationships, the colour map, the theme's colours and fonts, and the
// placeholder chain from slide to layout to master.
#include "platform/zip_archive.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn::pptx {
namespace {

// Builds a small .pptx holding one slide, layout, master and theme, and checks what SlideContext
// finds by following the relationships between them. The fixture's build writes the package and
// opens it, and context then makes the object under test, so build has to come first. Shapes have
// telling names such as L-dt and M-dt, so the placeholder tests can see from a name which part a
// match came from. The last test needs no package and works on parsed XML alone.
const char* kNs = R"(xmlns:a="urn:a" xmlns:r="urn:r" xmlns:p="urn:p")";

// Makes a relationships part with a single entry. The type ends in the given word, and the target
// is relative to the folder of the part it belongs to, hence the "../" in the callers.
QByteArray rels(const char* type, const char* target)
{
    return QByteArray(R"(<Relationships><Relationship Id="rId1" Type="http://x/)") + type + R"(" Target=")" + target +
           R"("/></Relationships>)";
}

// Makes a shape whose placeholder marker is given as XML and whose name is what nameOf reads back.
QByteArray sp(const char* ph, const char* name)
{
    return QByteArray("<p:sp><p:nvSpPr><p:cNvPr id='2' name='") + name + "'/><p:cNvSpPr/><p:nvPr>" + ph +
           "</p:nvPr></p:nvSpPr></p:sp>";
}

QByteArray tree(const QByteArray& shapes) { return "<p:cSld><p:spTree>" + shapes + "</p:spTree></p:cSld>"; }

// The folder is declared before the package, so it is destroyed after it, and the file is removed
// once the package is gone.
struct DeckFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Package> package;

    // The slide text goes in right below the root element, so a caller can add more after the
    // shape tree, as the colour map test does. A second call writes the same file again and
    // replaces the package, so a context must be made anew after it.
    void build(const QByteArray& slide, const QByteArray& theme)
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.create(dir.filePath("d.pptx")));
        // The placeholders are picked to tell the matching rules apart. The date has idx 10 in the
        // layout and 2 in the master, so the step to the master cannot go by idx. The layout's obj
        // sits inside a group, and its table marker is on a graphic frame instead of a shape.
        const std::pair<const char*, QByteArray> entries[] = {
            {"ppt/presentation.xml", QByteArray("<p:presentation ") + kNs + "/>"},
            {"ppt/tableStyles.xml", "<a:tblStyleLst xmlns:a='urn:a'/>"},
            {"ppt/slides/slide1.xml", QByteArray("<p:sld ") + kNs + ">" + slide + "</p:sld>"},
            {"ppt/slides/_rels/slide1.xml.rels", rels("slideLayout", "../slideLayouts/slideLayout1.xml")},
            {"ppt/slideLayouts/slideLayout1.xml",
             QByteArray("<p:sldLayout ") + kNs + ">" +
                 tree(sp("<p:ph type='ctrTitle'/>", "L-ctrTitle") + "<p:grpSp>" +
                      sp("<p:ph type='obj' idx='1'/>", "L-obj1") + "</p:grpSp>" +
                      "<p:graphicFrame><p:nvGraphicFramePr><p:nvPr><p:ph type='tbl' idx='7'/></p:nvPr>"
                      "</p:nvGraphicFramePr></p:graphicFrame>" +
                      sp("<p:ph type='dt' idx='10'/>", "L-dt")) +
                 "</p:sldLayout>"},
            {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", rels("slideMaster", "../slideMasters/slideMaster1.xml")},
            {"ppt/slideMasters/slideMaster1.xml",
             QByteArray("<p:sldMaster ") + kNs + ">" +
                 tree(sp("<p:ph type='title'/>", "M-title") + sp("<p:ph type='body' idx='1'/>", "M-body") +
                      sp("<p:ph type='dt' idx='2'/>", "M-dt") + sp("<p:ph type='tbl'/>", "M-tbl")) +
                 "<p:clrMap bg1='lt1' tx1='dk1'/></p:sldMaster>"},
            {"ppt/slideMasters/_rels/slideMaster1.xml.rels", rels("theme", "../theme/theme1.xml")},
            {"ppt/theme/theme1.xml", theme},
        };
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(zip.addBufferDeflated(name, bytes));
        // The archive has to be finished before Package opens the file.
        ASSERT_TRUE(zip.finish());
        package = std::make_unique<Package>(dir.filePath("d.pptx"));
    }

    SlideContext context()
    {
        const Part* presentation = package->part("ppt/presentation.xml");
        const Part* slide = package->part("ppt/slides/slide1.xml");
        EXPECT_TRUE(presentation && slide);
        return SlideContext(*package, *presentation, *slide, 1, QSizeF(12192000, 6858000), QSize(1920, 1080));
    }
};

// Each colour is a different case: a system colour with a stored value, window without one, an
// unknown system colour, a plain colour with a transform, and a reference to another scheme
// colour.
const QByteArray kTheme = QByteArray("<a:theme ") + kNs +
                          "><a:themeElements><a:clrScheme>"
                          "<a:dk1><a:sysClr val='windowText' lastClr='111111'/></a:dk1>"
                          "<a:lt1><a:sysClr val='window'/></a:lt1>"
                          "<a:dk2><a:sysClr val='other'/></a:dk2>"
                          "<a:accent1><a:srgbClr val='4F81BD'><a:lumMod val='50000'/></a:srgbClr></a:accent1>"
                          "<a:accent2><a:schemeClr val='accent1'/></a:accent2>"
                          "</a:clrScheme><a:fontScheme><a:majorFont><a:latin typeface='Heading'/></a:majorFont>"
                          "<a:minorFont><a:latin/></a:minorFont></a:fontScheme><a:fmtScheme name='f'/>"
                          "</a:themeElements></a:theme>";

TEST_F(DeckFixture, ReadsLayoutMasterThemeAndColourMap)
{
    build(tree(""), kTheme);
    const SlideContext c = context();
    ASSERT_NE(c.layout, nullptr);
    ASSERT_NE(c.master, nullptr);
    ASSERT_NE(c.theme, nullptr);
    ASSERT_NE(c.tableStyles, nullptr);
    // The scale is pixels per slide unit: 1920 / 12192000, or one pixel for 6350 units.
    EXPECT_DOUBLE_EQ(c.scale, 1920.0 / 12192000);
    const std::map<QString, QColor> colours{{"dk1", QColor("#111111")},
                                            {"lt1", QColor("#FFFFFF")},
                                            {"dk2", QColor("#000000")},
                                            {"accent1", QColor("#4F81BD")}};  // transforms not applied
    // dk1 takes its lastClr, window falls back to white and the unknown name to black. accent2
    // gets no entry, as it only refers to another scheme colour.
    EXPECT_EQ(c.themeColours, colours);
    EXPECT_EQ(c.majorFont, QString("Heading"));
    EXPECT_EQ(c.minorFont, QString());  // "latin" without typeface: empty, not Arial
    EXPECT_NE(c.formatScheme, nullptr);
    EXPECT_EQ(c.colourMap, (std::map<QString, QString>{{"bg1", "lt1"}, {"tx1", "dk1"}}));
}

// The override takes the place of the whole map and is not merged into it, and it can add names
// the master lacks, such as bg2. With masterClrMapping the master's own map stays in force.
TEST_F(DeckFixture, ColourMapOverrideReplacesTheMastersMap)
{
    build(tree("") + "<p:clrMapOvr><a:overrideClrMapping bg1='dk1' tx1='lt1' bg2='dk2'/></p:clrMapOvr>", kTheme);
    EXPECT_EQ(context().colourMap, (std::map<QString, QString>{{"bg1", "dk1"}, {"bg2", "dk2"}, {"tx1", "lt1"}}));
    build(tree("") + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>", kTheme);
    EXPECT_EQ(context().colourMap, (std::map<QString, QString>{{"bg1", "lt1"}, {"tx1", "dk1"}}));
}

// The theme part exists and the master points to it, but it is empty. It counts as no theme, so
// the heading font stays Arial. That differs from a theme whose font entry lacks a typeface, which
// gives an empty name.
TEST_F(DeckFixture, NoThemeKeepsDefaults)
{
    build(tree(""), "");
    const SlideContext c = context();
    EXPECT_EQ(c.theme, nullptr);
    EXPECT_TRUE(c.themeColours.empty());
    EXPECT_EQ(c.majorFont, QString("Arial"));
    EXPECT_EQ(c.formatScheme, nullptr);
}

// Gives "-" for no shape, so the table below can write a missing match as text.
QString nameOf(const Node* shape)
{
    return shape ? shape->path("nvSpPr/cNvPr")->attribute("name") : QStringLiteral("-");
}

TEST_F(DeckFixture, PlaceholderChainFromSlideToLayoutToMaster)
{
    build(tree(""), kTheme);
    const SlideContext c = context();
    // In the layout idx decides, even across types: a body with idx 1 finds the obj with idx 1. In
    // the master the type decides, with ctrTitle looked up as title, and obj and tbl as body,
    // which is why M-tbl is not found. The resulting type is that of the master's shape, or the
    // marker's own when none matches, as for sldNum.
    const struct {
        const char* ph;
        const char* layout;
        const char* master;
        const char* type;
    } cases[] = {
        {"<ph type='ctrTitle'/>", "L-ctrTitle", "M-title", "title"},  // by type, no idx
        {"<ph type='body' idx='1'/>", "L-obj1", "M-body", "body"},    // idx inside a layout group
        {"<ph idx='1'/>", "L-obj1", "M-body", "body"},                // type defaults to obj
        {"<ph type='dt' idx='10'/>", "L-dt", "M-dt", "dt"},
        {"<ph type='tbl' idx='7'/>", "-", "M-body", "body"},  // the layout's graphic frame never matches
        {"<ph type='sldNum' idx='12'/>", "-", "-", "sldNum"},
    };
    for (const auto& row : cases) {
        const Node ph = parseXml(row.ph);
        const PlaceholderRef ref = c.resolvePlaceholder(&ph, c.slide);
        EXPECT_EQ(nameOf(ref.layoutShape), QString(row.layout)) << row.ph;
        EXPECT_EQ(nameOf(ref.masterShape), QString(row.master)) << row.ph;
        EXPECT_EQ(ref.type, QString(row.type)) << row.ph;
    }
    // A layout's own shape looks only at the master; a master's own at nothing.
    const Node title = parseXml("<ph type='title'/>");
    const PlaceholderRef fromLayout = c.resolvePlaceholder(&title, *c.layout);
    EXPECT_EQ(fromLayout.layoutShape, nullptr);
    EXPECT_EQ(nameOf(fromLayout.masterShape), QString("M-title"));
    EXPECT_EQ(c.resolvePlaceholder(&title, *c.master).masterShape, nullptr);
    // A shape without a marker passes null and gets an empty type.
    EXPECT_EQ(c.resolvePlaceholder(nullptr, c.slide).type, QString());
}

// Each kind of shape keeps its marker under a differently named element, such as nvSpPr or
// nvPicPr, so all four names have to be known. A shape without a ph gives null.
TEST(PptxPlaceholders, MarkerOfEveryShapeKind)
{
    for (const char* shape : {"<sp><nvSpPr><nvPr><ph type='x'/></nvPr></nvSpPr></sp>",
                              "<pic><nvPicPr><nvPr><ph type='x'/></nvPr></nvPicPr></pic>",
                              "<cxnSp><nvCxnSpPr><nvPr><ph type='x'/></nvPr></nvCxnSpPr></cxnSp>",
                              "<graphicFrame><nvGraphicFramePr><nvPr><ph type='x'/></nvPr>"
                              "</nvGraphicFramePr></graphicFrame>"}) {
        const Node n = parseXml(shape);
        const Node* ph = placeholderOf(n);
        ASSERT_NE(ph, nullptr) << shape;
        EXPECT_EQ(ph->attribute("type"), QString("x"));
    }
    EXPECT_EQ(placeholderOf(parseXml("<sp><nvSpPr><nvPr/></nvSpPr></sp>")), nullptr);
}

}  // namespace
}  // namespace kvn::pptx
