// The Position and Layers tabs of the Input Settings window: the box's
// arithmetic (snap, drag, zoom floor, pan limits, rotate, crop), the guides'
// drawing, the presets, the layers file's writer and reader as tables, and
// the pages on the program's store (a chooser kept while its list is open,
// an input with fewer than ten layers).
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "tests/ui/input_settings_fixture.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/layer_presets.h"
#include "ui/inputsettings/layers_file.h"
#include "ui/inputsettings/position_clipboard.h"
#include "ui/inputsettings/position_geometry.h"
#include "ui/inputsettings/position_guides.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

// Checks the box arithmetic, guides, presets and layers file first as tables of inputs and
// expected values, then the same features through an open settings window. The table tests call
// plain functions on records built on the spot; the window tests write to the store, settle, and
// read the widgets or the store again. Frame positions run from 0 to 1, while a pan of 1 is half a
// frame, so a move of 0.2 frame is a pan of 0.4. The guides and the position clipboard are shared
// by the whole process, so the tests that fill them empty them before they end.
constexpr double kBoxW = 224, kBoxH = 126;

// A layer of zoom 0.4 (left edge 0.3, width 0.4) dragged right by dx box pixels.
DragChange dragLayer(double dx, double dy, bool shift = false, bool ctrl = false)
{
    // The pan stays 0, so the box is centred and spans 0.3 to 0.7 on both axes. The expected
    // values in both drag tests start from there.
    const Position start{.zoom = 0.4};
    const BoxGeometry box = boxGeometry(start, 1, 1);
    // The size passed on is held at 0.01 or more, the same figure as the smallest zoom that a
    // resize may give in the table below.
    return dragChange(start, box, std::max(box.sx, 0.01),
                      BoxDrag{.dx = dx, .dy = dy, .bw = kBoxW, .bh = kBoxH, .resize = shift, .free = ctrl});
}

TEST(PositionBoxDrag, SnapsWithinFiveBoxPixelsUnlessCtrlIsHeld)
{
    // dx 44.8 would put the left edge (0.3) on the centre line: 4 or 6 px short of it.
    struct Case {
        // Box pixels still missing to the centre line. The snap distance lies between the 4 that
        // snaps and the 6 that does not.
        double shortOf;
        bool ctrl;
        // Expected pans are rounded to three decimals. With Ctrl and 4 px short, 2 x 40.8 / 224 is
        // 0.36428..., and the drag must give 0.364.
        double panX;
    } cases[] = {
        {4, false, 0.4},     // snapped: the left edge on 0.5
        {6, false, 0.346},   // too far: 2 x 38.8 / 224
        {4, true, 0.364},    // Ctrl: placed freely
    };
    for (const Case& c : cases) {
        const DragChange change = dragLayer(44.8 - c.shortOf, 0, false, c.ctrl);
        EXPECT_FALSE(change.zoomOnly);
        EXPECT_DOUBLE_EQ(change.panX, c.panX) << c.shortOf << " px, ctrl " << c.ctrl;
        // The box is already centred vertically, so the vertical snap has nothing to add and a
        // sideways drag must not leak into panY.
        EXPECT_DOUBLE_EQ(change.panY, 0);
    }
}

