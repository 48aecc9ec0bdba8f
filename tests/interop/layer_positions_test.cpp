// An input's position documents and layer attributes, and the preset's
// overlay and stinger settings: ten layers whatever the file holds,
// documents kept byte for byte while the show leaves them, and children
// added only where a value differs from the vendor's default.
#include "interop/layer_positions.h"
#include "interop/matrix_position.h"
#include "interop/overlay_settings.h"

#include "model/input_state.h"
#include "model/production_defaults.h"
#include "model/production_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

const QString kNil = "00000000-0000-0000-0000-000000000000";

// A position document of `count` entries, the second with crop and border.
QString positionDocument(int count) {
    // The count includes entry 0, the input's own placement. Layer n is entry n + 1, so a document
    // of 3 entries places two layers, and the entry filled below is layer 0.
    XNode doc = matrixPositionArray(count);
    if (count > 1) {
        XNode& layer = doc.children[1];
        // Entries from matrixPositionArray have no crop children, so these are appended.
        for (const auto& [n, v] : {std::pair{"CropX1", "0.1"}, {"CropY1", "0"}, {"CropX2", "1"}, {"CropY2", "1"}})
            layer.children.push_back(textElement(n, v));
        // Looked up only after the crop children are in: appending to the vector may move its
        // elements and would leave an earlier pointer to Border dangling.
        XNode& border = *layer.findChild("Border");
        border.setChildText("Enabled", "true");
        border.setChildText("Thickness", "4");
        border.setChildText("ColourHTML", "#FF0000");
        layer.setChildText("ZoomX", "0.5");
        layer.setChildText("ZoomY", "0.5");
    }
    return toXml(doc);
}

XNode inputElement(const QString& attributes, const QString& positions) {
    XNode e = parsedXml("<Input Rate=\"1\" " + attributes + " />");
    // A null string means no attribute at all, whereas an empty one would be stored as an empty
    // attribute. QString keeps the two apart.
    if (!positions.isNull()) e.setAttribute("PositionsExtended", positions);
    return e;
}

InputState readLayers(const XNode& e) {
    InputState in;
    // A new InputState already has layers. Clearing them makes sure that the ten found afterwards
    // were made by readPositions.
    in.layers.clear();
    readPositions(e, in);
    return in;
}

}  // namespace

TEST(LayerPositions, ReadingGivesTenLayers) {
    struct Case { QString positions; int placed; };
    // placed is the entry count less the input's own, at most ten: 3 gives 2, 11 gives 10, and 30
    // also gives 10. An absent or unreadable document places none.
    const Case cases[] = {{QString(), 0}, {"not xml", 0}, {positionDocument(3), 2}, {positionDocument(30), 10}, {positionDocument(11), 10}};
    for (const Case& c : cases) {
        const InputState in = readLayers(inputElement("Overlay0=\"k0\" Overlay3=\"" + kNil + "\"", c.positions));
        ASSERT_EQ(in.layers.size(), 10u) << c.placed;
        // The layer's input comes from the Overlay attribute, so it is read even when no position
        // document is.
        EXPECT_EQ(in.layers[0].input, std::optional<std::string>("k0"));
        EXPECT_FALSE(in.layers[3].input) << "the zero GUID is no input";
        if (c.placed) {
            EXPECT_EQ(in.layers[0].position.zoom, 0.5);
            EXPECT_TRUE(in.layers[0].cropping);
            EXPECT_EQ(in.layers[0].border, (LayerBorder{.colour = "#FF0000", .thickness = 4, .radius = 0}));
        } else {
            EXPECT_EQ(in.layers[0].position, Position{});
        }
        // Layers past the end of the document must be visible and at the default position, not
        // hidden.
        for (int i = c.placed; i < 10; ++i) EXPECT_TRUE(in.layers[i].enabled && in.layers[i].position == Position{}) << i;
    }
    // "Positions" when "PositionsExtended" does not read; the crop of the
    // input's own placement is not read here.
    XNode e = inputElement("PositionsExtended=\"garbage\"", QString());
    XNode doc = matrixPositionArray(2);
    // Entry 0 goes to the input's own placement and entry 1 to layer 0, where Hidden is the
    // inverse of enabled.
    doc.children[0].setChildText("PanX", "0.5");
    doc.children[1].setChildText("Hidden", "true");
    e.setAttribute("Positions", toXml(doc));
    InputState in;
    // Set beforehand so that a read which touched this crop would show. PanX from the same entry
    // is taken over.
    in.positionMain.cropX1 = 0.2;
    readPositions(e, in);
    EXPECT_EQ(in.positionMain.panX, 0.5);
    EXPECT_EQ(in.positionMain.cropX1, 0.2);
    EXPECT_FALSE(in.layers[0].enabled);
}

