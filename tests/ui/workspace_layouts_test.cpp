// Multi-Box layouts: the catalogue at the default and at stretched styles,
// the lookup by name, a box as a layer position, the morph easing, the
// function parameter readers as tables, and the functions on the program's
// store (applying, cycling, swapping, creating; morphs that end or stop).
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/workspace/layout_catalogue.h"
#include "ui/workspace/layout_functions.h"
#include "ui/workspace/layout_morphs.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace kvn::workspace {
namespace {

// Looks a layout up by name and hands back a copy. A missing name is recorded as a failure and
// yields a default Layout, so the test runs on; a caller that then indexes boxes relies on the
// name being in the catalogue.
Layout named(const std::vector<Layout>& catalogue, const std::string& name)
{
    const std::optional<Layout> layout = findLayout(catalogue, name);
    if (!layout)
        ADD_FAILURE() << "no layout " << name;
    return layout.value_or(Layout{});
}

// Compares in fractions of the frame. The tolerance of 5e-6 fits expected values written with six
// decimals, such as 0.053333 for 0.03 * 16 / 9.
void expectBox(const LayoutBox& box, double x, double y, double w, double h, const std::string& what)
{
    EXPECT_NEAR(box.x, x, 5e-6) << what;
    EXPECT_NEAR(box.y, y, 5e-6) << what;
    EXPECT_NEAR(box.w, w, 5e-6) << what;
    EXPECT_NEAR(box.h, h, 5e-6) << what;
}

// The numbers follow from a margin of 0.03 and a gap of 0.012. Side by Side: (1 - 0.06 - 0.012) /
// 2 = 0.464 wide, and the second box starts at 0.03 + 0.464 + 0.012 = 0.506. Vertical margins and
// gaps are 16/9 as large as fractions, so Grid 2x2 starts at 0.053333 and each box is (1 -
// 0.106667 - 0.021333) / 2 = 0.436 high.
TEST(LayoutCatalogue, TheDefaultStyleGivesTheTablesBoxes)
{
    const std::vector<Layout> c = layoutCatalogue(LayoutStyle{});
    ASSERT_EQ(c.size(), 21u);
    expectBox(named(c, "Side by Side").boxes[0], 0.03, 0.268, 0.464, 0.464, "side by side 1");
    expectBox(named(c, "Side by Side").boxes[1], 0.506, 0.268, 0.464, 0.464, "side by side 2");
    expectBox(named(c, "Grid 2x2").boxes[0], 0.03, 0.053333, 0.464, 0.436, "grid first");
    expectBox(named(c, "Grid 2x2").boxes[3], 0.506, 0.510667, 0.464, 0.436, "grid last");
    // The small column is as wide as it is high in fractions: (0.893333 - 3 * 0.021333) / 4 =
    // 0.207333. The big box takes the rest of the width, 0.94 - 0.012 - 0.207333 = 0.720667.
    expectBox(named(c, "1 + 4 Right").boxes[0], 0.03, 0.053333, 0.720667, 0.893333, "1 + 4 big");
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(named(c, "1 + 4 Right").boxes[std::size_t(k)].w, 0.207333, 5e-6);
        EXPECT_NEAR(named(c, "1 + 4 Right").boxes[std::size_t(k)].x, 0.762667, 5e-6);
    }
    // The two boxes are equal in size but staggered: their centres lie at 0.45 and 0.55 of the
    // height.
    expectBox(named(c, "Interview").boxes[0], 0.04, 0.231920, 0.436160, 0.436160, "interview 1");
    expectBox(named(c, "Interview").boxes[1], 0.523840, 0.331920, 0.436160, 0.436160, "interview 2");

    // Capacities by box count.
    std::map<std::size_t, std::vector<std::string>> byCount;
    // Names are collected in catalogue order, so the lists below pin that order too. LayoutNext
    // steps through the three-box layouts in this same order.
    for (const Layout& layout : c)
        byCount[layout.boxes.size()].push_back(layout.name);
    EXPECT_EQ(byCount[3], (std::vector<std::string>{"Split 3", "Double PiP", "1 + 2", "Presentation"}));
    EXPECT_EQ(byCount[10], (std::vector<std::string>{"Grid 5x2"}));
    // Uses count() because operator[] would insert empty entries for 7 and 8. With no layout of
    // either size, seven layers have to move up to a nine-box one.
    EXPECT_EQ(byCount.count(7) + byCount.count(8), 0u);
}