TEST(PositionBoxDrag, ResizesOnlyTheZoomAndKeepsPanAndZoomInRange)
{
    // A row is read in one of two ways: resize rows check the zoom column and leave the pans
    // unread, move rows check the two pans and leave the zoom unread.
    struct Case {
        double dx, dy;
        bool shift;
        bool zoomOnly;
        double zoom, panX, panY;
    } cases[] = {
        {22.4, 300, true, true, 0.6, 0, 0},          // Shift: 0.4 + 0.2 wider; the height ignored
        {-1000, 0, true, true, 0.01, 0, 0},          // the zoom floor
        {10000, -10000, false, false, 1, 2, 2},      // pan stays within -2 ... 2
        {-10000, 10000, false, false, 1, -2, -2},
    };
    for (const Case& c : cases) {
        // Ctrl is held in all four rows, so snapping cannot shift the numbers. In the first, 22.4
        // of 224 pixels is 0.1 of the frame and the zoom grows by twice that, as the box widens on
        // both sides of its centre. In the moves, a positive dy lowers panY: the screen's y runs
        // down and the pan's runs up.
        const DragChange change = dragLayer(c.dx, c.dy, c.shift, true);
        EXPECT_EQ(change.zoomOnly, c.zoomOnly) << c.dx;
        if (c.zoomOnly) {
            EXPECT_DOUBLE_EQ(change.zoom, c.zoom) << c.dx;
            // The pan starts at 0.3 and not 0, so that a resize which wrote its own pan into the
            // record would be noticed.
            Position p{.panX = 0.3};
            applyDrag(p, change);
            EXPECT_DOUBLE_EQ(p.panX, 0.3);  // a resize leaves the pan alone
        } else {
            EXPECT_DOUBLE_EQ(change.panX, c.panX) << c.dx;
            EXPECT_DOUBLE_EQ(change.panY, c.panY) << c.dx;
        }
    }
}

TEST(PositionGeometry, SnapOffsetAndGuidesTakeTheNearestFrameLine)
{
    // The arguments are start, size and tolerance. The result is the signed distance to add to the
    // start, compared with a small tolerance because 0.5 - 0.49 is not exact in binary.
    EXPECT_NEAR(snapOffset(0.49, 0.2, 0.02), 0.01, 1e-12);   // the start onto the centre
    EXPECT_NEAR(snapOffset(0.2, 0.79, 0.02), 0.01, 1e-12);   // the end onto the right edge
    // Start 0.2, middle 0.3 and end 0.4 are all further than 0.02 from the lines at 0, 0.5 and 1,
    // so the offset is exactly zero.
    EXPECT_DOUBLE_EQ(snapOffset(0.2, 0.2, 0.02), 0);       // nothing near
    EXPECT_EQ(alignedGuides(0, 1, 0.01), (std::vector<double>{0, 0.5, 1}));  // a full frame
    // The edges at 0.4 and 0.6 are too far from a line; it is the middle of the box that lies on
    // 0.5. The middle therefore counts for guides as the edges do.
    EXPECT_EQ(alignedGuides(0.4, 0.2, 0.01), (std::vector<double>{0.5}));    // a small centred box
}

TEST(PositionGeometry, MainIsFittedByAspectAndLayersFillTheFrame)
{
    // The output is 16:9, so a picture of another shape is limited by one side: the 1080 x 1920
    // one by the height, 1080 x 1080 / 1920 = 607.5 wide, and the 3000 x 1000 one by the width,
    // 1920 / 3 = 640 high.
    const OutputSize hd{1920, 1080};
    InputState in;
    in.width = 1920;
    in.height = 1080;
    struct Case {
        const char* type;
        const char* aspect;
        int width, height;
        double fittedWidth, fittedHeight;
    } cases[] = {
        {"Colour", "Source", 1920, 1080, 1920, 1080},
        {"Video", "Normal", 1920, 1080, 1440, 1080},
        {"Video", "Source", 1080, 1920, 607.5, 1080},
        {"Video", "Source", 3000, 1000, 1920, 640},
        {"Video", "Anamorphic", 640, 480, 1920, 1080},
        {"Mix", "Normal", 640, 480, 1920, 1080},
    };
    // Normal makes a Video 4:3 whatever its own size, and Anamorphic makes it fill the frame. The
    // Mix row has the same Normal and still fills the frame, so the type is looked at as well as
    // the aspect.
    for (const Case& c : cases) {
        in.type = c.type;
        in.aspect = c.aspect;
        in.width = c.width;
        in.height = c.height;
        const QSizeF fitted = fitInputSize(in, hd);
        EXPECT_DOUBLE_EQ(fitted.width(), c.fittedWidth) << c.type << " " << c.aspect;
        EXPECT_DOUBLE_EQ(fitted.height(), c.fittedHeight) << c.type << " " << c.aspect;
    }
    // A 4:3 picture at zoom 1 starts an eighth in; cropped and panned a layer moves along.
    const BoxGeometry main = boxGeometry(Position{}, 0.75, 1);
    EXPECT_DOUBLE_EQ(main.left, 0.125);
    EXPECT_DOUBLE_EQ(main.vw, 0.75);
    // Uncropped, zoom 0.5 puts the left edge at 0.25 and the pan of 0.5 adds another 0.25.
    // Cropping away the left half of a box 0.5 wide moves the edge on to 0.75 and leaves 0.25 to
    // see.
    const BoxGeometry layer = boxGeometry(Position{.zoom = 0.5, .panX = 0.5, .panY = 0.5, .cropX1 = 0.5}, 1, 1);
    EXPECT_DOUBLE_EQ(layer.left, 0.75);
    EXPECT_DOUBLE_EQ(layer.vw, 0.25);
    // A positive panY moves up: the top goes from 0.25 to 0.
    EXPECT_DOUBLE_EQ(layer.top, 0);
}

