// The layer functions (SetLayer<N><property>, SetLayerDynamic<property>) and
// the effect and colour-correction functions of one input.
#include "engine_fixture.h"
#include "engine_test_tools.h"

namespace kvn::test {
namespace {

// Sends layer, effect and colour-correction functions by name to one input titled Host and
// compares its state afterwards. The layer, effect or colour component is part of the function's
// name, so the tests separate names that are unknown, which fail, from numbers the input has
// nothing for, which are mostly ignored. The run helper lets an error escape and so fail the test,
// while failure turns it into text that can be compared.
class LayerPlacement : public EngineFixture {
protected:
    void SetUp() override
    {
        // Fixed because pixel values are stored as fractions of the output: a width of 960 becomes
        // 0.5.
        store.settings.display.outputSize = "1920x1080";
        key = addInput("Blank", "Host");
    }

    void run(const std::string& function, const std::string& value, const std::string& inputText = "Host")
    {
        engine->execute(makeFunctionCall(function, inputText, value));
    }
    std::string failure(const std::string& function, const std::string& value, const std::string& inputText = "Host")
    {
        try {
            run(function, value, inputText);
        } catch (const std::exception& e) {
            return e.what();
        }
        // A call that is quietly ignored thus gives a text of its own, distinct from any expected
        // message.
        return "no error";
    }
    // Layers count from 1 in function names and from 0 in the state. There is no range check, so n
    // has to be a layer that exists.
    LayerState& layer(int n) { return input(key).layers[std::size_t(n - 1)]; }