TEST(LayerPositions, WritingKeepsUntouchedDocumentsAndPlacesOverlays) {
    XNode broken = inputElement("Positions=\"not xml\"", "<nor this");
    // Both documents fail to read, so the input has only default layers. Writing those back counts
    // as no change and must not replace the texts.
    InputState plain = readLayers(broken);
    writePositions(broken, plain);
    EXPECT_EQ(broken.attribute("Positions"), "not xml") << "a text that is no document stays while nothing changed";
    EXPECT_EQ(broken.attribute("PositionsExtended"), "<nor this");

    const QString positions = positionDocument(11);
    XNode e = inputElement("Mirror=\"False\" Overlay3=\"" + kNil + "\"", positions);
    e.setAttribute("Positions", "not xml");
    InputState in = readLayers(e);
    writePositions(e, in);
    EXPECT_EQ(e.attribute("PositionsExtended"), positions) << "byte for byte";
    EXPECT_FALSE(e.hasAttribute("Overlay3")) << "a layer without input loses its attribute";

    // The inputs are set in reverse order, yet the attributes have to come out by layer index.
    // They go directly after Rate, ahead of Mirror, as this element has no FlattenLayers.
    in.layers[3].input = "key-4";
    in.layers[1].input = "key-2";
    in.layers[0].enabled = false;
    in.layers[0].border.thickness = 6;
    in.layers[0].position.cropX1 = 0.2;
    writePositions(e, in);
    QStringList order;
    for (const auto& [n, v] : e.attributes) order << n;
    EXPECT_EQ(order.mid(0, 3).join(' '), "Rate Overlay1 Overlay3") << order.join(' ').toStdString();
    XNode doc;
    ASSERT_TRUE(parseXmlText(e.attribute("PositionsExtended"), doc));
    const XNode& layer = doc.children[1];
    EXPECT_EQ(layer.childText("Hidden"), "true");
    EXPECT_EQ(layer.findChild("Border")->childText("Thickness"), "6");
    // Entry 1 already had crop children, so its value is updated in place. Entry 2 has none and
    // its layer is not cropped; childText gives an empty text for a missing child.
    EXPECT_EQ(layer.childText("CropX1"), "0.2");
    EXPECT_EQ(doc.children[2].childText("CropX1"), "") << "no crop children are added";
    ASSERT_TRUE(parseXmlText(e.attribute("Positions"), doc)) << "a changed show replaces a text that is no document";
    EXPECT_EQ(doc.children.size(), 7u);

    XNode bare = parsedXml("<Input Rate=\"1\" FlattenLayers=\"False\" />");
    InputState fresh;
    fresh.layers[2].input = "k";
    writePositions(bare, fresh);
    // Rate is attribute 0 and FlattenLayers 1, so the new overlay is at index 2. The element had
    // no position document either, and a full one of 11 entries is created.
    EXPECT_EQ(bare.attributes[2].first, "Overlay2") << "after FlattenLayers when the element has it";
    ASSERT_TRUE(parseXmlText(bare.attribute("PositionsExtended"), doc));
    EXPECT_EQ(doc.children.size(), 11u);
}

TEST(LayerPositions, CropAndBorderWrittenIntoTheirChildren) {
    // %4 occurs twice and one argument fills both, because a layer has a single zoom for ZoomX and
    // ZoomY.
    const QString entry = "<MatrixPosition><Hidden>false</Hidden><Border><Enabled>%1</Enabled><Thickness>%2</Thickness><Radius>0</Radius>"
                          "<ColourHTML>%3</ColourHTML></Border><ZoomX>%4</ZoomX><ZoomY>%4</ZoomY><PanX>0</PanX><PanY>0</PanY>"
                          "<CropX1>%5</CropX1><CropY1>0</CropY1><CropX2>1</CropX2><CropY2>1</CropY2></MatrixPosition>";
    const QString own = "<MatrixPosition><ZoomX>1</ZoomX><ZoomY>1</ZoomY><PanX>0</PanX><PanY>0</PanY></MatrixPosition>";
    const QString read = "<ArrayOfMatrixPosition>" + own + entry.arg("true", "4", "Red", "0.5", "0.1") + "</ArrayOfMatrixPosition>";
    XNode e = inputElement("", read);
    InputState in = readLayers(e);
    // The colour name is turned into its hex form on reading. The write must therefore compare
    // values: comparing texts would see Red and #FF0000 as a change and rewrite the document.
    EXPECT_EQ(in.layers[0].border, (LayerBorder{.colour = "#FF0000", .thickness = 4, .radius = 0}));
    EXPECT_TRUE(in.layers[0].cropping);
    writePositions(e, in);
    EXPECT_EQ(e.attribute("PositionsExtended"), read) << "the vendor's colour name and compact text stay";
    // Thickness 0 is written as Enabled false, with the 4 left in Thickness. The colour comes out
    // in upper case, and entry 0 stays as it was.
    in.layers[0].border = {.colour = "#00ff00", .thickness = 0, .radius = 0};
    in.layers[0].position.cropX1 = 0.25;
    in.layers[0].position.zoom = 0.75;
    writePositions(e, in);
    XNode doc;
    ASSERT_TRUE(parseXmlText(e.attribute("PositionsExtended"), doc));
    EXPECT_EQ(compactXml(doc), "<ArrayOfMatrixPosition>" + own + entry.arg("false", "4", "#00FF00", "0.75", "0.25") + "</ArrayOfMatrixPosition>")
        << "a border switched off keeps its old thickness";
}