TEST(PositionGeometry, RotateCropAndAxisButtons)
{
    struct Turn {
        double from, to;
    } turns[] = {{300, 30}, {270, 360}, {0, 90}, {-90, 0}};
    // A full turn is taken off only above 360: 300 + 90 = 390 becomes 30, but 270 + 90 stays 360
    // and is not turned into 0.
    for (const Turn& t : turns)
        EXPECT_DOUBLE_EQ(plus90(t.from), t.to) << t.from;

    EXPECT_EQ(nextAxis(RotateAxis::Z), RotateAxis::X);
    EXPECT_EQ(nextAxis(RotateAxis::X), RotateAxis::Y);
    EXPECT_EQ(nextAxis(RotateAxis::Y), RotateAxis::Z);
    Position p;
    // axisField gives a reference into the record, so assigning to it writes rotateY itself; the Z
    // angle must stay as it was.
    axisField(p, RotateAxis::Y) = 12;
    EXPECT_DOUBLE_EQ(p.rotateY, 12);
    EXPECT_DOUBLE_EQ(axisValue(p, RotateAxis::Z), 0);

    struct Crop {
        CropEdge edge;
        double pixels, size;
        // A pointer to member lets one loop read a different field of the record for each row.
        double Position::*field;
        double expected;
    } crops[] = {
        {CropEdge::X1, 1500, 1920, &Position::cropX1, 0.499},  // above X2 (0.5)
        {CropEdge::X2, 100, 1920, &Position::cropX2, 0.201},   // below X1 (0.2)
        {CropEdge::Y1, 270, 1080, &Position::cropY1, 0.25},
        {CropEdge::Y2, 540, 0, &Position::cropY2, 540},         // a zero basis counts as 1
    };
    for (const Crop& c : crops) {
        // The edges start where the X rows collide with them: 1500 / 1920 is 0.78, beyond X2 at
        // 0.5, and 100 / 1920 is 0.05, short of X1 at 0.2. The moved edge stops 0.001 before the
        // other, which keeps a strip of picture and the order of the edges. The large cropY2 keeps
        // the Y1 row clear of such a stop.
        Position crop{.cropX1 = 0.2, .cropX2 = 0.5, .cropY2 = 1000};
        setCropEdge(crop, c.edge, c.pixels, c.size);
        EXPECT_NEAR(crop.*c.field, c.expected, 1e-12) << c.pixels;
    }
}

TEST(PositionGeometry, RecordsFromFilesAreClamped)
{
    // NaN compares false with both ends of a range, so a clamp made of comparisons alone could let
    // it through. It needs a rule of its own, and here it becomes 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Position p = clampedPosition(
        Position{.zoom = 1e300, .panX = -1e300, .panY = nan, .rotate = 720, .cropX2 = -3});
    // 5 is the upper limit of the zoom. The other checks take one end of their ranges: -2 for a
    // pan, 360 for a rotation, 0 for a crop edge.
    EXPECT_DOUBLE_EQ(p.zoom, 5);
    EXPECT_DOUBLE_EQ(p.panX, -2);
    EXPECT_DOUBLE_EQ(p.panY, 0);
    EXPECT_DOUBLE_EQ(p.rotate, 360);
    EXPECT_DOUBLE_EQ(p.cropX2, 0);
}