// Every box inside the frame at both ends of the style's range; the grids,
// splits and features never overlap (the picture-in-picture ones do).
TEST(LayoutCatalogue, BoxesStayInsideAndApartAtTheDefaultAndWideStyles)
{
    // The last style puts boxes exactly on the frame's edges and against each other, which is why
    // the checks below allow 1e-9 for rounding.
    for (const LayoutStyle& style : {LayoutStyle{}, LayoutStyle{.gap = 0.04, .margin = 0.1}, LayoutStyle{.gap = 0, .margin = 0}}) {
        for (const Layout& layout : layoutCatalogue(style)) {
            for (const LayoutBox& b : layout.boxes) {
                EXPECT_GE(b.x, -1e-9) << layout.name;
                EXPECT_GE(b.y, -1e-9) << layout.name;
                EXPECT_LE(b.x + b.w, 1 + 1e-9) << layout.name;
                EXPECT_LE(b.y + b.h, 1 + 1e-9) << layout.name;
                EXPECT_GT(b.w, 0) << layout.name;
                EXPECT_GT(b.h, 0) << layout.name;
            }
            if (layout.group == "Picture in Picture")
                continue;
            for (std::size_t i = 0; i < layout.boxes.size(); ++i)
                for (std::size_t j = i + 1; j < layout.boxes.size(); ++j) {
                    const LayoutBox& a = layout.boxes[i];
                    const LayoutBox& b = layout.boxes[j];
                    // Width of the shared strip, negative when the boxes stand apart: for Side by
                    // Side at the default style it is 0.494 - 0.506 = -0.012. Boxes stacked in one
                    // column share width but no height, so an overlap needs both values above
                    // zero.
                    const double across = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                    const double down = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                    EXPECT_FALSE(across > 1e-9 && down > 1e-9) << layout.name << " boxes " << i << ", " << j;
                }
        }
    }
}

TEST(LayoutCatalogue, GapAndMarginAreClampedAndPipIgnoresThem)
{
    const std::vector<Layout> bare = layoutCatalogue(LayoutStyle{.gap = 0, .margin = 0});
    expectBox(named(bare, "Split 2").boxes[1], 0.5, 0, 0.5, 1, "half frames");
    expectBox(named(bare, "Grid 2x2").boxes[3], 0.5, 0.5, 0.5, 0.5, "quarter frames");
    // Out-of-range values are pulled back, not refused. The gap of 0.5 becomes 0.1 and the margin
    // of -1 becomes 0, which leaves (1 - 0.1) / 2 = 0.45 for each half.
    const std::vector<Layout> wild = layoutCatalogue(LayoutStyle{.gap = 0.5, .margin = -1});
    expectBox(named(wild, "Split 2").boxes[0], 0, 0, 0.45, 1, "clamped 1");
    expectBox(named(wild, "Split 2").boxes[1], 0.55, 0, 0.45, 1, "clamped 2");
    // A margin of 0.2 is still accepted and leaves an area 0.6 wide but only 1 - 0.4 * 16 / 9 =
    // 0.288889 high. Side by Side would want 0.294 in both directions, so its height is cut to the
    // area while its width stays.
    const std::vector<Layout> tight = layoutCatalogue(LayoutStyle{.gap = 0.012, .margin = 0.2});
    EXPECT_NEAR(named(tight, "Side by Side").boxes[0].w, 0.294, 5e-6);
    EXPECT_NEAR(named(tight, "Side by Side").boxes[0].h, 0.288889, 5e-6);
    // The bottom row comes first: (0.6 - 2 * 0.012) / 3 = 0.192 in both directions. The big box
    // gets the height left over, 0.288889 - 0.021333 - 0.192 = 0.075556, and the same fraction as
    // its width.
    EXPECT_NEAR(named(tight, "1 + 3 Bottom").boxes[0].w, 0.075556, 5e-6);
    EXPECT_NEAR(named(tight, "1 + 3 Bottom").boxes[1].w, 0.192, 5e-6);
    const std::vector<Layout> plain = layoutCatalogue(LayoutStyle{});
    // These layouts must come out the same whether the style is the default or the clamped one, so
    // one catalogue serves as the expected value for the other.
    for (const char* name : {"Full", "PiP Bottom Right", "Double PiP"})
        for (std::size_t i = 0; i < named(plain, name).boxes.size(); ++i)
            expectBox(named(wild, name).boxes[i], named(plain, name).boxes[i].x, named(plain, name).boxes[i].y,
                      named(plain, name).boxes[i].w, named(plain, name).boxes[i].h, name);
    EXPECT_NEAR(named(plain, "PiP Bottom Right").boxes[1].y, 0.657778, 5e-6);
}

