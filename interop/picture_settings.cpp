#include "interop/picture_settings.h"

#include "interop/conversions.h"
#include "interop/function_elements.h"
#include "interop/element_setters.h"

#include "model/input_state.h"

#include <cmath>
#include <cstdint>

namespace kvn::vmixio {

namespace {

const QString kPrefix = QStringLiteral("VideoShader_");
const QString kNoFill = QString::fromLatin1(kNilKey);
const QString kKeyFill = QStringLiteral("KeyFill");
constexpr const char* kRgb[3] = {"R", "G", "B"};

QString setting(const char* name) { return QString::fromLatin1(name); }
double num(const XNode& e, const char* name, double fallback) { return readShaderNumber(e, setting(name), fallback); }
void setNum(XNode& e, const char* name, double value) { writeShaderNumber(e, setting(name), value); }
bool shaderBool(const XNode& e, const char* name) { return parseBool(e.attribute(kPrefix + setting(name)), false); }
void setShaderBool(XNode& e, const char* name, bool value) { setBoolAttributeIfChanged(e, kPrefix + setting(name), value); }
const char* component(const char* base, int i, QByteArray& buffer) {
    buffer = QByteArray(base) + kRgb[i];
    return buffer.constData();
}

// The key colour's ARGB number; 0 means no key.
std::int64_t keyNumber(const XNode& e) {
    const double k = num(e, "ColorKey", 0);
    return std::abs(k) < 9.2e18 ? std::int64_t(std::trunc(k)) : 0;
}


// The anti-aliasing filter's level as the vendor's 0, 50 or 100.
int filterStep(int n) { return n >= 100 ? 100 : n >= 50 ? 50 : 0; }

}  // namespace

double readShaderNumber(const XNode& e, const QString& name, double fallback) {
    return finiteNumber(e.attribute(kPrefix + name), fallback);
}

void writeShaderNumber(XNode& e, const QString& name, double value) { setNumberAttributeIfChanged(e, kPrefix + name, value); }

void writeShaderByte(XNode& e, const QString& name, double value) {
    const double old = readShaderNumber(e, name, 0);
    if (std::abs(old / 255 - value) > 1.0 / 510) writeShaderNumber(e, name, std::round(value * 255));
}

void readPictureSettings(const XNode& e, InputState& in) {
    ColourAdjust& ca = in.colourAdjust;
    ca.red = num(e, "Red", 0);
    ca.green = num(e, "Green", 0);
    ca.blue = num(e, "Blue", 0);
    ca.saturation = num(e, "Saturation", 1) - 1;
    ca.blackStretch = num(e, "Black", 0) * 255;
    ca.whiteStretch = num(e, "White", 1) * 255;
    ca.alpha = num(e, "Alpha", 1) * 255;
    ca.premultiplied = shaderBool(e, "PremultipliedAlpha");
    ca.rec601to709 = shaderBool(e, "Rec601Fix");

    ColourCorrection& cc = in.colourCorrection;
    QByteArray b;
    for (int i = 0; i < 3; ++i) {
        cc.lift[i] = num(e, component("CCLift", i, b), 0);
        const double v = num(e, component("CCGamma", i, b), 1);
        cc.gamma[i] = v > 0 ? 1 / v - 1 : 0;
        cc.gain[i] = num(e, component("CCGain", i, b), 1);
    }
    cc.saturation = num(e, "Saturation2", 0);
    cc.hue = std::round(num(e, "Hue", 0) * 180 * 100) / 100;

    ColourKey& key = in.colourKey;
    const std::int64_t k = keyNumber(e);
    key.enabled = k != 0;
    if (k != 0) key.colour = argbToColour(std::int64_t(std::uint32_t(k))).toStdString();
    key.red = num(e, "ToleranceRed", 0) / 255;
    key.green = num(e, "ToleranceGreen", 0) / 255;
    key.blue = num(e, "ToleranceBlue", 0) / 255;
    if (const double gap = num(e, "ToleranceGreenGap", 0); key.enabled || gap != 0) key.chromaKey = gap / 255;
    if (const QString fill = e.attribute(kKeyFill); !fill.isEmpty() && fill != kNoFill) key.keyFillInput = fill.toStdString();
    key.chromaFilter = shaderBool(e, "GreenFilter");
    if (const double amount = num(e, "GreenFilterTransparencyThreshold", 1); key.enabled || key.chromaFilter || amount != 1)
        key.chromaFilterAmount = amount;
    key.lumaKey = num(e, "LumaKeyThreshold", 0);
    key.antiAliasing = shaderBool(e, "AntiAliasing");
    const double n = std::trunc(num(e, "AntiAliasingFilter", 0));
    key.antiAliasingLevel = n >= 100 ? "High" : n >= 50 ? "Medium" : "Low";

    in.deinterlace = shaderBool(e, "Deinterlace");
    in.sharpen = shaderBool(e, "Sharpen");
    in.positionMain.cropX1 = num(e, "ClippingX1", 0);
    in.positionMain.cropX2 = num(e, "ClippingX2", 1);
    in.positionMain.cropY1 = num(e, "ClippingY1", 0);
    in.positionMain.cropY2 = num(e, "ClippingY2", 1);
}

void writePictureSettings(XNode& e, const InputState& in) {
    const ColourAdjust& ca = in.colourAdjust;
    setNum(e, "Red", ca.red);
    setNum(e, "Green", ca.green);
    setNum(e, "Blue", ca.blue);
    setNum(e, "Saturation", ca.saturation + 1);
    setNum(e, "Black", ca.blackStretch / 255);
    setNum(e, "White", ca.whiteStretch / 255);
    setNum(e, "Alpha", ca.alpha / 255);
    setShaderBool(e, "PremultipliedAlpha", ca.premultiplied);
    setShaderBool(e, "Rec601Fix", ca.rec601to709);

    const ColourCorrection& cc = in.colourCorrection;
    QByteArray b;
    for (int i = 0; i < 3; ++i) setNum(e, component("CCLift", i, b), cc.lift[i]);
    // A factor of 1 / (offset + 1), kept at 20 or below.
    for (int i = 0; i < 3; ++i) setNum(e, component("CCGamma", i, b), 1 / std::max(cc.gamma[i] + 1, 0.05));
    for (int i = 0; i < 3; ++i) setNum(e, component("CCGain", i, b), cc.gain[i]);
    setNum(e, "Saturation2", cc.saturation);
    if (std::abs(num(e, "Hue", 0) * 180 - cc.hue) > 0.01) setNum(e, "Hue", cc.hue / 180);

    const ColourKey& key = in.colourKey;
    const std::int64_t k = keyNumber(e);
    const QString keyName = kPrefix + setting("ColorKey");
    if (key.enabled) {
        const QString colour = QString::fromStdString(key.colour).toUpper();
        if (!(k != 0 && argbToColour(std::int64_t(std::uint32_t(k))) == colour))
            e.setAttribute(keyName, QString::number(colourToArgb(colour, 255)));
    } else if (k != 0) {
        e.setAttribute(keyName, QStringLiteral("0"));
    }
    writeShaderByte(e, setting("ToleranceRed"), key.red);
    writeShaderByte(e, setting("ToleranceGreen"), key.green);
    writeShaderByte(e, setting("ToleranceBlue"), key.blue);
    if (key.enabled) writeShaderByte(e, setting("ToleranceGreenGap"), key.chromaKey);

    QString current = e.attribute(kKeyFill);
    if (current == kNoFill) current.clear();
    const QString wanted = key.keyFillInput ? QString::fromStdString(*key.keyFillInput) : QString();
    if (wanted != current) {
        if (wanted.isEmpty())
            e.removeAttribute(kKeyFill);
        else
            setAttributeAfter(e, kKeyFill, wanted,
                              {"Overlay9", "Overlay8", "Overlay7", "Overlay6", "Overlay5", "Overlay4", "Overlay3", "Overlay2", "Overlay1",
                               "Overlay0", "FlattenLayers", "Rate"});
    }

    setShaderBool(e, "GreenFilter", key.chromaFilter);
    if (key.enabled || key.chromaFilter) setNum(e, "GreenFilterTransparencyThreshold", key.chromaFilterAmount);
    setNum(e, "LumaKeyThreshold", key.lumaKey);
    setShaderBool(e, "AntiAliasing", key.antiAliasing);
    const int wantedFilter = key.antiAliasingLevel == "High" ? 100 : key.antiAliasingLevel == "Medium" ? 50 : 0;
    if (filterStep(integerText(e.attribute(kPrefix + setting("AntiAliasingFilter")))) != wantedFilter)
        e.setAttribute(kPrefix + setting("AntiAliasingFilter"), QString::number(wantedFilter));

    setShaderBool(e, "Deinterlace", in.deinterlace);
    setShaderBool(e, "Sharpen", in.sharpen);
    setNum(e, "ClippingX1", in.positionMain.cropX1);
    setNum(e, "ClippingX2", in.positionMain.cropX2);
    setNum(e, "ClippingY1", in.positionMain.cropY1);
    setNum(e, "ClippingY2", in.positionMain.cropY2);
}

}  // namespace kvn::vmixio