// Which pixels of a 64 x 48 image are the guides' yellow.
std::vector<QPoint> yellowPixels(const QImage& image)
{
    // The colour must match exactly, so a pixel blended with the background would not be found.
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(QStringLiteral("#FFD400")))
                found.push_back({x, y});
    return found;
}

TEST(PositionGuides, StayInsideALetterboxedPictureAndFollowTheMonitorsInput)
{
    // The lines at 0 and 1 are the hard ones: 1 falls just past the last pixel, at x 64 of columns
    // 0 to 63, and has to be drawn one pixel further in.
    const PositionGuides guides{.inputKey = "k", .vertical = {0, 0.5, 1}, .horizontal = {0, 0.5, 1}};
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read below.
        QPainter painter(&image);
        drawPositionGuides(painter, QRectF(0, 6, 64, 36), guides);  // bars above and below
    }
    const std::vector<QPoint> yellow = yellowPixels(image);
    // Without this the loop after it would pass on an image with no guides at all.
    ASSERT_FALSE(yellow.empty());
    for (const QPoint& p : yellow)
        EXPECT_TRUE(p.y() >= 6 && p.y() < 42) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(63, 20), QColor(QStringLiteral("#FFD400")));  // 1 on the last column
    EXPECT_EQ(image.pixelColor(20, 41), QColor(QStringLiteral("#FFD400")));  // and the last row
    EXPECT_EQ(image.pixelColor(32, 20), QColor(QStringLiteral("#FFD400")));

    // The guides live in one place for the process; painting a monitor takes them from there and
    // not from an argument.
    positionGuides() = guides;
    ProductionState state;
    state.preview = "k";
    state.active = "other";
    // The same state is painted as the Preview and as the Output. Input k is in preview and
    // another one is active, so a mix-up of the two monitors fails in both rounds.
    for (bool isOutput : {false, true}) {
        QImage monitor(64, 48, QImage::Format_ARGB32);
        monitor.fill(Qt::black);
        QPainter painter(&monitor);
        paintPositionGuides(painter, QRectF(0, 0, 64, 48), isOutput, state);
        painter.end();
        // Empty must equal isOutput: false for the Preview, which has yellow pixels, and true for
        // the Output.
        EXPECT_EQ(yellowPixels(monitor).empty(), isOutput) << isOutput;  // only the Preview shows k
    }
    // Guides left behind would still be there for later tests that paint a monitor in this
    // process.
    clearPositionGuides();
}

TEST(LayoutPresets, TwelveInTableOrderAppliedToAsManySlotsAsBothHave)
{
    // The tests below pick presets by index, so their order is part of what is checked.
    const std::vector<LayoutPreset>& presets = layoutPresets();
    ASSERT_EQ(presets.size(), 12u);
    EXPECT_EQ(presets[8].name, QStringLiteral("2x2"));
    const LayoutPreset& nine = presets[11];
    ASSERT_EQ(nine.boxes.size(), 9u);
    // A box one third wide in the left column has its centre at 1/6, which is 1/3 left of the
    // middle, and so a pan of -2/3. The boxes run row by row from the top left.
    EXPECT_NEAR(nine.boxes[0].panX, -2.0 / 3, 1e-12);
    EXPECT_NEAR(nine.boxes[0].panY, 2.0 / 3, 1e-12);
    EXPECT_NEAR(nine.boxes[8].panY, -2.0 / 3, 1e-12);
    EXPECT_TRUE(presets[3].boxes[1].cropping);

    InputState in;
    in.layers.assign(10, LayerState{});
    in.layers[0].input = "a";
    // The slot starts switched off, with an input and a border, to show that a preset switches it
    // on and replaces the position but leaves the other two alone.
    in.layers[0].enabled = false;
    in.layers[0].border.thickness = 4;
    in.layers[1].position.rotate = 45;
    in.layers[4].position.zoom = 0.2;
    applyPreset(in, presets[8]);
    EXPECT_EQ(in.layers[0].input, std::optional<std::string>("a"));
    EXPECT_TRUE(in.layers[0].enabled);
    EXPECT_EQ(in.layers[0].border.thickness, 4);
    EXPECT_EQ(in.layers[1].position, (Position{.zoom = 0.5, .panX = 0.5, .panY = 0.5}));  // rotate reset
    // 2x2 has four boxes, so the fifth slot must keep its zoom.
    EXPECT_EQ(in.layers[4].position.zoom, 0.2);  // beyond the preset

    InputState three;
    three.layers.assign(3, LayerState{});
    applyPreset(three, presets[11]);  // nine boxes on three layers
    // The shorter of the two lists decides: six boxes are left over and no layer is added for
    // them.
    EXPECT_EQ(three.layers.size(), 3u);
    EXPECT_NEAR(three.layers[2].position.panX, 2.0 / 3, 1e-12);

    const QImage thumbnail = presetThumbnail(presets[1]);
    EXPECT_EQ(thumbnail.size(), QSize(160, 90));
    // Both points lie at half height, one in the left and one in the right part, so the two
    // colours tell the boxes apart.
    EXPECT_EQ(thumbnail.pixelColor(20, 45), QColor(QStringLiteral("#1F6FE0")));  // box 1 on the left
    EXPECT_EQ(thumbnail.pixelColor(140, 45), QColor(QStringLiteral("#D02020")));
}

