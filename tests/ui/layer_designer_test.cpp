// The Layer Designer: its geometry and drag steps as tables (output size,
// layer boxes, the rectangle round trip, snapping, crops and slides, the
// numbers that must never reach the show), the canvas and window on the
// program's store (press and release, Ctrl + click, Border mode, a list that
// shrinks or an input that goes during a drag, undo depth, the tool row's
// edits and locks), the dialog's choice of input, and the compositor's
// picture of a placed, cropped, rotated layer against the canvas outline.
#include "app/input_select_hooks.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/preset_ext.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "sources/input_menu_registry.h"
#include "support/own_registries.h"
#include "modal_helpers.h"
#include "ui/kit/buttons.h"
#include "ui/layerdesigner/designer_history.h"
#include "ui/layerdesigner/designer_panel.h"
#include "ui/layerdesigner/designer_window.h"
#include "ui/layerdesigner/layer_canvas.h"
#include "ui/layerdesigner/layer_designer.h"
#include "ui/layerdesigner/layer_drags.h"
#include "ui/layerdesigner/layer_geometry.h"
#include "ui/layerdesigner/layer_locks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

// The output most tests measure in. A layer at zoom 1 fills it, so zoom 0.5 without a pan gives
// the box 320, 180, 640, 360 from which many numbers below start.
constexpr OutputSize k720{1280, 720};

// Crop values inside the position take effect only when cropping is true; the box cases below
// check both ways.
LayerState layerOf(const std::string& input, Position position = {}, bool cropping = false)
{
    LayerState layer;
    layer.input = input;
    layer.position = position;
    layer.cropping = cropping;
    return layer;
}

// Pans count in halves of the output and panY points up: on a 1280x720 output panX 0.5 moves the
// layer 320 px right and panY 0.5 moves it 180 px up.
Position zoomed(double zoom, double panX = 0, double panY = 0)
{
    Position p;
    p.zoom = zoom;
    p.panX = panX;
    p.panY = panY;
    return p;
}

// Compares the four numbers one by one, so a failure names the side that is off. The default
// tolerance absorbs rounding of doubles; canvas tests pass a larger one because mouse points are
// whole pixels.
void expectRect(const QRectF& actual, const QRectF& expected, const std::string& what, double within = 1e-6)
{
    EXPECT_NEAR(actual.left(), expected.left(), within) << what;
    EXPECT_NEAR(actual.top(), expected.top(), within) << what;
    EXPECT_NEAR(actual.width(), expected.width(), within) << what;
    EXPECT_NEAR(actual.height(), expected.height(), within) << what;
}

// --- Geometry ---

