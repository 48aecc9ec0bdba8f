// Picture functions: every change lands in the input's own records, exactly
// as the function's table gives it, and a malformed value changes nothing.
#include "engine_fixture.h"
#include "function_test_calls.h"
#include "support/test_env.h"

#include <QFile>
#include <functional>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

// Runs the picture functions on one camera input and compares its stored records with the expected
// ones. Tests put a known state into the input, call a function by name and check both the failure
// text and the fields. Refusals are checked together with the state afterwards, so a function that
// writes before it has checked its value would fail. The layer tests build on the same input and
// add three more for its layers to show.
class PictureFunctions : public EngineFixture {
protected:
    std::string camera = addInput("Video", "Camera 1");

    // Bound to the camera; tests that need another input call failureOf directly with its key.
    std::string run(const std::string& name, const std::string& value = {})
    {
        return failureOf(*engine, functionCall(name, camera, value));
    }
    InputState& in() { return input(camera); }
};

TEST_F(PictureFunctions, ValuesLandInTheirFieldsAsTheTableGives)
{
    struct Case {
        std::string name;
        std::string value;
        // The fields lie in nested records, which a pointer to a member of InputState cannot
        // reach, so each row carries a function that returns a reference.
        std::function<double&(InputState&)> field;
        double before;
        double after;
    };
    const auto alpha = [](InputState& i) -> double& { return i.colourAdjust.alpha; };
    const auto delay = [](InputState& i) -> double& { return i.frameDelay; };
    const auto hue = [](InputState& i) -> double& { return i.colourCorrection.hue; };
    const auto saturation = [](InputState& i) -> double& { return i.colourCorrection.saturation; };
    const auto panX = [](InputState& i) -> double& { return i.positionMain.panX; };
    const auto panY = [](InputState& i) -> double& { return i.positionMain.panY; };
    const auto zoom = [](InputState& i) -> double& { return i.positionMain.zoom; };
    const auto cropX1 = [](InputState& i) -> double& { return i.positionMain.cropX1; };
    const auto cropY2 = [](InputState& i) -> double& { return i.positionMain.cropY2; };
    // Delays are rounded to whole frames, so 2.5 becomes 3. Hue is given as a fraction of 180
    // degrees: 0.5 makes 90, and 3 stops at 180. A comma may stand for the decimal point. Text
    // that is no number gives the field's fallback here and not its old value: "abc" takes hue
    // from 45 to 0, and an empty SetCropY2 gives 1.
    const Case cases[] = {
        {"SetAlpha", "-=55", alpha, 255, 200},
        {"SetAlpha", "300", alpha, 255, 255},
        {"SetAlpha", "-10", alpha, 100, 90},  // relative: the range has no negatives
        {"SetFrameDelay", "2.5", delay, 0, 3},
        {"SetFrameDelay", "-4", delay, 2, 0},
        {"SetFrameDelay", "abc", delay, 2, 0},
        {"SetFrameDelay", "1e308", delay, 2, 60},  // the compositor keeps at most 60 frames
        {"SetFrameDelay", "61", delay, 2, 60},
        {"SetCCHue", "0.5", hue, 0, 90},
        {"SetCCHue", "3", hue, 0, 180},
        {"SetCCHue", "abc", hue, 45, 0},
        {"SetCCSaturation", "abc", saturation, 0.5, 0},
        {"SetCCSaturation", "2,5", saturation, 0, 2.5},
        {"SetPanX", "-2", panX, 1, -2},  // absolute: the range has negatives
        {"SetPanX", "+=1", panX, 9.5, 10},
        {"SetPanY", "-=3", panY, -8, -10},
        {"SetZoom", "9", zoom, 1, 5},
        {"SetZoom", "-=0.5", zoom, 1, 0.5},
        {"SetCropX1", "abc", cropX1, 0.3, 0},
        {"SetCropY2", "", cropY2, 0.3, 1},
        {"SetCropY2", "0.75", cropY2, 1, 0.75},
    };
    for (const Case& c : cases) {
        // Each row sets its own start, which the relative values need: 9.5 with "+=1" makes 10.5
        // and stops at 10.
        c.field(in()) = c.before;
        EXPECT_EQ(run(c.name, c.value), "") << c.name;
        EXPECT_DOUBLE_EQ(c.field(in()), c.after) << c.name << " " << c.value;
    }
}

