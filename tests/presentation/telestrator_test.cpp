// The Telestrator input: what a "TelestratorDraw" value asks for (colour
// keys, actions, points, the pen and the limits callers on the network may
// not pass), the layer it draws, and which running source a call reaches.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/presentation/telestrator_source.h"
#include "sources/frame_feed.h"
#include "sources/video_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn {

namespace {

// Follows a drawing call from its JSON text to the picture delivered. parseTelestratorRequest
// turns the text into a request, a TelestratorSource applies it to its list of strokes, and
// telestratorLayer draws such a list from scratch, which makes it the reference for what a source
// has painted step by step. Calls made by name reach a source through a registry shared by the
// whole process. A source joins it on start and leaves when destroyed, so the tests keep their
// sources in scopes that end.
InputState telestratorInput(const std::string& key)
{
    InputState input;
    input.key = key;
    input.type = kTelestratorType;
    return input;
}

TEST(TelestratorRequest, ReadsColoursPointsAndPens)
{
    struct Case {
        const char* what;
        const char* value;
        QColor colour;
        double width;
        std::vector<QPointF> points;
    };
    // The fallbacks are red and a width of 6, and a numeric width is held between 1 and 200. The
    // point [-1,2] becomes (0, 1). [0.5] and "x" are dropped for lacking two entries, while
    // [0.5,"y",9] is kept as (0.5, 0): text counts as 0 and the third entry is ignored. Action
    // names depend on case, so "Clear" draws.
    const Case cases[] = {
        {"color when colour is absent", R"({"color":"#00ff00","points":[[0.1,0.2],[0.3,0.4]]})", Qt::green, 6,
         {{0.1, 0.2}, {0.3, 0.4}}},
        {"colour before color", R"({"colour":"blue","color":"#00ff00","points":[[0,0]]})", Qt::blue, 6, {{0, 0}}},
        {"alpha first in eight digits", R"({"colour":"#80FF0000","points":[[0,0]]})", QColor(255, 0, 0, 128), 6,
         {{0, 0}}},
        {"no colour is red", R"({"colour":"nope","points":[[0,0]]})", Qt::red, 6, {{0, 0}}},
        {"points clamped into the picture, short and odd ones skipped",
         R"({"points":[[-1,2],[0.5],"x",[0.5,"y",9]],"width":12})", Qt::red, 12, {{0, 1}, {0.5, 0}}},
        {"a huge pen", R"({"points":[[0,0]],"width":1e308})", Qt::red, 200, {{0, 0}}},
        {"a negative pen", R"({"points":[[0,0]],"width":-5})", Qt::red, 1, {{0, 0}}},
        {"a pen as text", R"({"points":[[0,0]],"width":"x"})", Qt::red, 6, {{0, 0}}},
        {"an unknown action draws", R"({"action":"Clear","points":[[1,1]]})", Qt::red, 6, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TelestratorRequest request = parseTelestratorRequest(c.value);
        EXPECT_EQ(request.action, TelestratorAction::Stroke);
        EXPECT_EQ(request.stroke.colour, c.colour);
        EXPECT_EQ(request.stroke.width, c.width);
        EXPECT_EQ(request.stroke.points, c.points);
    }
    EXPECT_EQ(parseTelestratorRequest(R"({"action":"clear"})").action, TelestratorAction::Clear);
    // Clear and undo need no points, so a value of the wrong type there does no harm.
    EXPECT_EQ(parseTelestratorRequest(R"({"action":"undo","points":"x"})").action, TelestratorAction::Undo);
}

TEST(TelestratorRequest, RefusesStrokesWithoutPointsOrWithTooMany)
{
    // Text that is not JSON, JSON that is not an object and lists without a usable point all end
    // in the same message.
    for (const char* value : {"{not json", "[1,2]", R"({"points":[]})", R"({"points":[[1]]})", R"({"points":{}})"}) {
        SCOPED_TRACE(value);
        try {
            parseTelestratorRequest(value);
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& e) {
            EXPECT_STREQ(e.what(), "No points");
        }
    }
    std::string many = R"({"points":[)";
    // The loop runs up to and including the limit, so the stroke has exactly one point too many.
    for (std::size_t i = 0; i <= kMaxTelestratorPoints; ++i)
        many += (i ? ",[0.5,0.5]" : "[0.5,0.5]");
    many += "]}";
    EXPECT_THROW(parseTelestratorRequest(many), ApiError);
}

// Points are shares of the 1920 by 1080 layer: (0.5, 0.2) lands on (960, 216). The line runs
// corner to corner and so passes through the middle, (960, 540). The dot's pen of 20 gives a
// radius of 10, so 8 pixels to the side is solid and 12 is clear.
TEST(TelestratorLayer, DrawsRoundStrokesOnTransparency)
{
    const QImage layer = telestratorLayer({{QColor(0, 255, 0), 12, {{0.1, 0.1}, {0.9, 0.9}}},
                                           {QColor(0, 0, 255), 20, {{0.5, 0.2}}}});
    ASSERT_EQ(layer.size(), QSize(1920, 1080));
    EXPECT_EQ(layer.pixelColor(960, 540), QColor(0, 255, 0));
    EXPECT_EQ(layer.pixelColor(960, 216), QColor(0, 0, 255)) << "a single point is a dot";
    EXPECT_EQ(layer.pixelColor(960 + 8, 216).alpha(), 255) << "as wide as the pen";
    EXPECT_EQ(layer.pixelColor(960 + 12, 216).alpha(), 0);
    EXPECT_EQ(layer.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(layer.pixelColor(960, 300).alpha(), 0);
}

TEST(TelestratorSources, CallsReachTheNamedOrFirstRunningOne)
{
    const std::vector<FunctionRegistration> functions = telestratorFunctions();
    // Looks the function up by name and runs it as a caller would. An ApiError passes through to
    // the test, and an unknown name is a failure, so a renamed function cannot go unnoticed.
    const auto call = [&](const char* name, const std::string& input, const std::string& value = {}) {
        for (const FunctionRegistration& f : functions)
            if (f.name == name) {
                EXPECT_EQ(f.role, FunctionRole::Hidden);
                f.runCall(makeFunctionCall(name, input, value));
                return;
            }
        ADD_FAILURE() << name;
    };
    const std::string dot = R"({"points":[[0.5,0.5]]})";
    try {
        call("TelestratorDraw", "", dot);
        ADD_FAILURE() << "drew without a telestrator";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "No Telestrator input");
    }
    {
        // Made in the order b, a and started in the same order, so picking the first by key gives
        // a different source than picking the oldest.
        TelestratorSource b(telestratorInput("b")), a(telestratorInput("a"));
        b.start();
        EXPECT_GT(b.feed->serial.load(), 0) << "start delivers the empty layer";
        call("TelestratorDraw", "a", dot);
        EXPECT_EQ(b.strokes().size(), 1u) << "a source not started is not registered: the first one draws";
        a.start();
        call("TelestratorDraw", "", dot);
        call("TelestratorDraw", "camera", dot);
        call("TelestratorDraw", "b", dot);
        // The calls without an Input and with "camera" both went to a. b has the dot from before a
        // was started and the one sent to it by name.
        EXPECT_EQ(a.strokes().size(), 2u) << "no Input or a camera: the first by key";
        EXPECT_EQ(b.strokes().size(), 2u);
        call("TelestratorUndo", "a");
        call("TelestratorClear", "b");
        call("TelestratorUndo", "b");  // nothing left to undo: fine
        EXPECT_EQ(a.strokes().size(), 1u);
        EXPECT_TRUE(b.strokes().empty());

        TelestratorRequest tiny;
        tiny.stroke = {Qt::white, 1, {{0, 0}}};
        // The strokes go straight to the source until the list is full. The action is left at its
        // default, and the loop ends only because handling this request adds a stroke.
        while (a.strokes().size() < kMaxTelestratorStrokes)
            a.handle(tiny);
        // A stroke beyond the limit is refused and the list stays as it was; no older stroke is
        // dropped to make room.
        EXPECT_THROW(call("TelestratorDraw", "a", dot), ApiError) << "a full layer";
        EXPECT_EQ(a.strokes().size(), kMaxTelestratorStrokes);
    }
    EXPECT_TRUE(telestratorRegistry().empty()) << "destroyed sources leave the registry";
}

// The delivered picture as a QImage.
QImage delivered(TelestratorSource& source)
{
    const FramePtr frame = source.feed->latestFrame();
    if (!frame)
        return {};
    // This QImage only points into the frame's memory, so the copy is needed before the frame is
    // let go. QImage's comparison includes the format, so the one named here has to be the layer's
    // format.
    return QImage(frame->planes[0], frame->width, frame->height, frame->strides[0],
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

// `count` short strokes of changing colours and pens down the diagonal,
// each crossing some twenty before it, so that a repaint out of order shows.
void drawStrokes(TelestratorSource& source, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        TelestratorRequest request;
        // t stays below 0.9, so t + 0.05 keeps the strokes inside the picture, where clamping
        // would not change them.
        const double t = 0.9 * double(i) / double(count);
        request.stroke = {QColor::fromHsv(int(i * 7 % 360), 255, 255), 4 + double(i % 9),
                          {{t, t + 0.05}, {t + 0.05, t}}};
        source.handle(request);
    }
}

// Undoes one stroke at a time and does nothing if no more than the wanted number is left.
void undoTo(TelestratorSource& source, std::size_t left)
{
    TelestratorRequest undo;
    undo.action = TelestratorAction::Undo;
    while (source.strokes().size() > left)
        source.handle(undo);
}

// An undo repaints from the newest checkpoint still below what is left:
// each layer below is undone across one (the second, then the first).
TEST(TelestratorSources, DrawingOnAndUndoingAcrossCheckpointsMatchAFullRedraw)
{
    TelestratorSource source(telestratorInput("t"));
    source.start();
    drawStrokes(source, 2 * kTelestratorCheckpoint + 30);
    EXPECT_EQ(delivered(source), telestratorLayer(source.strokes())) << "strokes painted one by one";
    // The counts go down because undoTo can only remove strokes. The first is a single undo from
    // the full list, the second lands on twice the checkpoint constant, and the third goes one
    // below it.
    for (const std::size_t left : {kTelestratorCheckpoint * 2 + 29, kTelestratorCheckpoint * 2,
                                   kTelestratorCheckpoint * 2 - 1}) {
        undoTo(source, left);
        SCOPED_TRACE(left);
        EXPECT_EQ(delivered(source), telestratorLayer(source.strokes()));
    }
    TelestratorRequest clear;
    clear.action = TelestratorAction::Clear;
    source.handle(clear);
    TelestratorRequest undo;
    undo.action = TelestratorAction::Undo;
    source.handle(undo);
    // An empty list still gives a full-sized transparent picture, so this also checks that the
    // cleared layer was delivered.
    EXPECT_EQ(delivered(source), telestratorLayer({})) << "undo after clear does nothing more";

    // The first source is still alive and registered, so this one gets a key of its own.
    TelestratorSource first(telestratorInput("u"));
    first.start();
    drawStrokes(first, kTelestratorCheckpoint + 1);
    // At one below the constant, fewer strokes remain than one checkpoint's worth, and the picture
    // must still match a full redraw.
    for (const std::size_t left : {kTelestratorCheckpoint, kTelestratorCheckpoint - 1}) {
        undoTo(first, left);
        SCOPED_TRACE(left);
        EXPECT_EQ(delivered(first), telestratorLayer(first.strokes()));
    }
}

}  // namespace

}  // namespace kvn