// Keys key1 to key3 carry the numbers 1 to 3. The layers file tests rely on this match between
// key, number and title.
std::vector<InputState> threeInputs()
{
    std::vector<InputState> inputs(3);
    const char* titles[] = {"Host", "Cam", "Slides"};
    for (int i = 0; i < 3; ++i) {
        inputs[i].key = "key" + std::to_string(i + 1);
        inputs[i].number = i + 1;
        inputs[i].title = titles[i];
    }
    return inputs;
}

TEST(LayersFile, WritesEverySlotWithTitlesAndNumbersKeysAscending)
{
    const std::vector<InputState> inputs = threeInputs();
    InputState host = inputs[0];
    // Eleven slots are one more than the reader takes, which shows that the writer does not cut
    // the list.
    host.layers.assign(11, LayerState{});
    host.layers[0].input = "key2";
    host.layers[1].input = "gone";
    const std::string text = layersFileText(host, inputs);
    // rfind from position 0 asks whether the text starts with this, and so fixes the indent and
    // the order of the keys as well as the format name.
    EXPECT_EQ(text.rfind("{\n  \"format\": \"Kavren-layers\",\n  \"layers\": [", 0), 0u) << text;
    const Json document = Json::parse(text);
    ASSERT_EQ(document["layers"].size(), 11u);
    EXPECT_EQ(document["layers"][0]["inputTitle"], "Cam");
    EXPECT_EQ(document["layers"][0]["inputNumber"], 2);
    EXPECT_EQ(document["layers"][1]["input"], "gone");
    // An input that no longer exists keeps its key and gets null for title and number, while a
    // slot without an input has no such key at all.
    EXPECT_TRUE(document["layers"][1]["inputTitle"].is_null());
    EXPECT_TRUE(document["layers"][1]["inputNumber"].is_null());
    EXPECT_FALSE(document["layers"][2].contains("input"));
    EXPECT_EQ(document["layers"][0]["position"].size(), 12u);
}

