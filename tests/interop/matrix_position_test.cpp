// The vendor's MatrixPosition elements: the default element and list,
// reading into our Position and border, and writing back so that unchanged
// children keep the vendor's texts.
#include "interop/matrix_position.h"

#include "model/layer_settings.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The %1 between Border and Mirror marks where a MultiplyPosition child stands. Filled with an
// empty text it gives a plain element, filled with a nested element it gives a multiplied one. The
// goldens compare whole strings, so the order of the children counts as much as their values.
const char* const kDefaultChildren =
    "<Hidden>false</Hidden><Border><Enabled>false</Enabled><Thickness>0</Thickness><Radius>0</Radius><ColourHTML>White</ColourHTML></Border>"
    "%1<Mirror>false</Mirror><ZoomX>1</ZoomX><DesignerLocked>false</DesignerLocked><ZoomY>1</ZoomY><PostZoomX>1</PostZoomX>"
    "<PostZoomY>1</PostZoomY><RotateOrigin><X>0</X><Y>0</Y><Z>0</Z></RotateOrigin><Rotate><X>0</X><Y>0</Y><Z>0</Z></Rotate>"
    "<PanX>0</PanX><PanY>0</PanY><SourceRotation>R0</SourceRotation>";

}  // namespace

TEST(MatrixPosition, DefaultElementsMatchTheirGoldens) {
    const QString plain = QString(kDefaultChildren).arg("");
    EXPECT_EQ(compactXml(matrixPosition(false)), "<MatrixPosition>" + plain + "</MatrixPosition>");
    // The nested element holds the same children as a plain one and no further MultiplyPosition,
    // so the nesting stops after one level.
    EXPECT_EQ(compactXml(matrixPosition(true)),
              "<MatrixPosition>" + QString(kDefaultChildren).arg("<MultiplyPosition>" + plain + "</MultiplyPosition>") + "</MatrixPosition>");
    const XNode list = matrixPositionArray(7);
    // The size is asserted first because the lines below index the list and would run past its end
    // if it were shorter.
    ASSERT_EQ(list.children.size(), 7u);
    EXPECT_FALSE(list.children[0].findChild("MultiplyPosition"));
    for (size_t i = 1; i < 7; ++i) EXPECT_TRUE(list.children[i].findChild("MultiplyPosition"));
    // An empty list still carries its declaration and both namespaces, and closes itself instead
    // of writing a pair of tags.
    EXPECT_EQ(toXml(matrixPositionArray(0)), "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfMatrixPosition "
                                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");
}

TEST(MatrixPosition, ZoomRuleAndWhatAbsentChildrenLeave) {
    // Equal zooms become our one zoom with both factors at 1: "2" and "2" read as 2, 1, 1. Unequal
    // ones stay in the factors with zoom at 1. In the third case the two differ by 0.0000001,
    // which still counts as equal, and zoom takes the value of ZoomX.
    struct Case { const char* zx; const char* zy; double zoom, zoomX, zoomY; };
    for (const Case& c : {Case{"2", "2", 2, 1, 1}, Case{"2", "1", 1, 2, 1}, Case{"2.0000001", "2", 2.0000001, 1, 1}}) {
        XNode e = parsedXml(QString("<MatrixPosition><ZoomX>%1</ZoomX><ZoomY>%2</ZoomY></MatrixPosition>").arg(c.zx, c.zy));
        Position p;
        readPosition(e, p, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(p.zoom, c.zoom) << c.zx << " " << c.zy;
        EXPECT_DOUBLE_EQ(p.zoomX, c.zoomX);
        EXPECT_DOUBLE_EQ(p.zoomY, c.zoomY);
        // In the third case ZoomY's text "2" meets a position value of 2.0000001 and must stay, so
        // the write compares with a tolerance and not by exact value.
        putPosition(e, p, nullptr, nullptr);
        EXPECT_EQ(e.childText("ZoomX"), c.zx) << "written back, the texts stay";
        EXPECT_EQ(e.childText("ZoomY"), c.zy);
    }
    XNode bare = parsedXml("<MatrixPosition><ZoomX>3</ZoomX><PanX>0.5</PanX></MatrixPosition>");
    // The rotation and crop are set before reading because the element has no child for either:
    // the read must leave both as they are. The absent ZoomY counts as 1, so ZoomX 3 is unequal to
    // it and lands in zoomX, with zoom at 1.
    Position p{.rotate = 30, .cropX1 = 0.25};
    readPosition(bare, p, nullptr, nullptr);
    EXPECT_EQ(p, (Position{.zoom = 1, .zoomX = 3, .zoomY = 1, .panX = 0.5, .rotate = 30, .cropX1 = 0.25}));
    putPosition(bare, p, nullptr, nullptr);
    EXPECT_TRUE(bare.findChild("Rotate")) << "a rotation is written";
    EXPECT_FALSE(bare.findChild("CropX1")) << "crops are never added";
}

TEST(MatrixPosition, BordersHiddenAndRoundTrip) {
    XNode e = parsedXml("<MatrixPosition><Hidden>False</Hidden><Border><Enabled>false</Enabled><Thickness>5</Thickness><Radius>3</Radius>"
                     "<ColourHTML>White</ColourHTML></Border><ZoomX>1.0</ZoomX><ZoomY>1.0</ZoomY>"
                     "<Rotate><X>0</X><Y>0</Y><Z>0.0</Z></Rotate><CropX1>0.1</CropX1><CropY1>0</CropY1><CropX2>1</CropX2><CropY2>1</CropY2>"
                     "<PanX>0</PanX><PanY>0</PanY></MatrixPosition>");
    Position p;
    // Each start value differs from the one expected after the read, so a field the read skipped
    // would show.
    LayerBorder border{.colour = "#000000", .thickness = 9, .radius = 9};
    bool hidden = true;
    readPosition(e, p, &border, &hidden);
    // A border that is not enabled reads as thickness 0, whatever its Thickness child says (5
    // here), while the radius is taken as it is. The colour name White becomes its hex form.
    EXPECT_EQ(border, (LayerBorder{.colour = "#FFFFFF", .thickness = 0, .radius = 3}));
    EXPECT_FALSE(hidden);
    EXPECT_DOUBLE_EQ(p.cropX1, 0.1);
    XNode same = e;
    putPosition(same, p, &border, &hidden);
    QString expected = compactXml(e);
    // The texts "1.0" and "0.0" stay because they read as our values, and so does Thickness 5,
    // since Enabled is false and our thickness is 0.
    expected.replace("<Hidden>False</Hidden>", "<Hidden>false</Hidden>");
    EXPECT_EQ(compactXml(same), expected) << "only the non-standard truth text is rewritten";

    border.colour = "#ff0000";
    // We have no enabled flag in the border: a thickness above 0 is what turns Enabled to true on
    // writing.
    border.thickness = 2;
    putPosition(same, p, &border, &hidden);
    const XNode* b = same.findChild("Border");
    EXPECT_EQ(b->childText("ColourHTML"), "#FF0000");
    EXPECT_EQ(b->childText("Enabled"), "true");
    EXPECT_EQ(b->childText("Thickness"), "2");

    // Into the default element every value lands in its place; a new Border
    // and Hidden are added to a bare one.
    XNode fresh = matrixPosition(false);
    // Only one zoom is given, so ZoomX gets 0.5 times its factor of 1.
    putPosition(fresh, Position{.zoom = 0.5, .panX = -0.25}, nullptr, nullptr);
    EXPECT_EQ(fresh.childText("ZoomX"), "0.5");
    EXPECT_EQ(fresh.childText("PanX"), "-0.25");
    XNode bare = parsedXml("<MatrixPosition />");
    const bool shown = false;
    putPosition(bare, Position{}, &border, &shown);
    EXPECT_EQ(bare.children.front().name, "Hidden");
    EXPECT_EQ(bare.children[1].name, "Border");
}

TEST(MatrixPosition, SevenEntryListMatchesItsGolden) {
    const QString plain = QString(kDefaultChildren).arg("");
    const QString entry = "<MatrixPosition>" + plain + "</MatrixPosition>";
    const QString multiplied = "<MatrixPosition>" + QString(kDefaultChildren).arg("<MultiplyPosition>" + plain + "</MultiplyPosition>") +
                               "</MatrixPosition>";
    // One plain entry followed by six multiplied ones makes the seven.
    EXPECT_EQ(compactXml(matrixPositionArray(7)), "<ArrayOfMatrixPosition xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                                                      entry + multiplied.repeated(6) + "</ArrayOfMatrixPosition>");
}