// A tab is not skipped as a space is, and an empty text finds nothing. Digits and signs still have
// to match, so "1+3Bottom" works while "Grid 9x9" does not.
TEST(LayoutCatalogue, FindsByNameIgnoringCaseAndSpacesOnly)
{
    const std::vector<Layout> c = layoutCatalogue(LayoutStyle{});
    struct Case {
        const char* wanted;
        const char* found;  // null: none
    } cases[] = {{"SIDE BY SIDE", "Side by Side"}, {"sidebyside", "Side by Side"}, {"1+3Bottom", "1 + 3 Bottom"},
                 {"grid 2x2", "Grid 2x2"},         {"Grid 9x9", nullptr},          {"Side\tby Side", nullptr},
                 {"", nullptr}};
    for (const Case& k : cases) {
        const std::optional<Layout> layout = findLayout(c, k.wanted);
        EXPECT_EQ(layout ? layout->name : std::string("-"), k.found ? k.found : "-") << k.wanted;
    }
}

TEST(LayoutPlacement, FillCropsFitScalesAndTheEaseIsCubic)
{
    const Layout split = named(layoutCatalogue(LayoutStyle{}), "Split 2");
    // Filling takes the larger side as zoom, here the height 0.893333, and crops what sticks out
    // sideways. The visible share is 0.464 / 0.893333 = 0.5194, centred, hence 0.2403 to 0.7597.
    // Pan runs from -1 to 1 around the middle: the box's centre is 0.262, so 2 * 0.262 - 1 =
    // -0.476.
    const Position fill = boxPosition(split.boxes[0], true);
    EXPECT_NEAR(fill.zoom, 0.893333, 5e-6);
    EXPECT_NEAR(fill.panX, -0.476, 5e-9);
    EXPECT_NEAR(fill.panY, 0, 5e-9);
    EXPECT_NEAR(fill.cropX1, 0.2403, 5e-5);
    EXPECT_NEAR(fill.cropX2, 0.7597, 5e-5);
    EXPECT_DOUBLE_EQ(fill.cropY1, 0);
    // Fitting takes the smaller side as zoom and leaves the crop alone, so the whole picture shows
    // with empty space above and below it.
    const Position fit = boxPosition(split.boxes[0], false);
    EXPECT_NEAR(fit.zoom, 0.464, 5e-9);
    EXPECT_EQ(fit.cropX1, 0);
    // A default box has to give exactly the default Position, hence equality with no tolerance.
    EXPECT_EQ(boxPosition(LayoutBox{}, true), Position{});
    // The first half is 4t³, so 0.25 gives 0.0625. The second half mirrors it: 0.75 gives 1 - 4 *
    // 0.25³ = 0.9375.
    struct Ease {
        double t, k;
    } eases[] = {{0, 0}, {0.25, 0.0625}, {0.5, 0.5}, {0.75, 0.9375}, {1, 1}};
    for (const Ease& e : eases)
        EXPECT_NEAR(morphEase(e.t), e.k, 1e-12) << e.t;
}

FunctionCall callOf(std::map<std::string, std::string, std::less<>> params) { return FunctionCall{std::move(params)}; }