TEST(LayersFile, ReadsTheFirstTenSlotsAndResolvesTheirInputs)
{
    const std::vector<InputState> inputs = threeInputs();
    struct Case {
        const char* element;
        std::optional<std::string> input;
    } cases[] = {
        {R"({"input":"key3"})", "key3"},
        {R"({"input":"old","inputTitle":"Cam","inputNumber":3})", "key2"},   // the title first
        {R"({"input":"old","inputTitle":"Nobody","inputNumber":3})", "key3"}, // then the number
        {R"({"inputNumber":1e300})", std::nullopt},
        {R"({"inputNumber":2.5})", std::nullopt},
        {R"({"inputTitle":"Host"})", std::nullopt},  // the window's own input
        {R"({"input":"key1"})", std::nullopt},
        {R"(7)", std::nullopt},                       // not an object: a default slot
    };
    // An input is looked for by key, then by title, then by number. The last argument is the key
    // of the window's own input, which may not be its own layer: both rows that lead to key1 end
    // with no input. A number must be whole and in range; 2.5 and 1e300 are refused and not
    // rounded.
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"layers":[)") + c.element + "]}";
        const LayersFile file = readLayersFile(text, inputs, "key1");
        ASSERT_TRUE(file.error.empty()) << c.element << ": " << file.error;
        // Even an element that is refused keeps its place, so the slots after it do not move up.
        ASSERT_EQ(file.layers.size(), 1u);
        EXPECT_EQ(file.layers[0].input, c.input) << c.element;
    }

    // The format name is not compared, and the position is clamped on reading: panX 1e300 comes
    // out as 2.
    const LayersFile positions = readLayersFile(
        R"({"format":"anything","layers":[{"enabled":false,"position":{"panX":1e300,"zoom":0.5},"cropping":true,
            "border":{"colour":"#FF0000","thickness":3}}]})",
        inputs, "key1");
    ASSERT_EQ(positions.layers.size(), 1u);
    EXPECT_FALSE(positions.layers[0].enabled);
    EXPECT_DOUBLE_EQ(positions.layers[0].position.panX, 2);
    EXPECT_DOUBLE_EQ(positions.layers[0].position.zoom, 0.5);
    EXPECT_TRUE(positions.layers[0].cropping);
    EXPECT_EQ(positions.layers[0].border.colour, "#FF0000");

    // Twelve equal slots, with a comma before each but the first.
    std::string twelve = R"({"layers":[)";
    for (int i = 0; i < 12; ++i)
        twelve += std::string(i ? "," : "") + R"({"inputNumber":2})";
    twelve += "]}";
    EXPECT_EQ(readLayersFile(twelve, inputs, "key1").layers.size(), 10u);

    InputState host;
    host.layers.assign(10, LayerState{});
    // The slot already has an input, so the check shows that an import replaces it.
    host.layers[5].input = "key3";
    applyImportedLayers(host, readLayersFile(twelve, inputs, "key1").layers);
    EXPECT_EQ(host.layers[5].input, std::optional<std::string>("key2"));
    InputState few;
    few.layers.assign(2, LayerState{});
    applyImportedLayers(few, readLayersFile(twelve, inputs, "key1").layers);
    // An import does not add layers to a shorter list: ten slots are read and two are used.
    EXPECT_EQ(few.layers.size(), 2u);
}

TEST(LayersFile, AFileThatIsNotALayersFileGivesAnErrorAndNoSlots)
{
    const std::vector<InputState> inputs = threeInputs();
    // None of these holds a list: broken JSON, an array at the top, no layers key, and layers
    // given as a number, a filled object or a string.
    for (const char* text : {"not json", "[1, 2, 3]", R"({"format":"Kavren-layers"})", R"({"layers":5})",
                             R"({"layers":{"a":1}})", R"({"layers":"x"})"}) {
        const LayersFile file = readLayersFile(text, inputs, "key1");
        EXPECT_FALSE(file.error.empty()) << text;
        EXPECT_TRUE(file.layers.empty()) << text;
    }
    // Null and an empty object count as an empty list, so a file without slots is read without an
    // error. A caller must look at the error, not at the empty list, to tell the two cases apart.
    for (const char* text : {R"({"layers":null})", R"({"layers":{}})", R"({"layers":[]})"}) {
        const LayersFile file = readLayersFile(text, inputs, "key1");
        EXPECT_TRUE(file.error.empty()) << text;
        EXPECT_TRUE(file.layers.empty()) << text;
    }
}

using PositionPages = ColourInputPages;