TEST_F(PictureFunctions, CropTakesUpToFourNumbersAndRefusesAnythingElse)
{
    struct Case {
        std::string value;
        std::array<double, 4> crop;  // x1, y1, x2, y2
    };
    // Fields left out take the edges of the full picture, 0, 0, 1 and 1. Spaces around a number
    // are accepted, and a plus is only a sign here: "+0.2" over an old 0.5 gives 0.2, not 0.7.
    const Case valid[] = {
        {"", {0, 0, 1, 1}},
        {"0.1,0.1", {0.1, 0.1, 1, 1}},
        {"0.1,0.2,0.9,0.8", {0.1, 0.2, 0.9, 0.8}},
        {" 0.1 , +0.2 ,0.9", {0.1, 0.2, 0.9, 1}},
        {"0,0,1,1,", {0, 0, 1, 1}},  // a trailing "," adds no field
    };
    for (const Case& c : valid) {
        // No edge starts at its default, so a field that is left out has to be written, not just
        // left alone.
        in().positionMain = Position{.cropX1 = 0.5, .cropY1 = 0.5, .cropX2 = 0.5, .cropY2 = 0.5};
        EXPECT_EQ(run("SetCrop", c.value), "") << c.value;
        const Position& p = in().positionMain;
        EXPECT_EQ((std::array{p.cropX1, p.cropY1, p.cropX2, p.cropY2}), c.crop) << c.value;
    }
    // An empty field in front of another is refused, though a trailing comma is not. A single
    // space is refused too, while an entirely empty value means the full picture.
    const std::string malformed[] = {"a,b,c,d", "0.1,,0.9,1", ",0.2", "0.1,0.2,0.9,0.8,0.5", "0.1px",
                                     "nan,0,1,1", "0.1;0.2", "1e999", " "};
    // A start that differs from the default and from the values tried shows up partial writes:
    // "0.1,,0.9,1" begins with a good number, which must not be stored.
    in().positionMain = Position{.cropX1 = 0.25};
    for (const std::string& value : malformed)
        EXPECT_EQ(run("SetCrop", value),
                  "Not a crop: " + value + " (up to four numbers X1,Y1,X2,Y2 separated by \",\")")
            << value;
    EXPECT_EQ(in().positionMain, Position{.cropX1 = 0.25});
}

TEST_F(PictureFunctions, ProcessingSwitches)
{
    const std::tuple<std::string, bool InputState::*, bool> cases[] = {
        {"DeinterlaceOn", &InputState::deinterlace, true}, {"DeinterlaceOff", &InputState::deinterlace, false},
        {"SharpenOn", &InputState::sharpen, true},         {"SharpenOff", &InputState::sharpen, false},
        {"MirrorOn", &InputState::mirror, true},           {"MirrorOff", &InputState::mirror, false},
    };
    for (const auto& [name, flag, on] : cases) {
        // Starts from the opposite setting, so a function that does nothing cannot pass.
        in().*flag = !on;
        EXPECT_EQ(run(name), "");
        EXPECT_EQ(in().*flag, on) << name;
    }
    EXPECT_EQ(failureOf(*engine, functionCall("MirrorOn", "99")), "Input not found");
    // Unlike the switches, this function succeeds even when the input does not exist.
    EXPECT_EQ(failureOf(*engine, functionCall("WaitForCompletion", "99")), "");
}