TEST(LayoutParameters, FiniteNumbersAndSaturatingLayerNumbers)
{
    // Empty text means the fallback, and spaces around a number are ignored. Trailing letters and
    // anything not finite are refused, including 1e400, which overflows a double. A negative
    // duration passes through unchanged.
    struct Duration {
        const char* text;
        std::optional<double> ms;  // none: refused
    } durations[] = {{"", 600},           {"800", 800},         {" 750 ", 750},      {"-5", -5},
                     {"750ms", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
                     {"1e400", std::nullopt}, {"abc", std::nullopt}};
    for (const Duration& d : durations) {
        const FunctionCall call = callOf({{"Duration", d.text}});
        if (d.ms)
            EXPECT_DOUBLE_EQ(durationParam(call, 600), *d.ms) << d.text;
        else
            EXPECT_THROW(durationParam(call, 600), ApiError) << d.text;
    }
    // A call with no Duration at all takes the fallback as well, the same as an empty one.
    EXPECT_DOUBLE_EQ(durationParam(FunctionCall{}, 0), 0);

    // Users count layers from 1 and the code from 0. A part that is no number reads as 0 and
    // becomes -1, which the callers reject later as an invalid layer. Huge numbers stop at INT_MAX
    // before 1 is taken off, and parts after the second are ignored.
    struct Pair {
        const char* text;
        int a, b;
    } pairs[] = {{"1, 2", 0, 1}, {"2,1", 1, 0}, {"x,2", -1, 1}, {"0,11", -1, 10}, {"1,2,300", 0, 1},
                 {"99999999999,1", INT_MAX - 1, 0}, {"-99999999999,1", -1, 0}};
    for (const Pair& p : pairs)
        EXPECT_EQ(parseLayerPair(p.text), std::make_pair(p.a, p.b)) << p.text;
    // Fewer than two parts is a malformed value and throws, unlike a pair whose numbers are merely
    // out of range.
    EXPECT_THROW(parseLayerPair("1"), ApiError);
    EXPECT_THROW(parseLayerPair(""), ApiError);

    // An empty part in the middle is kept so that later parts hold their index; the one after the
    // last comma is dropped.
    EXPECT_EQ(splitList("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitList("").empty());
    // Without a third part the time is 500 ms. A zero or a word becomes 1 ms, but a non-finite
    // number throws.
    EXPECT_DOUBLE_EQ(millisecondsPart(splitList("1,2"), 2), 500);
    EXPECT_DOUBLE_EQ(millisecondsPart(splitList("1,2,0"), 2), 1);
    EXPECT_DOUBLE_EQ(millisecondsPart(splitList("1,2,x"), 2), 1);
    EXPECT_THROW(millisecondsPart(splitList("1,2,inf"), 2), ApiError);
}

// These tests share the one Engine instance, so the constructor empties the inputs and the extra
// data before each test. It does not touch morphs(), so a test that starts a morph has to finish
// it or make it stop.
class LayoutFunctions : public ::testing::Test {
protected:
    LayoutFunctions()
    {
        store().patch([](ProductionState& show) {
            show.inputs.clear();
            show.ext = JsonValue();
        }, false);
    }
    static Engine& engine() { return Engine::instance(); }
    static Store& store() { return engine().store(); }
    std::string add(const std::string& title)
    {
        return engine().inputList().addInput("Colour", InputSource{}, title).key;
    }
    // The key must exist, as the pointer is dereferenced unchecked. The input is looked up again
    // on each call, so tests need not hold a reference while inputs are added or removed.
    InputState& in(const std::string& key) { return *store().inputByKey(key); }
    // Turns the outcome into text: empty for success, else the message of the ApiError. An error
    // skips the check that the name was handled, and an exception of another type reaches the test
    // framework.
    std::string run(const std::string& name, std::map<std::string, std::string, std::less<>> params)
    {
        try {
            EXPECT_TRUE(handleLayoutFunction(engine(), name, callOf(std::move(params))));
            return {};
        } catch (const ApiError& error) {
            return error.what();
        }
    }
    // A host whose first layers show `count` other inputs.
    std::string hostWith(int count)
    {
        const std::string host = add("Host");
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(add("In " + std::to_string(i + 1)));
        store().patch([&](ProductionState&) {
            // There are at least ten layers even when fewer are filled, so layer 11 is out of
            // range for most hosts here. With more than ten inputs the list grows to hold them
            // all.
            in(host).layers.resize(std::max<std::size_t>(10, keys.size()));
            for (std::size_t i = 0; i < keys.size(); ++i)
                in(host).layers[i].input = keys[i];
        }, true);
        return host;
    }
    // Steps the morphs until none runs (at most two seconds).
    void finishMorphs()
    {
        // Morphs advance with real time, so each round sleeps 5 ms before it steps; 400 rounds
        // make the two seconds.
        for (int i = 0; i < 400 && !morphs().empty(); ++i) {
            QThread::msleep(5);
            stepMorphs(engine());
        }
        // A fatal check ends only this helper. The calling test goes on and runs its own checks.
        ASSERT_TRUE(morphs().empty());
    }
};

TEST_F(LayoutFunctions, ApplyArrangesTheLayerInputsAndRecordsTheLayout)
{
    const std::string host = hostWith(2);
    EXPECT_EQ(run("LayoutApply", {{"Input", host}, {"Value", "split 2"}}), "");
    const InputState& h = in(host);
    ASSERT_EQ(h.layers.size(), 10u);
    EXPECT_NEAR(h.layers[0].position.zoom, 0.893333, 5e-6);
    // The second half is centred at 0.506 + 0.232 = 0.738, and 2 * 0.738 - 1 = 0.476.
    EXPECT_NEAR(h.layers[1].position.panX, 0.476, 5e-9);
    EXPECT_TRUE(h.layers[0].cropping);
    // The recorded name is the catalogue's spelling, not the "split 2" that was passed in.
    EXPECT_EQ(currentLayoutName(engine(), host), "Split 2");

    // Input is matched as a key here: "3" is refused although three inputs exist. The unknown
    // layout's text is quoted back as given.
    struct Bad {
        std::map<std::string, std::string, std::less<>> params;
        const char* error;
    } bad[] = {{{{"Input", "3"}, {"Value", "Full"}}, "Input not found"},
               {{{"Input", host}, {"Value", "Grid 9x9"}}, "Unknown layout: Grid 9x9"},
               {{{"Input", host}, {"Value", ""}}, "Unknown layout: "},
               {{{"Input", host}, {"Value", "Full"}, {"Duration", "nan"}}, "Invalid duration: nan"}};
    for (Bad& b : bad)
        EXPECT_EQ(run("LayoutApply", b.params), b.error);
    EXPECT_EQ(currentLayoutName(engine(), host), "Split 2");  // nan recorded nothing
    const std::string lonely = add("Lonely");
    EXPECT_EQ(run("LayoutApply", {{"Input", lonely}, {"Value", "Full"}}), "The input has no layers to arrange");
}

TEST_F(LayoutFunctions, NextAndPreviousCycleTheLayoutsWithRoom)
{
    // Three filled layers, so the cycle covers the layouts with exactly three boxes. The first
    // call starts at the top because nothing is recorded yet, and the fifth wraps round to Split
    // 3.
    const std::string host = hostWith(3);
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run("LayoutNext", {{"Input", host}, {"Duration", "0"}}), "");
        names.push_back(currentLayoutName(engine(), host));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Split 3", "Double PiP", "1 + 2", "Presentation", "Split 3"}));
    EXPECT_EQ(run("LayoutPrevious", {{"Input", host}, {"Duration", "0"}}), "");
    EXPECT_EQ(currentLayoutName(engine(), host), "Presentation");

    // No layout has seven or eight boxes, so the next larger size is taken.
    const std::string seven = hostWith(7);
    EXPECT_EQ(run("LayoutNext", {{"Input", seven}, {"Duration", "0"}}), "");
    EXPECT_EQ(currentLayoutName(engine(), seven), "Grid 3x3");
    const std::string eleven = hostWith(11);
    EXPECT_EQ(run("LayoutNext", {{"Input", eleven}}), "No layout has room for all layers");
}

TEST_F(LayoutFunctions, AMorphEndsOnTheLayoutAndStopsWhenItsInputGoes)
{
    const std::string host = hostWith(2);
    EXPECT_EQ(run("LayoutApply", {{"Input", host}, {"Value", "Side by Side"}, {"Duration", "40"}}), "");
    ASSERT_EQ(morphs().size(), 1u);
    EXPECT_NEAR(in(host).layers[0].position.zoom, 0.0001, 1e-12);  // grows out of a point
    finishMorphs();
    const Layout side = named(layoutCatalogue(LayoutStyle{}), "Side by Side");
    // Exact equality: the last step has to store the target position itself, not an eased value
    // close to it.
    EXPECT_EQ(in(host).layers[1].position, boxPosition(side.boxes[1], true));

    // A minute is long enough that the morph cannot have ended by itself when the input is
    // removed.
    EXPECT_EQ(run("LayoutSwap", {{"Input", host}, {"Value", "1,2"}, {"Duration", "60000"}}), "");
    ASSERT_EQ(morphs().size(), 1u);
    engine().inputList().removeInput(host);
    stepMorphs(engine());
    EXPECT_TRUE(morphs().empty());  // stopped, not stepping a minute into nothing
}

TEST_F(LayoutFunctions, SwapsAndSetLayerCheckTheirNumbers)
{
    const std::string host = hostWith(4);
    // In turn: a layer with itself, a part that is no number, zero, one past the ten layers, and a
    // number that saturates. Each parses as a pair and is then refused by range.
    for (const char* value : {"1,1", "x,2", "0,3", "1,11", "99999999999,1"})
        EXPECT_EQ(run("LayoutSwap", {{"Input", host}, {"Value", value}}), "Invalid layer numbers") << value;
    EXPECT_EQ(run("LayoutSwap", {{"Input", host}, {"Value", "1"}}), "Value must be two layer numbers, e.g. 1,2");

    // The keys and positions are copied before the call, since the layers' own values change under
    // it.
    const std::string second = *in(host).layers[1].input;
    const std::string fourth = *in(host).layers[3].input;
    const Position place1 = in(host).layers[1].position = Position{.panX = -0.5};
    const Position place3 = in(host).layers[3].position = Position{.panX = 0.5};
    // The wanted input already sits on layer 4, so layers 2 and 4 trade inputs. The positions stay
    // with the layers, and the 1 keeps the morph to a millisecond.
    EXPECT_EQ(run("SetLayerAnimated", {{"Input", host}, {"Value", "2," + fourth + ",1"}}), "");
    finishMorphs();
    EXPECT_EQ(in(host).layers[1].input, fourth);
    EXPECT_EQ(in(host).layers[1].position, place1);
    EXPECT_EQ(in(host).layers[3].input, second);
    EXPECT_EQ(in(host).layers[3].position, place3);

    EXPECT_EQ(run("SetLayerAnimated", {{"Input", host}, {"Value", "0," + fourth}}), "Invalid layer number");
    EXPECT_EQ(run("SetLayerAnimated", {{"Input", host}, {"Value", "2"}}), "Value must be Index,Input[,Milliseconds]");
    EXPECT_EQ(run("SetLayerAnimated", {{"Input", host}, {"Value", "2,nobody"}}), "Input not found: nobody");
}

TEST_F(LayoutFunctions, CreateAddsAColourInputArrangedAtOnce)
{
    const std::string a = add("A");
    const std::string b = add("B");
    const std::size_t before = store().state.inputs.size();
    // Input 1 exists and 99 does not. All names are resolved before anything is added, so the
    // count below stays the same.
    EXPECT_EQ(run("LayoutCreate", {{"Value", "Grid 2x2|1,99"}}), "Input not found: 99");
    // When the layout is unknown, the message repeats the whole value, including the list after
    // the bar.
    EXPECT_EQ(run("LayoutCreate", {{"Value", "Grid 9x9|1,2"}}), "Unknown layout: Grid 9x9|1,2");
    EXPECT_EQ(store().state.inputs.size(), before);
    // The list takes numbers as well as titles: 1 is A, the first input after the reset, and B is
    // found by title.
    EXPECT_EQ(run("LayoutCreate", {{"Value", "grid 2x2|1,B,1"}}), "");
    ASSERT_EQ(store().state.inputs.size(), before + 1);
    const InputState& made = store().state.inputs.back();
    EXPECT_EQ(made.title, "Grid 2x2");
    EXPECT_EQ(made.source.colour, std::optional<std::string>("#202830"));
    EXPECT_EQ(made.layers[0].input, a);
    EXPECT_EQ(made.layers[1].input, b);
    EXPECT_EQ(made.layers[2].input, a);  // named twice: two boxes
    // Grid 2x2 has four boxes and three inputs were named, so the last layer stays empty.
    EXPECT_FALSE(made.layers[3].input.has_value());
    EXPECT_EQ(currentLayoutName(engine(), made.key), "Grid 2x2");
}

}  // namespace
}  // namespace kvn::workspace
