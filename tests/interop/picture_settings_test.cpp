// The "VideoShader_" attributes and KeyFill of an Input element: the
// vendor's scales against ours, fallbacks for unreadable texts, and writes
// that leave a text alone while it still reads as our value.
#include "interop/picture_settings.h"

#include "interop/input_templates.h"
#include "model/input_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Starts from a fresh InputState, so a value whose attribute is absent or unreadable shows its
// default.
InputState readPicture(const QString& attributes) {
    InputState in;
    readPictureSettings(parsedXml("<Input " + attributes + " />"), in);
    return in;
}

// The element read, written back unchanged, then with `change` applied.
struct Rewrite {
    // The element is read once in the constructor and changed in place by each write(). A second
    // write therefore works on the result of the first, as the KeyFill test needs.
    XNode element;
    InputState input;
    explicit Rewrite(const QString& attributes) : element(parsedXml("<Input " + attributes + " />")) {
        readPictureSettings(element, input);
    }
    QString write() {
        writePictureSettings(element, input);
        return compactXml(element);
    }
};

}  // namespace

TEST(PictureSettings, ReadingConvertsTheVendorsScales) {
    // With no attributes at all the neutral values must come out: gamma 0, gain 1, no colour key
    // and a default position.
    const InputState bare = readPicture("");
    EXPECT_EQ(bare.colourAdjust, ColourAdjust{});
    EXPECT_EQ(bare.colourCorrection.gamma, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(bare.colourCorrection.gain, (std::array<double, 3>{1, 1, 1}));
    EXPECT_FALSE(bare.colourKey.enabled);
    EXPECT_EQ(bare.positionMain, Position{});

    // The scales, with these numbers: hue 0.5 times 180 is 90; -16711936 is 0xFF00FF00 as a signed
    // 32-bit number, whose lower three bytes are the colour #00FF00; a green gap of 51 / 255 is
    // 0.2; black 0.5 times 255 is 127.5.
    const InputState in = readPicture(
        "VideoShader_CCGammaR=\"0.5\" VideoShader_CCGammaG=\"0\" VideoShader_CCGammaB=\"NaN\" VideoShader_Hue=\"0.5\" "
        "VideoShader_ColorKey=\"-16711936\" VideoShader_ToleranceRed=\"128\" VideoShader_ToleranceGreenGap=\"51\" "
        "VideoShader_Black=\"0.5\" VideoShader_Saturation=\"1e400\" VideoShader_AntiAliasingFilter=\"75\" "
        "VideoShader_Sharpen=\"maybe\" VideoShader_ClippingX1=\"0.25\" KeyFill=\"00000000-0000-0000-0000-000000000000\"");
    EXPECT_EQ(in.colourCorrection.gamma, (std::array<double, 3>{1, 0, 0})) << "0.5 is gamma 1; 0 and NaN are neutral";
    EXPECT_EQ(in.colourCorrection.hue, 90);
    EXPECT_TRUE(in.colourKey.enabled);
    EXPECT_EQ(in.colourKey.colour, "#00FF00");
    EXPECT_DOUBLE_EQ(in.colourKey.red, 128.0 / 255);
    EXPECT_DOUBLE_EQ(in.colourKey.chromaKey, 0.2);
    EXPECT_DOUBLE_EQ(in.colourAdjust.blackStretch, 127.5);
    EXPECT_EQ(in.colourAdjust.saturation, 0) << "a number beyond range takes the fallback";
    EXPECT_EQ(in.colourKey.antiAliasingLevel, "Medium");
    // A text that is no truth value reads as false.
    EXPECT_FALSE(in.sharpen);
    EXPECT_EQ(in.positionMain.cropX1, 0.25);
    EXPECT_FALSE(in.colourKey.keyFillInput);

    // A green gap of 0 and a transparency threshold of 1 are not scaled: both leave what a fresh
    // ColourKey holds.
    const InputState off = readPicture("VideoShader_ColorKey=\"0\" VideoShader_ToleranceGreenGap=\"0\" VideoShader_GreenFilterTransparencyThreshold=\"1\"");
    EXPECT_EQ(off.colourKey.chromaKey, ColourKey{}.chromaKey);
    EXPECT_EQ(off.colourKey.chromaFilterAmount, ColourKey{}.chromaFilterAmount);
}

TEST(PictureSettings, WritingLeavesTextsThatStillMatch) {
    // The element's attributes, the change made to our input after reading, the attribute looked
    // at and the text it must hold after the write.
    struct Case {
        const char* attributes;
        std::function<void(InputState&)> change;
        const char* attribute;
        const char* written;
    };
    // Changing nothing does not mean that the text stays. Where a text does not read as a value we
    // would write, it is replaced: "30" becomes the limit "20" and "maybe" becomes "False".
    const auto none = [](InputState&) {};
    // The gamma pairs fit ours = 1 / text - 1: 0.5 gives 1, and -0.97 would need about 33, which
    // stops at 20. Small differences keep the text: hue 90.004 / 180 is 0.50002, near enough to
    // 0.5, and red 128.4 / 255 still rounds to 128. Larger ones are written: hue 45 / 180 is 0.25
    // and red 0.6 times 255 is 153. Colours are compared without case.
    const Case cases[] = {
        {"VideoShader_CCGammaR=\"0.5\"", none, "VideoShader_CCGammaR", "0.5"},
        {"VideoShader_CCGammaR=\"0.5\"", [](InputState& i) { i.colourCorrection.gamma[0] = -0.97; }, "VideoShader_CCGammaR", "20"},
        {"VideoShader_CCGammaR=\"30\"", none, "VideoShader_CCGammaR", "20"},
        {"VideoShader_CCGammaR=\"-2\"", none, "VideoShader_CCGammaR", "1"},
        {"VideoShader_Hue=\"0.5\"", [](InputState& i) { i.colourCorrection.hue = 90.004; }, "VideoShader_Hue", "0.5"},
        {"VideoShader_Hue=\"0.5\"", [](InputState& i) { i.colourCorrection.hue = 45; }, "VideoShader_Hue", "0.25"},
        {"VideoShader_ColorKey=\"-16711936\"", [](InputState& i) { i.colourKey.colour = "#00ff00"; }, "VideoShader_ColorKey", "-16711936"},
        {"VideoShader_ColorKey=\"-16711936\"", [](InputState& i) { i.colourKey.colour = "#FF0000"; }, "VideoShader_ColorKey", "-65536"},
        {"VideoShader_ColorKey=\"-16711936\"", [](InputState& i) { i.colourKey.enabled = false; }, "VideoShader_ColorKey", "0"},
        {"VideoShader_ToleranceRed=\"128\"", [](InputState& i) { i.colourKey.red = 128.4 / 255; }, "VideoShader_ToleranceRed", "128"},
        {"VideoShader_ToleranceRed=\"128\"", [](InputState& i) { i.colourKey.red = 0.6; }, "VideoShader_ToleranceRed", "153"},
        {"VideoShader_Sharpen=\"maybe\"", none, "VideoShader_Sharpen", "False"},
        {"VideoShader_AntiAliasingFilter=\"75\"", none, "VideoShader_AntiAliasingFilter", "75"},
        {"VideoShader_AntiAliasingFilter=\"75\"", [](InputState& i) { i.colourKey.antiAliasingLevel = "High"; }, "VideoShader_AntiAliasingFilter", "100"},
        {"KeyFill=\"00000000-0000-0000-0000-000000000000\"", none, "KeyFill", "00000000-0000-0000-0000-000000000000"},
        {"VideoShader_ClippingX2=\"x\"", [](InputState& i) { i.positionMain.cropX2 = 0.9; }, "VideoShader_ClippingX2", "0.9"},
    };
    for (const Case& c : cases) {
        // A fresh element for each case, so no change carries over into the next.
        Rewrite r(c.attributes);
        c.change(r.input);
        r.write();
        EXPECT_EQ(r.element.attribute(c.attribute), c.written) << c.attributes;
    }
}

TEST(PictureSettings, KeyFillFollowsTheLastLayerAttribute) {
    // Overlay1 is absent and Mirror follows, so the place has to be found from the last Overlay
    // attribute there is, not from a count or from the end of the list.
    Rewrite r("Rate=\"1\" Overlay0=\"a\" Overlay2=\"c\" Mirror=\"False\"");
    r.input.colourKey.keyFillInput = "fill-key";
    r.write();
    QStringList order;
    for (const auto& [n, v] : r.element.attributes) order << n;
    EXPECT_EQ(order.indexOf("KeyFill"), order.indexOf("Overlay2") + 1);
    // Without a fill input the attribute is removed altogether, not left behind empty.
    r.input.colourKey.keyFillInput.reset();
    r.write();
    EXPECT_FALSE(r.element.hasAttribute("KeyFill"));
}

TEST(PictureSettings, DefaultElementsKeepTheirShaderTexts) {
    // Several template codes are tried because each element may bring its own set of shader
    // attributes.
    for (const int code : {0, 1, 9, 12, 5000, 9000, 11000}) {
        XNode e = templateElement(code);
        const XNode before = e;
        InputState in;
        readPictureSettings(e, in);
        // Set to false for every code, so that one expected text fits all of them whatever the
        // template held. That is why the loop below leaves this attribute out.
        in.colourAdjust.premultiplied = false;
        writePictureSettings(e, in);
        // The loop goes over the attributes as they were before the write, so each must still be
        // there with its old text.
        for (const auto& [n, v] : before.attributes)
            if (n.startsWith("VideoShader_") && n != "VideoShader_PremultipliedAlpha")
                EXPECT_EQ(e.attribute(n), v) << code << " " << n.toStdString();
        EXPECT_EQ(e.attribute("VideoShader_PremultipliedAlpha"), "False");
    }
}