TEST_F(PositionPages, AChooserKeepsItsItemWhileItsListIsOpen)
{
    const std::string host = add("Host");
    const std::string cam = add("Cam");
    InputSettingsWindow* window = open(host, QStringLiteral("Layers"));
    ASSERT_NE(window, nullptr);
    QList<QComboBox*> choosers;
    // The ten choosers share one object name, so they are gathered in the order in which
    // findChildren gives them.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->objectName() == QStringLiteral("layerInput"))
            choosers << combo;
    ASSERT_EQ(choosers.size(), 10);
    EXPECT_EQ(choosers[0]->count(), 2);  // None and Cam: never the own input
    choosers[0]->showPopup();
    settle();
    // The record changes while the list is open. Moving the selection then would change the choice
    // under the user's hand.
    store().patch([&](ProductionState&) { in(host).layers[0].input = cam; }, true);
    settle();
    EXPECT_EQ(choosers[0]->currentIndex(), 0);  // the open list is left alone
    EXPECT_EQ(choosers[1]->currentIndex(), 0);
    choosers[0]->hidePopup();
    // A change to another field is enough to bring the chooser up to date once its list is closed.
    store().patch([&](ProductionState&) { in(host).title = "Host 2"; }, true);
    settle();
    EXPECT_EQ(choosers[0]->currentText(), QStringLiteral("2 Cam"));
}

TEST_F(PositionPages, AnInputWithThreeLayersActsOnTheRecordShown)
{
    const std::string host = add("Host");
    store().patch([&](ProductionState&) {
        in(host).layers.resize(3);
        // The zoom of 0.25 marks the third layer, so the checks below can tell which record a
        // control has read.
        in(host).layers[2].position.zoom = 0.25;
    }, true);
    InputSettingsWindow* window = open(host, QStringLiteral("Layers"));
    ASSERT_NE(window, nullptr);
    Btn* edit3 = window->findChild<Btn*>(QStringLiteral("layerEdit3"));
    Btn* edit5 = window->findChild<Btn*>(QStringLiteral("layerEdit5"));
    ASSERT_TRUE(edit3 && edit5);
    EXPECT_FALSE(edit5->isEnabled());  // no fifth layer
    edit5->click();
    // Layers count from 1 here, and 0 is the input's own position.
    EXPECT_EQ(window->positionLayer, 0);
    edit3->click();
    settle();
    EXPECT_EQ(window->positionLayer, 3);
    auto* label = window->findChild<QLabel*>(QStringLiteral("positionLayerLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Layer 3: None"));
    EXPECT_DOUBLE_EQ(slider(window, QStringLiteral("Zoom"))->value(), 0.25);

    // Layer 7 chosen on three layers: the third shown, copied and edited.
    auto* target = window->findChild<QComboBox*>(QStringLiteral("positionTarget"));
    // The field is set directly, so refresh has to be called for the controls to follow it.
    window->positionLayer = 7;
    window->refresh();
    EXPECT_EQ(target->currentIndex(), 3);
    withText<QPushButton>(window, QStringLiteral("Copy"))->click();
    settle();
    ASSERT_TRUE(positionClipboard().has_value());
    EXPECT_DOUBLE_EQ(positionClipboard()->zoom, 0.25);
    // Copy fills two places: the record that the program keeps, and its text on the system
    // clipboard.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), positionText(*positionClipboard()));
    slider(window, QStringLiteral("Pan X"))->onChange(0.5);
    settle();
    EXPECT_DOUBLE_EQ(in(host).layers[2].position.panX, 0.5);
    // The edit must reach the third layer and neither fall back to the main position nor stretch
    // the list to seven.
    EXPECT_DOUBLE_EQ(in(host).positionMain.panX, 0);
    EXPECT_EQ(in(host).layers.size(), 3u);

    // The axis button cycles and the Rotate slider follows its field.
    store().patch([&](ProductionState&) { in(host).layers[2].position.rotateX = 40; }, true);
    settle();
    auto* axis = window->findChild<Btn*>(QStringLiteral("positionAxis"));
    ASSERT_NE(axis, nullptr);
    QStringList letters;
    // The axis starts at Z, so three clicks give X, Y and Z again. The slider is compared on X,
    // the axis whose angle was set to 40.
    for (int i = 0; i < 3; ++i) {
        axis->click();
        letters << axis->text();
        if (axis->text() == QStringLiteral("X"))
            EXPECT_DOUBLE_EQ(slider(window, QStringLiteral("Rotate"))->value(), 40);
    }
    EXPECT_EQ(letters, (QStringList{"X", "Y", "Z"}));
    // The copied position outlives the window and would otherwise be there for the next test.
    positionClipboard().reset();
}

}  // namespace
}  // namespace kvn