TEST_F(PictureFunctions, ColourCorrectionResetAutoAndChartMatch)
{
    ColourCorrection& cc = in().colourCorrection;
    cc = made<ColourCorrection>([](ColourCorrection& c) {
        c.on = false;
        c.liftY = 0.3;
        c.hue = 40;
        c.display = "ColourBars";
    });
    // Gives the reset a chart match to drop; an empty one would prove nothing.
    cc.match.matrix = std::vector<double>(9, 1.0);
    run("ColourCorrectionReset");
    EXPECT_EQ(in().colourCorrection, ColourCorrection{});  // the match is dropped too, the view reset

    // The reset has just removed the match, so there is nothing to switch on.
    EXPECT_EQ(run("ColourMatchOn"), "The input has no colour chart match");
    // One knot short of the 99 a usable match needs. The toggle is refused for the same reason as
    // the On form.
    in().colourCorrection.match.curves = std::vector<double>(98, 0.5);
    EXPECT_EQ(run("ColourMatchOnOff"), "The input has no colour chart match");

    in().colourCorrection.match.curves.push_back(0.5);  // 99 knots: usable
    in().colourCorrection.on = false;
    in().colourCorrection.match.enabled = true;
    run("ColourMatchOnOff");  // the match is on but the correction off: both on
    EXPECT_TRUE(in().colourCorrection.on && in().colourCorrection.match.enabled);
    run("ColourMatchOnOff");  // both on: the match goes off, the correction stays
    EXPECT_TRUE(in().colourCorrection.on);
    EXPECT_FALSE(in().colourCorrection.match.enabled);
    // Switching the match off must not bring the correction back on, as the toggle did above.
    in().colourCorrection.on = false;
    run("ColourMatchOff");
    EXPECT_FALSE(in().colourCorrection.on);

    in().colourCorrection = made<ColourCorrection>([](ColourCorrection& c) {
        c.on = false;
        c.liftY = 0.1;
        c.hue = 12;
    });
    run("ColourCorrectionAuto");
    // Auto replaces lift and gain with fixed values, so the old lift of 0.1 is gone, and it puts
    // the on switch back to its default. The hue of 12 was set by hand and stays.
    EXPECT_EQ(in().colourCorrection, made<ColourCorrection>([](ColourCorrection& c) {
                  c.liftY = -0.02;
                  c.gainY = 1.05;
                  c.hue = 12;
              }));
}

TEST_F(PictureFunctions, ColourCorrectionLoadReadsAPresetFileOverTheDefaults)
{
    const QString folder = freshFolder("presets");
    // Returns the full path as the function takes it. The file is closed and flushed when the
    // lambda ends, so its text is on disk before a preset is loaded.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return (folder + "/" + name).toStdString();
    };
    const std::string preset = write("warm.json", R"({"hue": 30, "gainY": 1.2, "gain": [1.1, 1, 0.9]})");
    in().colourCorrection = made<ColourCorrection>([](ColourCorrection& c) {
        c.liftY = 0.4;
        c.display = "ColourBars";
    });
    EXPECT_EQ(run("ColourCorrectionLoad", preset), "");
    // The lift of 0.4 falls back to its default because the preset does not mention it, while the
    // display setting is kept.
    EXPECT_EQ(in().colourCorrection,
              made<ColourCorrection>([](ColourCorrection& c) {
                  c.gain = {1.1, 1, 0.9};
                  c.gainY = 1.2;
                  c.hue = 30;
                  c.display = "ColourBars";
              }));

    const ColourCorrection before = in().colourCorrection;
    // Valid JSON, but not an object, so it gets the same refusal as plain text.
    const std::string array = write("array.json", "[1, 2]");
    const std::string text = write("notes.txt", "warm look, more red");
    const std::string shortLift = write("short.json", R"({"hue": 30, "lift": [0, 0]})");
    const std::string textGain = write("gain.json", R"({"gain": ["1", 1, 1]})");
    // The padding alone is 1048576 bytes, so the file is 10 bytes over 1 MB. It is still valid
    // JSON, which leaves its size as the only reason to refuse it.
    const std::string huge = write("huge.json", "{\"hue\": 1" + QByteArray(1 << 20, ' ') + "}");
    // Each failure names the path as it was given. A folder and an empty path are reported as
    // files that cannot be opened.
    const std::pair<std::string, std::string> failures[] = {
        {array, "Not a Colour Correction preset: " + array},
        {text, "Not a Colour Correction preset: " + text},
        {shortLift, "Not a Colour Correction preset: " + shortLift + " (lift is not three numbers)"},
        {textGain, "Not a Colour Correction preset: " + textGain + " (gain is not three numbers)"},
        {huge, "Colour Correction preset larger than 1 MB: " + huge},
        {folder.toStdString() + "/missing.json", "Unable to open the Colour Correction preset " + folder.toStdString() + "/missing.json"},
        {folder.toStdString(), "Unable to open the Colour Correction preset " + folder.toStdString()},
        {"", "Unable to open the Colour Correction preset "},
    };
    for (const auto& [path, failure] : failures)
        EXPECT_EQ(run("ColourCorrectionLoad", path), failure);
    // Checked once after all the failures: none of them may have changed a field.
    EXPECT_EQ(in().colourCorrection, before);
}