    std::string key;
};

TEST_F(LayerPlacement, EachPropertyPlacesOrCropsTheLayer)
{
    struct Case {
        const char* function;
        const char* value;
        Position before;
        Position after;
        bool cropping = false;
    };
    // ZoomX and ZoomY are given as the resulting size but stored relative to zoom: asking for 3 at
    // zoom 2 stores 1.5. For "+=1" at zoom 0.5 and zoomY 2 the size is 1, becomes 2 and is stored
    // as 4. X places the left edge: at half width, 960 puts the centre at 1440, 480 right of the
    // middle, which is 0.5 of half the output. Pan Y grows upwards. An incomplete rectangle is
    // ignored, while an incomplete crop takes defaults.
    const Case cases[] = {
        {"SetLayer2Zoom", "+=0.5", {.zoom = 1, .zoomX = 2}, {.zoom = 1.5}},
        {"SetLayer1Zoom", "9", {}, {.zoom = 5}},
        {"SetLayer1ZoomX", "3", {.zoom = 2}, {.zoom = 2, .zoomX = 1.5}},
        {"SetLayer1ZoomY", "+=1", {.zoom = 0.5, .zoomY = 2}, {.zoom = 0.5, .zoomY = 4}},
        {"SetLayer1PanX", "-2", {.panX = 1}, {.panX = -2}},
        {"SetLayer1PanY", "+=0.5", {}, {.panY = 0.5}},
        {"SetLayer1PanX", "20", {}, {.panX = 10}},
        {"SetLayer1Width", "960", {}, {.zoomX = 0.5}},
        {"SetLayer1Height", "270", {.zoom = 2}, {.zoom = 2, .zoomY = 0.125}},
        {"SetLayer1X", "0", {}, {.panX = 0}},
        {"SetLayer1X", "960", {.zoomX = 0.5}, {.zoomX = 0.5, .panX = 0.5}},
        {"SetLayer1Y", "0", {.zoomY = 0.5}, {.zoomY = 0.5, .panY = 0.5}},
        {"SetLayer1Rectangle", "0,0,960,540", {.zoom = 2}, {.zoomX = 0.5, .zoomY = 0.5, .panX = -0.5, .panY = 0.5}},
        {"SetLayer1Rectangle", "0,0,960", {.zoom = 2}, {.zoom = 2}},
        {"SetLayer1Crop", "0.1,0.1,0.9,0.9", {}, {.cropX1 = 0.1, .cropY1 = 0.1, .cropX2 = 0.9, .cropY2 = 0.9}, true},
        {"SetLayer1Crop", "0.2", {.cropX2 = 0.5}, {.cropX1 = 0.2}, true},
        {"SetLayer1CropY2", "0.75", {}, {.cropY2 = 0.75}, true},
        {"SetLayer1CropX1", "abc", {.cropX1 = 0.3}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.value);
        // "SetLayer" has eight letters, so index 8 is the layer's digit. This works for one-digit
        // layers only.
        const int n = c.function[8] - '0';
        layer(n) = LayerState{.position = c.before};
        run(c.function, c.value);
        EXPECT_EQ(layer(n).position, c.after);
        EXPECT_EQ(layer(n).cropping, c.cropping);
    }
}

TEST_F(LayerPlacement, LayersTheInputDoesNotHaveChangeNothing)
{
    const InputState before = input(key);
    const auto revision = store.revision();
    // 0 and 11 lie just outside the ten layers, and the long number fits no built-in integer type.
    for (const char* name : {"SetLayer0Zoom", "SetLayer11Zoom", "SetLayer99999999999999999999999Zoom"})
        EXPECT_EQ(failure(name, "2"), "no error") << name;
    EXPECT_EQ(input(key), before);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(failure("SetLayer1Zoom", "2", "nobody"), "Input not found");
    EXPECT_EQ(failure("SetLayer1Sideways", "2"), "Function not found: SetLayer1Sideways");
}

TEST_F(LayerPlacement, DynamicLayerComesFromDynamicValue1)
{
    std::vector<std::string> observed;
    engine->hooks().functionObservers.push_back([&](const FunctionCall& call) { observed.push_back(call.function()); });
    // The fraction is dropped, so 2.7 means layer 2.
    store.state.dynamic.value[0] = "2.7";
    run("SetLayerDynamicPanX", "0.25");
    EXPECT_EQ(layer(2).position.panX, 0.25);
    // Observers see the call once, under the name it was sent with and not as SetLayer2PanX.
    EXPECT_EQ(observed, std::vector<std::string>{"SetLayerDynamicPanX"});
    for (const char* dynamic : {"11", "0", "abc", ""}) {
        store.state.dynamic.value[0] = dynamic;
        // Unlike SetLayer11Zoom, which is ignored, a dynamic value that names no layer is an
        // error.
        EXPECT_EQ(failure("SetLayerDynamicPanX", "0.5"), "Dynamic Value 1 must be a layer number 1-10") << dynamic;
    }
    EXPECT_EQ(layer(2).position.panX, 0.25);
}

TEST_F(LayerPlacement, EffectsSwitchAndDose)
{
    run("Effect1", "");  // no effects yet: nothing, no error
    EXPECT_TRUE(input(key).effects.empty());
    input(key).effects = {EffectState{.id = "blur"}, EffectState{.id = "lut", .type = "LUT"}};
    const auto enabled = [&](int n) { return input(key).effects[std::size_t(n - 1)].enabled; };
    run("Effect2", "");
    EXPECT_FALSE(enabled(2));
    run("Effect2", "");
    EXPECT_TRUE(enabled(2));
    run("Effect1Off", "");
    EXPECT_FALSE(enabled(1));
    run("Effect1On", "");
    EXPECT_TRUE(enabled(1));
    run("SetEffect2Strength", "7");  // not clamped
    EXPECT_EQ(input(key).effects[1].strength, 7.0);
    // Effects 3 and 4 are valid names with nothing behind them here, so they are ignored and no
    // effect is added; Effect5 is not a function at all.
    run("Effect3On", "");
    run("SetEffect4Strength", "0.1");
    EXPECT_EQ(input(key).effects.size(), 2u);
    EXPECT_EQ(failure("Effect1", "", "nobody"), "Input not found");
    EXPECT_EQ(failure("Effect5", ""), "Function not found: Effect5");
}

TEST_F(LayerPlacement, ColourCorrectionSetsComponentsAllThreeOrLuma)
{
    run("SetCCGainRGB", "1.2");
    const ColourCorrection& cc = input(key).colourCorrection;
    EXPECT_EQ(cc.gain, (std::array<double, 3>{1.2, 1.2, 1.2}));
    // RGB sets the three components and leaves the separate luma value alone; SetCCLiftY below
    // does the reverse.
    EXPECT_EQ(cc.gainY, 1.0);
    run("SetCCGammaG", "0.3");
    EXPECT_EQ(cc.gamma, (std::array<double, 3>{0, 0.3, 0}));
    run("SetCCLiftY", "-0.1");
    EXPECT_EQ(cc.liftY, -0.1);
    EXPECT_EQ(cc.lift, (std::array<double, 3>{0, 0, 0}));
    run("SetCCGainB", "abc");
    // Text that is not a number counts as 0, so blue falls from the 1.2 set above and does not
    // keep it.
    EXPECT_EQ(cc.gain[2], 0.0);
    EXPECT_EQ(failure("SetCCGainRG", "1"), "Function not found: SetCCGainRG");
}

}  // namespace
}  // namespace kvn::test