TEST(OverlaySettings, EntriesAgainstSlots) {
    ProductionState show = defaultProductionState();
    ASSERT_EQ(show.overlaySettings.size(), 16u);
    // Set to values other than the expected ones, so that the checks can tell what was read from
    // what was kept: Wipe must go, Slide must stay and the alpha of 10 must be replaced.
    show.overlaySettings[1].effect = "Wipe";
    show.overlaySettings[2].effect = "Slide";
    show.overlaySettings[9].alpha = 10;
    XNode e = parsedXml("<OverlaySettings><Mode1>1</Mode1><Effect1>50</Effect1><Effect2>99</Effect2><Duration3>x</Duration3>"
                        "<Alpha5>0.5</Alpha5><Input5>" + kNil + "</Input5><Mode11>1</Mode11><MatrixPosition2>no &lt;xml</MatrixPosition2>"
                        "</OverlaySettings>");
    readOverlaySettings(e, show);
    EXPECT_EQ(show.overlaySettings[1].type, "PictureInPicture");
    EXPECT_EQ(show.overlaySettings[1].effect, "BarnDoor");
    EXPECT_EQ(show.overlaySettings[2].effect, "Slide") << "a code the table lacks keeps the effect";
    EXPECT_EQ(show.overlaySettings[3].effect, "Fade") << "no Effect3 reads as code 0";
    EXPECT_EQ(show.overlaySettings[3].effectDuration, 500);
    // Slot 9 is entry 5 in the file. Its alpha is a fraction there and runs to 255 in the show:
    // 0.5 * 255 = 127.5.
    EXPECT_EQ(show.overlaySettings[9].alpha, 127.5) << "stinger 2";
    EXPECT_EQ(show.overlaySettings[0].border.colour, "#FFFFFF");
    EXPECT_EQ(show.overlaySettings[0].type, "Fullscreen") << "entry 0 is absent: Mode11 is entry 11's";

    // Taken before the write, which changes e itself. Apart from the two replacements everything
    // must stay, including the unreadable placement, and no child may be added.
    QString expected = compactXml(e);
    expected.replace("<Effect2>99</Effect2>", "<Effect2>3</Effect2>").replace("<Duration3>x</Duration3>", "<Duration3>500</Duration3>");
    writeOverlaySettings(e, show);
    EXPECT_EQ(compactXml(e), expected) << "99 holds no effect we know; an unreadable duration is rewritten in place";

    // Changing the pan makes the slot differ from what the unreadable placement stands for, and
    // only then is that text replaced.
    show.overlaySettings[2].pip.panX = 0;
    writeOverlaySettings(e, show);
    XNode pip;
    ASSERT_TRUE(parseXmlText(e.childText("MatrixPosition2"), pip)) << "a placement that is no document goes once the slot's changes";
    EXPECT_EQ(pip.childText("PanX"), "0");
}

TEST(OverlaySettings, DefaultSlotsAddNothing) {
    ProductionState show = defaultProductionState();
    XNode e = parsedXml("<OverlaySettings />");
    writeOverlaySettings(e, show);
    QStringList names;
    for (const XNode& c : e.children) names << c.name;
    // The stingers' "Cut" differs from a slot's default "Fade", but stingers have no effect child.
    EXPECT_EQ(names.join(' '), "") << names.join(' ').toStdString();

    // Five changes, but only two children result. Slots 4 and 12 write nothing for their alpha,
    // nor does slot 8 for its type. Slot 11 is entry 7, four less than its index.
    show.overlaySettings[0].border.colour = "#000000";
    show.overlaySettings[8].type = "PictureInPicture";
    show.overlaySettings[4].alpha = 0;
    show.overlaySettings[12].alpha = 0;
    show.overlaySettings[11].pip.panX = 0;
    writeOverlaySettings(e, show);
    names.clear();
    for (const XNode& c : e.children) names << c.name;
    EXPECT_EQ(names.join(' '), "BorderColor0 MatrixPosition7");
    // The colour is stored as a signed 32-bit number with full alpha on top: 0xFF000000 less 2^32
    // is -16777216.
    EXPECT_EQ(e.childText("BorderColor0"), "-16777216");
    XNode pip;
    ASSERT_TRUE(parseXmlText(e.childText("MatrixPosition7"), pip));
    EXPECT_EQ(pip.childText("PanX"), "0");
    // Only the pan was changed, but the new child holds the whole placement, including the slot's
    // default zoom.
    EXPECT_EQ(pip.childText("ZoomX"), "0.5");
}