TEST_F(PictureFunctions, FrameDelaysStayWithinTheShowsBudget)
{
    // Full pictures take 61 x 8 MB at 60 frames: two fit 1 GB, a third does not.
    const std::string second = addInput("Video", "Camera 2");
    const std::string third = addInput("Video", "Camera 3");
    const std::string blank = addInput("Blank", "Blank");
    // The production size sets the cost of pictures whose own size is not known, so the figures
    // below depend on it.
    engine->store().settings.display.outputSize = "1920x1080";
    // No source measures these inputs in the test, so size and video flag are set by hand.
    for (const std::string& key : {camera, second, third, blank}) {
        input(key).hasVideo = true;  // as their sources measured them
        input(key).width = 1920;
        input(key).height = 1080;
    }
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", camera, "60")), "");
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", second, "60")), "");
    // A picture is 1920 x 1080 x 4 bytes, about 7.91 MB, and a delay of 60 keeps 61 of them. Three
    // such inputs need 183 pictures, or 1447 MB; the two already accepted need 965 MB.
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", third, "60")),
              "SetFrameDelay: the show's frame delays would take 1447 MB, more than 1024 MB");
    EXPECT_EQ(input(third).frameDelay, 0) << "refused: unchanged";
    // Five frames keep 6 pictures, about 47 MB, which brings the total to roughly 1012 MB and so
    // below the limit.
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", third, "5")), "") << "a shorter one fits";
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", blank, "60")), "") << "a blank keeps no pictures";
    // Frees 61 pictures: an input without a delay counts for nothing in the sums that follow.
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", camera, "0")), "") << "less is always taken";

    // Counted at the most the render thread may keep: a Blank whose layer
    // shows a camera is drawn at the production size, and so is an input
    // whose size nobody measured yet. Past the budget both are refused.
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", third, "10")), "");
    // Cleared first, because the delay of 60 accepted above would count as soon as the layer shows
    // a camera. With it the sum is 61 for the second camera, 11 for the third and 61 for the
    // blank: 133 pictures, or 1052 MB.
    input(blank).frameDelay = 0;
    input(blank).layers[0].enabled = true;
    input(blank).layers[0].input = second;
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", blank, "60")),
              "SetFrameDelay: the show's frame delays would take 1052 MB, more than 1024 MB");
    // Has neither size nor video flag. The refused blank still has a delay of 0, so the sum is the
    // same 133 pictures.
    const std::string unmeasured = addInput("Video", "Camera 4");
    EXPECT_EQ(failureOf(*engine, functionCall("SetFrameDelay", unmeasured, "60")),
              "SetFrameDelay: the show's frame delays would take 1052 MB, more than 1024 MB");
}

TEST_F(PictureFunctions, SlideSettingsOfPhotosAndPowerPointInputs)
{
    // The camera is still a Video input here, which has no slides to set.
    EXPECT_EQ(run("SetPictureEffect", "Zoom"), "Not a Photos or PowerPoint input");
    in().type = "Photos";
    in().source.params = JsonValue(Json{{"folder", "/pictures"}});
    // An empty value gives the default, "Fade" or 1000 ms. The effect's duration is held between 0
    // and 10000, and the seconds per slide do not go below 0. Numbers are stored as doubles.
    const std::tuple<std::string, std::string, std::string, Json> cases[] = {
        {"SetPictureEffect", "", "slideEffect", "Fade"},
        {"SetPictureEffect", "Slide", "slideEffect", "Slide"},
        {"SetPictureEffectDuration", "20000", "slideEffectMs", 10000.0},
        {"SetPictureEffectDuration", "", "slideEffectMs", 1000.0},
        {"SetPictureEffectDuration", "-5", "slideEffectMs", 0.0},
        {"SetPictureTransition", "7.5", "slideSeconds", 7.5},
        {"SetPictureTransition", "-1", "slideSeconds", 0.0},
    };
    for (const auto& [name, value, key, expected] : cases) {
        EXPECT_EQ(run(name, value), "");
        EXPECT_EQ(in().source.params->get().at(key), expected) << name << " " << value;
    }
    EXPECT_EQ(in().source.params->get().at("folder"), "/pictures");  // the source's own keys stay

    in().type = "PowerPoint";
    in().source.params = JsonValue(Json::array());  // not an object: replaced by one
    run("SetPictureTransition", "3");
    // The whole object is compared, so nothing but the new key may be in it.
    EXPECT_EQ(in().source.params->get(), (Json{{"slideSeconds", 3.0}}));
}