TEST(LayerGeometry, OutputSizeFallsBackToFullHd)
{
    // Zero, negative and unreadable sizes all take the same fallback, so later divisions by the
    // output size never meet a zero from here.
    const std::pair<const char*, OutputSize> cases[] = {
        {"1280x720", {1280, 720}}, {"0x0", {1920, 1080}}, {"abc", {1920, 1080}},
        {"-640x360", {1920, 1080}}, {"", {1920, 1080}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(designerOutputSize(text), expected) << text;
}

TEST(LayerGeometry, BoxesOfPlacedLayers)
{
    Position rotated = zoomed(0.5);
    rotated.rotate = 90;
    Position cropped = zoomed(0.5);
    cropped.cropX2 = 0.5;
    Position stretched = zoomed(0.5, -0.5, 0.5);
    stretched.zoomX = 2;
    struct Case {
        const char* what;
        LayerState layer;
        QRectF box;
    };
    // The stretched case, traced: pan -0.5 puts the centre at x 640 - 320 = 320, and the width is
    // 1280 * 0.5 * 2 = 1280, so the left edge is 320 - 640 = -320. The quarter turn swaps 640 by
    // 360 to 360 by 640 about the unchanged centre 640, 360.
    const Case cases[] = {
        {"zoom 0.5", layerOf("a", zoomed(0.5)), {320, 180, 640, 360}},
        {"pan 1 moves half the width right, pan 1 half the height up", layerOf("a", zoomed(0.5, 1, 1)),
         {960, -180, 640, 360}},
        {"a crop that does not apply", layerOf("a", cropped), {320, 180, 640, 360}},
        {"the crop keeps the shown part where it lies", layerOf("a", cropped, true), {320, 180, 320, 360}},
        {"zoomX doubles the width about the pan", layerOf("a", stretched), {-320, 0, 1280, 360}},
        {"a quarter turn", layerOf("a", rotated), {460, 40, 360, 640}},
    };
    for (const Case& c : cases)
        expectRect(layerBox(c.layer, k720), c.box, c.what);
    // Clockwise on screen: the picture's top left corner lands top right.
    const QPointF topLeft = layerPolygon(layerOf("a", rotated), k720)[0];
    // Before the turn this corner is 320 left of and 180 above the centre; a clockwise quarter
    // turn makes that 180 right and 320 above, so 640 + 180 = 820 and 360 - 320 = 40.
    EXPECT_NEAR(topLeft.x(), 820, 1e-6);
    EXPECT_NEAR(topLeft.y(), 40, 1e-6);
}

// Treats setLayerRect as the inverse of layerBox: whatever rectangle is set must be read back,
// also when a crop means that the box covers just part of the picture.
TEST(LayerGeometry, SetLayerRectRoundTripsThroughTheOutline)
{
    // The crop is off centre in both directions, so the shown part's middle differs from the
    // picture's middle and setLayerRect has to correct the pan for it.
    Position cropped = zoomed(0.7, 0.2, -0.3);
    cropped.cropX1 = 0.1;
    cropped.cropX2 = 0.6;
    cropped.cropY1 = 0.25;
    cropped.cropY2 = 0.9;
    const LayerState layers[] = {layerOf("a", zoomed(1)), layerOf("a", zoomed(0.3, 0.5, 0.5)),
                                 layerOf("a", cropped, true)};
    const QRectF rects[] = {{100, 50, 400, 225}, {-200, 300, 640, 100}, {0, 0, 1280, 720}};
    for (const LayerState& original : layers)
        for (const QRectF& rect : rects) {
            // A fresh copy for each rectangle, so that one case does not start from the result of
            // another.
            LayerState layer = original;
            setLayerRect(layer, k720, rect, false);
            expectRect(layerBox(layer, k720), rect, "free");
            // Free sizing leaves zoom alone, so the change of width and height has to go into
            // zoomX and zoomY. The uniform call then starts from this stretched layer and must set
            // both back to 1.
            EXPECT_DOUBLE_EQ(layer.position.zoom, original.position.zoom) << "zoom stays";
            // Uniform keeps the shape of the shown part: only the width is taken.
            setLayerRect(layer, k720, rect, true);
            const QRectF box = layerBox(layer, k720);
            EXPECT_NEAR(box.left(), rect.left(), 1e-6);
            EXPECT_NEAR(box.top(), rect.top(), 1e-6);
            EXPECT_NEAR(box.width(), rect.width(), 1e-6);
            EXPECT_EQ(layer.position.zoomX, 1);
            EXPECT_EQ(layer.position.zoomY, 1);
        }
}

TEST(LayerGeometry, FrameIsTheLargestCentredSixteenByNine)
{
    // A width of 1000 allows a height of 1000 * 9 / 16 = 562.5, which leaves (1000 - 562.5) / 2 =
    // 218.75 above and below. In the wide canvas the height limits instead: 450 * 16 / 9 = 800.
    expectRect(designerFrame({1000, 1000}), {0, 218.75, 1000, 562.5}, "tall canvas");
    expectRect(designerFrame({1600, 450}), {400, 0, 800, 450}, "wide canvas");
    // The frame is half the output's size and does not start at 0, so the round trip covers both
    // the scale and the offset.
    const QRectF frame(10, 20, 640, 360);
    const QPointF back = canvasToOutput(frame, k720, outputToCanvas(frame, k720, {333, 444}));
    EXPECT_NEAR(back.x(), 333, 1e-9);
    EXPECT_NEAR(back.y(), 444, 1e-9);
}

// --- Drag steps ---

DragSetup setupFor(DragKind kind, std::vector<LayerState> layers, std::set<int> selection)
{
    // Describes a drag that has just begun: start and current hold the same layers. Fields not set
    // here keep their defaults, among them snapping, which tests switch off where they want the
    // plain movement.
    DragSetup setup;
    setup.kind = kind;
    setup.out = k720;
    // Copied before the next line moves the argument away; the other order would leave start
    // without layers.
    setup.start = layers;
    setup.current = std::move(layers);
    setup.selection = std::move(selection);
    setup.threshold = 10;
    return setup;
}

TEST(LayerDrags, SnapPicksTheNearestPairAndTheFirstOfEqualOnes)
{
    EXPECT_DOUBLE_EQ(snapTo({100, 205}, {0, 200, 210}, 8).correction, -5);  // 205 to 200 before 210
    EXPECT_DOUBLE_EQ(snapTo({103, 198}, {100, 200}, 8).correction, 2);      // 2 beats 3
    // The nearest target is 50 away and the threshold is 8, so nothing is found.
    EXPECT_FALSE(snapTo({50}, {0, 100}, 8).found);
    EXPECT_EQ(snapTargets(SnapAxis::X, k720, {}, {}), (std::vector<double>{0, 640, 1280, 64, 1216, 128, 1152}));
}

TEST(LayerDrags, MoveSnapsTheSelectionToTheFrameAndDrawsTheGuide)
{
    // The box starts at x 320; moved by -314 its left edge lies 6 px right of 0.
    const DragResult moved = dragStep(setupFor(DragKind::Move, {layerOf("a", zoomed(0.5))}, {0}), {-314, 0});
    EXPECT_NEAR(layerBox(moved.layers[0], k720).left(), 0, 1e-9);
    // The guide is drawn at the target that was hit, not at the position before snapping.
    EXPECT_EQ(moved.guidesX, std::vector<double>{0});

    // The same drag without snapping leaves the edge at 320 - 314 = 6.
    DragSetup off = setupFor(DragKind::Move, {layerOf("a", zoomed(0.5))}, {0});
    off.snap = false;
    EXPECT_NEAR(layerBox(dragStep(off, {-314, 0}).layers[0], k720).left(), 6, 1e-9);
}

TEST(LayerDrags, LockedLayersStayButCountForSnapping)
{
    // Layer 1 (locked) spans 0..640; layer 0 spans 320..960: their union snaps
    // its left edge from 3 to 0 though only layer 0 moves.
    DragSetup setup = setupFor(DragKind::Move, {layerOf("a", zoomed(0.5)), layerOf("b", zoomed(0.5, -0.5))}, {0, 1});
    setup.locked = {1};
    // The drag of 3 and the correction of -3 cancel out, so layer 0 ends where it began, at 320.
    const DragResult result = dragStep(setup, {3, 0});
    EXPECT_EQ(result.layers[1], setup.start[1]);
    EXPECT_NEAR(layerBox(result.layers[0], k720).left(), 320, 1e-9);
}

TEST(LayerDrags, ANegativeTargetSnapsWithoutAGuide)
{
    // The other layer's left edge lies at -320.
    const std::vector<LayerState> layers = {layerOf("a", zoomed(0.5)), layerOf("b", zoomed(0.5, -1))};
    DragSetup setup = setupFor(DragKind::Move, layers, {0});
    // The left edge goes to 320 - 636 = -316, which is 4 px from the target and within the
    // threshold of 10. The layer snaps, but a guide at -320 would lie outside the output.
    const DragResult result = dragStep(setup, {-636, 0});
    EXPECT_NEAR(layerBox(result.layers[0], k720).left(), -320, 1e-9);
    EXPECT_TRUE(result.guidesX.empty());
}

TEST(LayerDrags, CropStopsBeforeTheOppositeEdgeAndShiftMirrors)
{
    DragSetup setup = setupFor(DragKind::Crop, {layerOf("a", zoomed(0.5))}, {0});
    setup.corner = Corner::TopRight;
    // Dragging far past the opposite edge stops one hundredth of the picture short of it, so the
    // shown part never shrinks to nothing. The drag also turns cropping on.
    const LayerState far = dragStep(setup, {-2000, 0}).layers[0];
    EXPECT_TRUE(far.cropping);
    EXPECT_DOUBLE_EQ(far.position.cropX1, 0);
    EXPECT_DOUBLE_EQ(far.position.cropX2, 0.01);

    // The picture is 640 px wide, so 320 px are half of it and the right crop goes from 1 to 0.5.
    // The same setup is used again: a step works from the layers at the start of the drag and
    // takes the whole distance, not the distance since the last step.
    const LayerState half = dragStep(setup, {-320, 0}).layers[0];  // the right half
    EXPECT_NEAR(half.position.cropX2, 0.5, 1e-9);
    expectRect(layerBox(half, k720), {320, 180, 320, 360}, "the left half stays in place");

    // With Shift, 160 of 640 px take 0.25 off the dragged side and as much off the opposite one.
    setup.shift = true;
    const LayerState mirrored = dragStep(setup, {-160, 0}).layers[0];
    EXPECT_NEAR(mirrored.position.cropX2, 0.75, 1e-9);
    EXPECT_NEAR(mirrored.position.cropX1, 0.25, 1e-9);
}

TEST(LayerDrags, SlideKeepsTheCropWindowWhereItIs)
{
    // The window shows the middle half of a picture 640 px wide. Sliding changes the pan and the
    // crop by matching amounts, so the box stays while different content shows through it.
    Position p = zoomed(0.5);
    p.cropX1 = 0.25;
    p.cropX2 = 0.75;
    const LayerState layer = layerOf("a", p, true);
    const DragResult result = dragStep(setupFor(DragKind::Slide, {layer}, {0}), {-80, 0});
    const LayerState& slid = result.layers[0];
    expectRect(layerBox(slid, k720), layerBox(layer, k720), "the crop window");
    EXPECT_NEAR(slid.position.cropX1, 0.375, 1e-9);  // 80 of the picture's 640 pixels
    // The picture follows the pointer under the crop window.
    EXPECT_NEAR(layerPoint(slid.position, k720, 0, 0).x(), layerPoint(p, k720, 0, 0).x() - 80, 1e-9);
    // Never past the picture's edge.
    EXPECT_NEAR(dragStep(setupFor(DragKind::Slide, {layer}, {0}), {-5000, 0}).layers[0].position.cropX2, 1, 1e-9);
}

TEST(LayerDrags, NothingInfiniteOrNotANumberReachesTheLayers)
{
    // The largest finite double: doubling it, or adding it to itself, already gives infinity.
    constexpr double kHuge = std::numeric_limits<double>::max();
    Position flat = zoomed(0);
    Position huge = zoomed(kHuge);
    // zoom and zoomX are multiplied for the width, so two values that are finite by themselves
    // overflow together.
    huge.zoomX = kHuge;
    struct Case {
        const char* what;
        DragKind kind;
        LayerState layer;
        QPointF delta;
    };
    // At zoom 0 the picture has no width or height to divide the pointer's distance by, which
    // would give infinity or not-a-number. The other cases overflow through sheer size.
    const Case cases[] = {
        {"a crop at zoom 0", DragKind::Crop, layerOf("a", flat), {10, 10}},
        {"a slide at zoom 0", DragKind::Slide, layerOf("a", flat, true), {10, 10}},
        {"a resize at zoom 0", DragKind::Resize, layerOf("a", flat), {100, 100}},
        {"a move to the end of the numbers", DragKind::Move, layerOf("a"), {kHuge, kHuge}},
        {"a crop of an endless zoom", DragKind::Crop, layerOf("a", huge), {10, 10}},
    };
    for (const Case& c : cases) {
        const DragResult result = dragStep(setupFor(c.kind, {c.layer}, {0}), c.delta);
        EXPECT_TRUE(isFinite(result.layers[0].position)) << c.what;
    }
    // Compares the whole layer, so the skipped crop must not even switch cropping on.
    EXPECT_EQ(dragStep(setupFor(DragKind::Crop, {layerOf("a", flat)}, {0}), {10, 10}).layers[0],
              layerOf("a", flat))
        << "zoom 0 skips the crop";
}

TEST(LayerDrags, ResizeKeepsTheShapeUnlessShiftIsHeld)
{
    DragSetup setup = setupFor(DragKind::Resize, {layerOf("a", zoomed(0.5))}, {0});
    setup.corner = Corner::BottomRight;
    // Off, so that the expected boxes follow from the drag distance alone.
    setup.snap = false;
    // Pulling right by 320 widens the box from 640 to 960; the height follows from 360 to 540
    // although the pointer did not move down, and the top left corner stays at 320, 180.
    const LayerState kept = dragStep(setup, {320, 0}).layers[0];
    expectRect(layerBox(kept, k720), {320, 180, 960, 540}, "its shape kept");
    setup.shift = true;
    const LayerState free = dragStep(setup, {320, 0}).layers[0];
    expectRect(layerBox(free, k720), {320, 180, 960, 360}, "free");
    // 640 - 638 leaves a width of 2 px. The step then returns the starting layer instead of a
    // sliver that could hardly be grabbed again.
    EXPECT_EQ(dragStep(setup, {-638, 0}).layers[0], setup.start[0]) << "4 px or less changes nothing";
}

// --- Locks and the dialog's choice ---

TEST(LayerLocks, WrongShapesReadAsNoneAndAreReplacedOnWrite)
{
    // A wrong container gives no locks at all, while inside a list bad entries are dropped one by
    // one: from 2, "x", null, 1.5, -1 and 0 just the whole numbers from 0 up remain.
    const std::pair<const char*, std::set<int>> reads[] = {
        {R"(null)", {}},
        {R"([1, 2])", {}},
        {R"({"k": "1"})", {}},
        {R"({"k": [2, "x", null, 1.5, -1, 0]})", {0, 2}},
        {R"({"other": [1]})", {}},
    };
    for (const auto& [text, expected] : reads)
        EXPECT_EQ(readLayerLocks(parseJson(text), "k"), expected) << text;
    // A value that is not an object is replaced by one, and the indices are written in ascending
    // order.
    EXPECT_EQ(withLayerLocks(parseJson("[3]"), "k", {2, 0}), parseJson(R"({"k": [0, 2]})"));
    // Other keys survive the write, and an empty set is stored as an empty list instead of
    // removing the key.
    EXPECT_EQ(withLayerLocks(parseJson(R"({"o": [1], "k": "bad"})"), "k", {}), parseJson(R"({"o": [1], "k": []})"));
}

TEST(LayerDesignerChoice, PreviewWithALayerFirst)
{
    // Builds a show in which the flag tells whether the input's layer names an input. Both kinds
    // have one layer, so the choice must look at the layer's input and not at the length of the
    // list.
    const auto show = [](std::optional<std::string> preview, std::vector<std::pair<std::string, bool>> inputs) {
        ProductionState state;
        state.preview = std::move(preview);
        for (const auto& [key, layered] : inputs) {
            InputState input;
            input.key = key;
            if (layered)
                input.layers.push_back(layerOf("x"));
            else
                input.layers.push_back(LayerState{});  // a layer that names no input
            state.inputs.push_back(input);
        }
        return state;
    };
    using Inputs = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(layerDesignerInput(show("b", Inputs{{"a", true}, {"b", true}})), "b");
    // The Preview input has no usable layer, so the first input that has one is taken.
    EXPECT_EQ(layerDesignerInput(show("b", Inputs{{"a", true}, {"b", false}})), "a");
    // With no usable layer anywhere the choice returns to Preview itself, provided that input
    // exists; the next two cases lack it and give nothing.
    EXPECT_EQ(layerDesignerInput(show("b", Inputs{{"a", false}, {"b", false}})), "b");
    EXPECT_EQ(layerDesignerInput(show("gone", Inputs{{"a", false}})), std::nullopt);
    EXPECT_EQ(layerDesignerInput(show(std::nullopt, Inputs{{"a", false}})), std::nullopt);
}

// --- The canvas and the window on the program's store ---

class DesignerWindowTest : public ::testing::Test {
protected:
    // Sets up a host with two layers that do not overlap: red fills the top left quarter of the
    // output, centred at 320, 180, and blue the bottom right quarter, centred at 960, 540. The
    // tests press at these centres to hit one layer or the other.
    DesignerWindowTest()
    {
        // The store belongs to the one engine instance shared by all these tests, so inputs and
        // extension data, which hold the saved locks, are emptied first.
        store().patch([](ProductionState& show) { show.inputs.clear(); show.ext = JsonValue(); }, false);
        store().settings.display.outputSize = "1280x720";
        // The host is added first because tests reach it as show.inputs[0].
        host = addColour("#000000");
        red = addColour("#FF0000");
        blue = addColour("#0000FF");
        store().patch(
            [&](ProductionState& show) {
                for (InputState& input : show.inputs)
                    if (input.key == host)
                        input.layers = {layerOf(red, zoomed(0.5, -0.5, 0.5)), layerOf(blue, zoomed(0.5, 0.5, -0.5))};
            },
            true);
        // Opened after the layers are in place, since the window picks its initial selection from
        // them.
        openDesigner(engine(), host);
        window = openDesigners()[host];
        settle();
    }
    // Closes whatever a test left open and lets the deletion finish, so that the next test does
    // not find a window of this one. Entries may be null for windows already gone.
    ~DesignerWindowTest() override
    {
        for (auto& [key, open] : openDesigners())
            if (open)
                open->close();
        settle();
    }
    static Engine& engine() { return Engine::instance(); }
    static Store& store() { return engine().store(); }
    static void settle() { test::settleAndDelete(); }
    // The colour text also serves as the input's name, which is why the window title shows it.
    std::string addColour(const char* colour)
    {
        InputSource source;
        source.colour = colour;
        return engine().inputList().addInput("Colour", source, colour).key;
    }
    // Needs the host to be in the show. Tests that compare before and after a drag copy the list,
    // because a later call reads the store again.
    const std::vector<LayerState>& layers() { return store().inputByKey(host)->layers; }
    designer::Canvas& canvas() { return window->canvas(); }
    // A canvas point of an output point.
    QPoint at(double x, double y)
    {
        return outputToCanvas(canvas().frameRect(), k720, {x, y}).toPoint();
    }
    // Follows Qt's rule for mouse events: a move names no button but reports the left one as held,
    // and a release names the left button but no longer reports it as held. sendEvent delivers at
    // once, so results can be checked right after the call.
    void mouse(QEvent::Type type, QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, canvas().mapToGlobal(point), button, buttons, modifiers);
        QApplication::sendEvent(&canvas(), &event);
    }
    // Moves in two steps, so the canvas has to handle more than one move per drag. Equal points
    // make a click with two moves that go nowhere.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        mouse(QEvent::MouseButtonPress, from, modifiers);
        mouse(QEvent::MouseMove, (from + to) / 2, modifiers);
        mouse(QEvent::MouseMove, to, modifiers);
        mouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    // Finds by type and exact text, so a check box and a button with the same label stay apart.
    // The result is null if no widget matches.
    template <class T>
    T* child(const QString& text)
    {
        for (T* widget : window->findChildren<T*>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }
    // Numbered in the order in which the window's child list gives them: 0 is the left edge and 2
    // the width, as the test of the typed boxes shows.
    QSpinBox* spin(int n) { return window->findChildren<QSpinBox*>().at(n); }

    std::string host, red, blue;
    QPointer<DesignerWindow> window;
};

TEST_F(DesignerWindowTest, OneWindowPerInputSelectingTheFirstVisibleLayer)
{
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Layer Designer - #000000"));
    openDesigner(engine(), host);
    EXPECT_EQ(openDesigners()[host], window) << "raised, not opened again";
    EXPECT_EQ(canvas().selection, std::set<int>{0});
    openDesigner(engine(), "nope");
    EXPECT_FALSE(openDesigners().contains("nope"));
}

TEST_F(DesignerWindowTest, APressAndReleaseWithoutMoveCommitsOnce)
{
    int commits = 0;
    // Replaces the canvas's own callback, so in this test a commit is counted and goes nowhere
    // else.
    canvas().onCommit = [&] { ++commits; };
    const std::vector<LayerState> before = layers();
    mouse(QEvent::MouseButtonPress, at(320, 180));
    EXPECT_EQ(canvas().dragKind(), DragKind::Move);
    mouse(QEvent::MouseButtonRelease, at(320, 180));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(layers(), before);
}

TEST_F(DesignerWindowTest, CtrlClickOnTheOnlySelectionEmptiesItAndMovesNothing)
{
    const std::vector<LayerState> before = layers();
    // The red layer is the whole selection, so Ctrl takes it out. The drag that follows with Ctrl
    // held must not move it either.
    drag(at(320, 180), at(500, 300), Qt::ControlModifier);
    EXPECT_TRUE(canvas().selection.empty());
    EXPECT_EQ(layers(), before);
    // From an empty selection the same gesture adds the blue layer, so Ctrl toggles in both
    // directions.
    drag(at(960, 540), at(960, 540), Qt::ControlModifier);
    EXPECT_EQ(canvas().selection, (std::set<int>{1}));
}

TEST_F(DesignerWindowTest, BorderModeSelectsButNeverMovesWhileCornersStillResize)
{
    canvas().mode = DesignerMode::Border;
    const std::vector<LayerState> before = layers();
    // Starts in the middle of the blue layer: the press changes the selection from red to blue,
    // but the movement is ignored in this mode.
    drag(at(960, 540), at(700, 400));
    EXPECT_EQ(canvas().selection, (std::set<int>{1}));
    EXPECT_EQ(layers(), before);
    canvas().snap = false;
    // Pulls the corner in by half the width and half the height, which makes 640 by 360 into 320
    // by 180 with the top left corner fixed.
    drag(at(1280, 720), at(1280 - 320, 720 - 180));  // the bottom right corner
    // Canvas points are whole pixels: about 1.3 output pixels each.
    expectRect(layerBox(layers()[1], k720), {640, 360, 320, 180}, "resized by its corner", 3);
}

TEST_F(DesignerWindowTest, AMoveMovesTheLayerAndUndoRedoFollow)
{
    canvas().snap = false;
    drag(at(320, 180), at(320 + 320, 180));
    EXPECT_NEAR(layerBox(layers()[0], k720).left(), 320, 2);
    EXPECT_TRUE(window->history().canUndo());
    window->panel().undo();
    // The tolerance is tiny because undo puts the saved state back. The moved position is
    // approximate just because the mouse points were rounded.
    EXPECT_NEAR(layerBox(layers()[0], k720).left(), 0, 1e-9);
    window->panel().redo();
    EXPECT_NEAR(layerBox(layers()[0], k720).left(), 320, 2);
}

TEST_F(DesignerWindowTest, ALayerListThatShrinksDuringADragIsNotWrittenBack)
{
    mouse(QEvent::MouseButtonPress, at(960, 540));  // the blue layer
    mouse(QEvent::MouseMove, at(900, 500));
    // Takes away the blue layer while it is being dragged. The drag began with two layers, and
    // writing its list back would bring the removed one to life again.
    store().patch([&](ProductionState& show) { show.inputs[0].layers.pop_back(); }, true);
    mouse(QEvent::MouseMove, at(800, 400));
    mouse(QEvent::MouseButtonRelease, at(800, 400));
    ASSERT_EQ(layers().size(), 1u);
    expectRect(layerBox(layers()[0], k720), {0, 0, 640, 360}, "the red layer untouched");
    settle();
    EXPECT_TRUE(window) << "the window stays with its input";
}

TEST_F(DesignerWindowTest, TheInputRemovedMidDragClosesTheWindow)
{
    mouse(QEvent::MouseButtonPress, at(320, 180));
    // The following move and release still go to the canvas, so removal may not delete the window
    // on the spot; it is gone once settle has run.
    engine().inputList().removeInput(host);
    mouse(QEvent::MouseMove, at(400, 200));
    mouse(QEvent::MouseButtonRelease, at(400, 200));
    settle();
    EXPECT_FALSE(window);
}

TEST_F(DesignerWindowTest, AHundredAndOneEditsLeaveAHundredUndoSteps)
{
    canvas().selection = {0};
    for (int i = 0; i < 101; ++i) {
        // Each key press moves the layer one output pixel and makes one undo step, so 101 presses
        // put the left edge at 101.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &right);
    }
    EXPECT_EQ(window->history().undoCount(), DesignerHistory::kMaxUndo);
    while (window->history().canUndo())
        window->panel().undo();
    // 101 steps minus the 100 that can be undone leave the edge at 1; the oldest state, at 0, was
    // dropped when the limit was passed.
    EXPECT_NEAR(layerBox(layers()[0], k720).left(), 1, 1e-9) << "the very first state is gone";
    // A new edit after an undo empties the redo stack.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &left);
    EXPECT_FALSE(window->history().canRedo());
}

TEST_F(DesignerWindowTest, ToolRowEditsReachEverySelectedLayerAsOneStep)
{
    canvas().selection = {0, 1};
    store().patch([&](ProductionState& show) {
        // The two angles check the wrap: 270 + 90 is a full turn and must be stored as 0, while
        // -180 + 90 stays negative at -90.
        show.inputs[0].layers[0].position.rotate = 270;
        show.inputs[0].layers[1].position.rotate = -180;
    }, true);
    // Read after the direct change to the store, so the comparison covers the button's edit alone:
    // two layers changed, one step added.
    const int steps = window->history().undoCount();
    child<Btn>(QStringLiteral("Rotate 90"))->click();
    EXPECT_EQ(layers()[0].position.rotate, 0);
    EXPECT_EQ(layers()[1].position.rotate, -90);
    EXPECT_EQ(window->history().undoCount(), steps + 1);

    window->findChild<QComboBox*>()->setCurrentText(QStringLiteral("Border"));
    // Switching a border on at thickness 0 would show nothing, so both selected layers get a
    // thickness of 2.
    child<QCheckBox>(QStringLiteral("Border"))->setChecked(true);  // Thickness shows 0
    EXPECT_EQ(layers()[0].border.thickness, 2);
    EXPECT_EQ(layers()[1].border.thickness, 2);
}

TEST_F(DesignerWindowTest, TypedBoxesNeedOneLevelLayer)
{
    canvas().selection = {0};
    // The selection was set on the canvas directly, so the panel is told to read it before its
    // boxes are checked.
    window->panel().refresh();
    QSpinBox* x = spin(0);
    EXPECT_TRUE(x->isEnabled());
    EXPECT_EQ(x->value(), 0);
    EXPECT_EQ(spin(2)->value(), 640);
    // Typing a left edge moves the layer, so the box works as input as well as display.
    x->setValue(100);
    EXPECT_NEAR(layerBox(layers()[0], k720).left(), 100, 1e-9);

    store().patch([&](ProductionState& show) { show.inputs[0].layers[0].position.rotate = 45; }, true);
    window->panel().refresh();
    EXPECT_FALSE(x->isEnabled());
    // Compares the first 21 characters, the length of the expected text, and leaves the rest of
    // the tip free to change.
    EXPECT_EQ(x->toolTip().left(21), QStringLiteral("The layer is rotated:"));
    const int shown = x->value();  // the rotated layer's box
    canvas().selection = {0, 1};
    window->panel().refresh();
    EXPECT_FALSE(x->isEnabled());
    EXPECT_EQ(x->value(), shown) << "several layers keep the last single selection's values";
}

TEST_F(DesignerWindowTest, LockLocksAllUnlessAllAreLockedAndIsSavedInTheShow)
{
    canvas().selection = {0, 1};
    // Starts from a mixed selection, one locked and one not. The first click must lock both
    // instead of flipping each, and the second click, with all locked, frees both.
    canvas().locked = {1};
    Btn* lock = child<Btn>(QStringLiteral("Lock"));
    lock->click();
    EXPECT_EQ(canvas().locked, (std::set<int>{0, 1}));
    EXPECT_EQ(presetExt(store(), "layerLocks")[host], parseJson("[0, 1]"));
    lock->click();
    EXPECT_TRUE(canvas().locked.empty());
    // Unlocking everything leaves an empty list under the input's key.
    EXPECT_EQ(presetExt(store(), "layerLocks")[host], parseJson("[]"));

    canvas().selection = {1};
    lock->click();
    const std::vector<LayerState> before = layers();
    drag(at(960, 540), at(700, 300));
    EXPECT_EQ(layers(), before) << "a locked layer stays";
    window->close();
    // The old window has to be gone before the next call, which would otherwise just raise it
    // without reading the locks from the show. The check then looks in the map, because the
    // fixture's pointer belongs to the closed window.
    settle();
    openDesigner(engine(), host);
    EXPECT_EQ(openDesigners()[host]->canvas().locked, std::set<int>{1}) << "read again on opening";
}

TEST_F(DesignerWindowTest, TheDialogTheCardItemAndTheHookOpenIt)
{
    // The fixture's window is closed first, and each later one before the next way of opening is
    // tried, so a visible window can only come from the call just made.
    window->close();
    settle();
    test::OwnRegistries own;
    InputMenuRegistry menus;
    own.context.inputMenus = &menus;
    own.context.engine = &engine();
    ASSERT_TRUE(registerLayerDesigner(own.context));
    // Looks the window up afresh each time, since every opening after a close makes a new one.
    const auto isOpen = [&] { return openDesigners()[host] && openDesigners()[host]->isVisible(); };

    store().patch([&](ProductionState& show) { show.preview = host; }, false);
    own.dialogs.find("layerDesigner")->open();
    EXPECT_TRUE(isOpen()) << "the dialog opens the Preview input's designer";
    openDesigners()[host]->close();
    settle();

    ASSERT_EQ(menus.items().size(), 1u);
    EXPECT_EQ(menus.items()[0].title, QStringLiteral("Layer Designer…"));
    menus.items()[0].action(host);
    EXPECT_TRUE(isOpen()) << "the card menu's item";
    openDesigners()[host]->close();
    settle();

    // The overload without an engine, unlike the calls in the other tests.
    openDesigner(host);  // the hook the Layers tab calls
    EXPECT_TRUE(isOpen()) << "the openDesigner hook";
}

TEST_F(DesignerWindowTest, ALayerOfARemovedInputIsDrawnAndMovedWithoutHarm)
{
    // A show read from a file may name inputs it does not hold.
    store().patch([&](ProductionState& show) { show.inputs[0].layers[0].input = "removed"; }, true);
    settle();
    ASSERT_TRUE(window);
    // Paints at once instead of queueing, so drawing the layer without its input happens before
    // the drag starts.
    canvas().repaint();
    canvas().snap = false;
    drag(at(320, 180), at(480, 180));
    EXPECT_NEAR(layerBox(layers()[0], k720).left(), 160, 2);
}

// --- The compositor's picture against the canvas outline ---

// Distance from a point to the polygon's nearest edge.
double edgeDistance(const QPolygonF& polygon, const QPointF& p)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        // The remainder joins the last corner to the first, so the closing edge counts too.
        const QPointF b = polygon[(i + 1) % polygon.size()];
        const QPointF ab = b - a;
        const double t = std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        best = std::min(best, QLineF(p, a + t * ab).length());
    }
    return best;
}