// Gives the camera three layers that show three different inputs, with the middle one switched
// off. Since both the order and the switches are uneven, a layer that is moved or switched by
// mistake shows in shown() or enabled().
class LayerFunctions : public PictureFunctions {
protected:
    std::string a = addInput("Colour", "A");
    std::string b = addInput("Colour", "B");
    std::string c = addInput("Colour", "C");

    // Tests also call this themselves to get back to the starting layers between cases.
    void SetUp() override
    {
        in().layers = {layer(a, true), layer(b, false), layer(c, true)};
    }
    static LayerState layer(const std::string& shows, bool enabled)
    {
        return made<LayerState>([&](LayerState& l) {
            l.input = shows;
            l.enabled = enabled;
        });
    }
    // An entry without a value stands for a layer that shows nothing.
    std::vector<std::optional<std::string>> shown()
    {
        std::vector<std::optional<std::string>> out;
        for (const LayerState& layer : in().layers)
            out.push_back(layer.input);
        return out;
    }
    std::vector<bool> enabled()
    {
        std::vector<bool> out;
        for (const LayerState& layer : in().layers)
            out.push_back(layer.enabled);
        return out;
    }
};

TEST_F(LayerFunctions, SwitchesCountFromOneAndIgnoreOtherNumbers)
{
    // Each step starts from the result of the one before, beginning with on, off, on. LayerOnOff
    // and MultiViewOverlay both toggle. Layer 0 and layer 9 do not exist, and the call still
    // succeeds without a change.
    const std::pair<std::string, std::vector<bool>> steps[] = {
        {"LayerOnOff", {false, false, true}},  // layer 1 by default
        {"LayerOn 2", {false, true, true}},
        {"MultiViewOverlay 3", {false, true, false}},
        {"MultiViewOverlayOn 1", {true, true, false}},
        {"MultiViewOverlayOff 2", {true, false, false}},
        {"LayerOff 1", {false, false, false}},
        {"LayerOnOff 0", {false, false, false}},
        {"LayerOnOff 9", {false, false, false}},
    };
    for (const auto& [call, after] : steps) {
        const auto space = call.find(' ');
        // The text after the first space is the value; without a space it is empty, which selects
        // layer 1.
        EXPECT_EQ(run(call.substr(0, space), space == std::string::npos ? "" : call.substr(space + 1)), "");
        EXPECT_EQ(enabled(), after) << call;
    }
}

TEST_F(LayerFunctions, SetLayerChoosesWhatTheLayerShowsAndSwitchesItOn)
{
    run("SetLayer", "2,Camera 1");
    EXPECT_EQ(shown()[1], camera);
    EXPECT_TRUE(in().layers[1].enabled);
    // Switched off again so that the next call has to switch it on.
    run("LayerOff", "2");
    // A number without an input clears what the layer shows, yet still switches it on.
    run("SetMultiViewOverlay", "2");
    EXPECT_EQ(shown()[1], std::nullopt);
    EXPECT_TRUE(in().layers[1].enabled);
    // A name that matches no input clears the layer instead of keeping what it showed.
    run("SetLayer", "3,Nobody");
    EXPECT_EQ(shown()[2], std::nullopt);
    // There are three layers: a fourth is neither added nor reported as a failure.
    EXPECT_EQ(run("SetLayer", "4,A"), "");
    EXPECT_EQ(in().layers.size(), 3u);
}

TEST_F(LayerFunctions, MoveLayerKeepsTheOthersInOrder)
{
    using Order = std::vector<std::optional<std::string>>;
    // The layer is taken out and put in at the target place: "1,3" takes a from the front and
    // leaves b, c, a. A target outside the layers is held to the nearest end, so 9 means last and
    // 0 means first. A source that does not exist, as in "4,1", changes nothing.
    const std::pair<std::string, Order> cases[] = {
        {"1,3", {b, c, a}}, {"3,1", {c, a, b}}, {"1,9", {b, c, a}},
        {"2,0", {b, a, c}}, {"4,1", {a, b, c}}, {"", {a, b, c}},
    };
    for (const auto& [value, order] : cases) {
        SetUp();
        EXPECT_EQ(run("MoveMultiViewOverlay", value), "");
        EXPECT_EQ(shown(), order) << value;
    }
    SetUp();
    run("MoveLayer", "2,3");
    // The layer that was off goes from second to third place and takes its switch with it, so on,
    // off, on becomes on, on, off.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false}));  // the layer moves whole
}

}  // namespace
}  // namespace kvn::test