TEST(LayerDesignerPicture, TheCompositorDrawsTheLayerInsideTheCanvasOutline)
{
    Store store;
    store.settings.display.outputSize = "640x360";
    store.settings.display.frameRate = "NTSC 60p";
    // Has its own store and engine instead of the shared instance, with a simulated clock so that
    // frames advance when the test calls tick.
    Engine engine(store, std::make_unique<test::SimulatedFrameClock>());
    std::string error;
    ASSERT_TRUE(engine.start(error)) << error;
    InputSource black, white;
    black.colour = "#000000";
    white.colour = "#FFFFFF";
    const std::string host = engine.inputList().addInput("Colour", black, "Host").key;
    const std::string layerInput = engine.inputList().addInput("Colour", white, "Layer").key;
    // Combines zoom, stretch, pan, crop and rotation so that a wrong order of these steps shows.
    // Before the turn the shown part is 640 * 0.45 * 1.3 * 0.7 = 262.08 px wide and 360 * 0.45 *
    // 0.75 = 121.5 px high.
    Position p = zoomed(0.45, 0.2, -0.1);
    p.zoomX = 1.3;
    p.rotate = 30;
    p.cropX1 = 0.1;
    p.cropX2 = 0.8;
    p.cropY1 = 0.2;
    p.cropY2 = 0.95;
    const LayerState layer = layerOf(layerInput, p, true);
    engine.patchInput(host, [&](InputState& in) { in.layers = {layer}; });
    engine.execute(makeFunctionCall("Cut", host));
    double now = 1000;
    QImage picture;
    const QPolygonF outline = layerPolygon(layer, designerOutputSize(store.settings.display.outputSize));
    // The outline is a turned rectangle, so the middle of its bounding box is also its own middle
    // and lies inside the layer.
    const QPointF inside = outline.boundingRect().center();
    // Frames may come before the layer is drawn, so this ticks until its middle turns white, at
    // least 6 and at most 120 times, or two seconds of show time. If it never does, the last
    // picture fails the count below.
    for (int i = 0; i < 120; ++i) {
        now += 1000.0 / 60;
        engine.tick(now);
        QApplication::processEvents();
        picture = engine.devices().compositor()->readImage(ViewKind{ViewKind::Output}).convertToFormat(QImage::Format_RGB32);
        if (i > 4 && qRed(picture.pixel(inside.toPoint())) > 200)
            break;
    }
    ASSERT_EQ(picture.size(), QSize(640, 360));
    int wrong = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            // Pixels are judged at their centres, half a pixel in from the whole coordinates used
            // by the outline.
            const QPointF centre(x + 0.5, y + 0.5);
            // Pixels along the edge may be a blend of both colours, so a band of 1 px on either
            // side is left out.
            if (edgeDistance(outline, centre) <= 1)
                continue;
            const bool in = outline.containsPoint(centre, Qt::OddEvenFill);
            const int level = qGreen(picture.pixel(x, y));
            // White inside and black outside, with room for small level errors: below 200 is wrong
            // inside, above 55 is wrong outside.
            wrong += in ? level < 200 : level > 55;
        }
    EXPECT_EQ(wrong, 0) << "pixels more than 1 px from the outline on the wrong side";
    engine.shutdown();
}

}  // namespace
}  // namespace kvn
