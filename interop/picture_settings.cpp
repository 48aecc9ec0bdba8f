/*
 * Converts an input's picture values between the "VideoShader_" attributes (and KeyFill) of its
 * element and an InputState, in both directions. Reading applies a scale or offset per setting and
 * falls back to a neutral value where the element gives no number; writing applies the inverse and
 * compares with what is stored first, so an untouched setting keeps its text. The two directions
 * have to change together, as a scale altered in one alone would shift the value at every round
 * trip. Key colour, hue and anti-aliasing level lose detail when read, so they are compared in our
 * terms before a write.
 */
#include "interop/picture_settings.h"

#include "interop/conversions.h"
#include "interop/function_elements.h"
#include "interop/element_setters.h"

#include "model/input_state.h"

#include <cmath>
#include <cstdint>

namespace kvn::vmixio {

namespace {

const QString kShaderPrefix = QStringLiteral("VideoShader_");
// Counts as no fill input: reading leaves keyFillInput unset for it, and writing treats it like a
// missing attribute.
const QString kNoFill = QString::fromLatin1(kNilKey);
const QString kKeyFill = QStringLiteral("KeyFill");
constexpr const char* kShaderRgb[3] = {"R", "G", "B"};

QString shaderSetting(const char* name) { return QString::fromLatin1(name); }
double shaderNum(const XNode& e, const char* name, double fallback) { return readShaderNumber(e, shaderSetting(name), fallback); }
void setShaderNum(XNode& e, const char* name, double value) { writeShaderNumber(e, shaderSetting(name), value); }
bool shaderBool(const XNode& e, const char* name) { return parseBool(e.attribute(kShaderPrefix + shaderSetting(name)), false); }
void setShaderBool(XNode& e, const char* name, bool value) { setBoolAttributeIfChanged(e, kShaderPrefix + shaderSetting(name), value); }
// The pointer returned is into buffer and holds until the next call with the same buffer, so the
// callers use the name at once. Base "CCLift" with i = 1 gives "CCLiftG".
const char* shaderComponent(const char* base, int i, QByteArray& buffer) {
    buffer = QByteArray(base) + kShaderRgb[i];
    return buffer.constData();
}

// The key colour's ARGB number; 0 means no key.
std::int64_t keyNumber(const XNode& e) {
    const double k = shaderNum(e, "ColorKey", 0);
    // The bound keeps the cast to 64 bits defined, whose limit is about 9.22e18; a larger number
    // counts as no key. Fractions are cut, so 0.7 is no key either.
    return std::abs(k) < 9.2e18 ? std::int64_t(std::trunc(k)) : 0;
}


// The anti-aliasing filter's level as the vendor's 0, 50 or 100.
int filterStep(int n) { return n >= 100 ? 100 : n >= 50 ? 50 : 0; }

}  // namespace

double readShaderNumber(const XNode& e, const QString& name, double fallback) {
    return finiteNumber(e.attribute(kShaderPrefix + name), fallback);
}

void writeShaderNumber(XNode& e, const QString& name, double value) { setNumberAttributeIfChanged(e, kShaderPrefix + name, value); }

void writeShaderByte(XNode& e, const QString& name, double value) {
    const double old = readShaderNumber(e, name, 0);
    // With 100 stored (0.3922), a value of 0.393 is within half a step and leaves the attribute
    // alone, while 0.4 writes 102. A missing attribute compares as 0, so a value of 0 does not add
    // one.
    if (std::abs(old / 255 - value) > 1.0 / 510) writeShaderNumber(e, name, std::round(value * 255));
}

// Most fields are set even when their attribute is missing. Key colour, fill input, chromaKey and
// chromaFilterAmount are the exceptions: they keep what the input had when the element says
// nothing about them.
void readPictureSettings(const XNode& e, InputState& in) {
    ColourAdjust& ca = in.colourAdjust;
    ca.red = shaderNum(e, "Red", 0);
    ca.green = shaderNum(e, "Green", 0);
    ca.blue = shaderNum(e, "Blue", 0);
    // The attribute is a factor around 1, ours an offset around 0: 1.25 reads as 0.25.
    ca.saturation = shaderNum(e, "Saturation", 1) - 1;
    // Black, white and alpha go from 0..1 to 0..255 without rounding (0.5 gives 127.5), so
    // dividing by 255 on writing gets the stored number back.
    ca.blackStretch = shaderNum(e, "Black", 0) * 255;
    ca.whiteStretch = shaderNum(e, "White", 1) * 255;
    ca.alpha = shaderNum(e, "Alpha", 1) * 255;
    ca.premultiplied = shaderBool(e, "PremultipliedAlpha");
    ca.rec601to709 = shaderBool(e, "Rec601Fix");

    ColourCorrection& cc = in.colourCorrection;
    QByteArray b;
    for (int i = 0; i < 3; ++i) {
        cc.lift[i] = shaderNum(e, shaderComponent("CCLift", i, b), 0);
        const double v = shaderNum(e, shaderComponent("CCGamma", i, b), 1);
        // The stored factor is the reciprocal of our offset plus one: 2 reads as 1 / 2 - 1 = -0.5,
        // and writing gives 1 / 0.5 = 2. Zero or less has no usable reciprocal and reads as the
        // neutral 0.
        cc.gamma[i] = v > 0 ? 1 / v - 1 : 0;
        cc.gain[i] = shaderNum(e, shaderComponent("CCGain", i, b), 1);
    }
    cc.saturation = shaderNum(e, "Saturation2", 0);
    // Stored as a fraction of 180 and rounded to two decimals here: 0.3333 is 59.994 and reads as
    // 59.99.
    cc.hue = std::round(shaderNum(e, "Hue", 0) * 180 * 100) / 100;

    ColourKey& key = in.colourKey;
    const std::int64_t k = keyNumber(e);
    key.enabled = k != 0;
    // The number may be stored as a negative 32-bit value; the cast keeps its low 32 bits, so
    // -16711936 becomes 4278255360, the ARGB bits FF00FF00.
    if (k != 0) key.colour = argbToColour(std::int64_t(std::uint32_t(k))).toStdString();
    key.red = shaderNum(e, "ToleranceRed", 0) / 255;
    key.green = shaderNum(e, "ToleranceGreen", 0) / 255;
    key.blue = shaderNum(e, "ToleranceBlue", 0) / 255;
    // Without a key and without a stored gap the input keeps the amount it had, instead of getting
    // 0.
    if (const double gap = shaderNum(e, "ToleranceGreenGap", 0); key.enabled || gap != 0) key.chromaKey = gap / 255;
    if (const QString fill = e.attribute(kKeyFill); !fill.isEmpty() && fill != kNoFill) key.keyFillInput = fill.toStdString();
    key.chromaFilter = shaderBool(e, "GreenFilter");
    // The same rule for the filter amount, where a stored 1 counts as nothing set.
    if (const double amount = shaderNum(e, "GreenFilterTransparencyThreshold", 1); key.enabled || key.chromaFilter || amount != 1)
        key.chromaFilterAmount = amount;
    key.lumaKey = shaderNum(e, "LumaKeyThreshold", 0);
    key.antiAliasing = shaderBool(e, "AntiAliasing");
    const double n = std::trunc(shaderNum(e, "AntiAliasingFilter", 0));
    // Values between the levels fall to the one below: 75 reads as Medium, 49 as Low. filterStep
    // has the same limits and must keep them.
    key.antiAliasingLevel = n >= 100 ? "High" : n >= 50 ? "Medium" : "Low";

    in.deinterlace = shaderBool(e, "Deinterlace");
    in.sharpen = shaderBool(e, "Sharpen");
    in.positionMain.cropX1 = shaderNum(e, "ClippingX1", 0);
    in.positionMain.cropX2 = shaderNum(e, "ClippingX2", 1);
    in.positionMain.cropY1 = shaderNum(e, "ClippingY1", 0);
    in.positionMain.cropY2 = shaderNum(e, "ClippingY2", 1);
}

void writePictureSettings(XNode& e, const InputState& in) {
    const ColourAdjust& ca = in.colourAdjust;
    setShaderNum(e, "Red", ca.red);
    setShaderNum(e, "Green", ca.green);
    setShaderNum(e, "Blue", ca.blue);
    setShaderNum(e, "Saturation", ca.saturation + 1);
    setShaderNum(e, "Black", ca.blackStretch / 255);
    setShaderNum(e, "White", ca.whiteStretch / 255);
    setShaderNum(e, "Alpha", ca.alpha / 255);
    setShaderBool(e, "PremultipliedAlpha", ca.premultiplied);
    setShaderBool(e, "Rec601Fix", ca.rec601to709);

    const ColourCorrection& cc = in.colourCorrection;
    QByteArray b;
    for (int i = 0; i < 3; ++i) setShaderNum(e, shaderComponent("CCLift", i, b), cc.lift[i]);
    // A factor of 1 / (offset + 1), kept at 20 or below.
    for (int i = 0; i < 3; ++i) setShaderNum(e, shaderComponent("CCGamma", i, b), 1 / std::max(cc.gamma[i] + 1, 0.05));
    for (int i = 0; i < 3; ++i) setShaderNum(e, shaderComponent("CCGain", i, b), cc.gain[i]);
    setShaderNum(e, "Saturation2", cc.saturation);
    // Compared on our scale because reading rounds: a stored 0.3333 is 0.004 away from the 59.99
    // it was read as, so the attribute keeps its digits.
    if (std::abs(shaderNum(e, "Hue", 0) * 180 - cc.hue) > 0.01) setShaderNum(e, "Hue", cc.hue / 180);

    const ColourKey& key = in.colourKey;
    const std::int64_t k = keyNumber(e);
    const QString keyName = kShaderPrefix + shaderSetting("ColorKey");
    if (key.enabled) {
        const QString colour = QString::fromStdString(key.colour).toUpper();
        // The stored number stays in whatever form it has while it still gives the show's colour.
        // The comparison is by text, hence the upper case above; a new colour is written with
        // alpha 255.
        if (!(k != 0 && argbToColour(std::int64_t(std::uint32_t(k))) == colour))
            e.setAttribute(keyName, QString::number(colourToArgb(colour, 255)));
    } else if (k != 0) {
        // Turned off by writing 0, which keyNumber reads as no key; an attribute that is missing
        // or already 0 is not touched.
        e.setAttribute(keyName, QStringLiteral("0"));
    }
    writeShaderByte(e, shaderSetting("ToleranceRed"), key.red);
    writeShaderByte(e, shaderSetting("ToleranceGreen"), key.green);
    writeShaderByte(e, shaderSetting("ToleranceBlue"), key.blue);
    // As on reading, the gap belongs to an enabled key: with the key off, the stored gap stays.
    if (key.enabled) writeShaderByte(e, shaderSetting("ToleranceGreenGap"), key.chromaKey);

    QString current = e.attribute(kKeyFill);
    // Both forms of "no fill" compare as empty, so an element without a fill is not changed for a
    // show without one.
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
    if (key.enabled || key.chromaFilter) setShaderNum(e, "GreenFilterTransparencyThreshold", key.chromaFilterAmount);
    setShaderNum(e, "LumaKeyThreshold", key.lumaKey);
    setShaderBool(e, "AntiAliasing", key.antiAliasing);
    const int wantedFilter = key.antiAliasingLevel == "High" ? 100 : key.antiAliasingLevel == "Medium" ? 50 : 0;
    // Compared by level, so a stored 75 stays while the show says Medium. A level text other than
    // High or Medium writes 0.
    if (filterStep(integerText(e.attribute(kShaderPrefix + shaderSetting("AntiAliasingFilter")))) != wantedFilter)
        e.setAttribute(kShaderPrefix + shaderSetting("AntiAliasingFilter"), QString::number(wantedFilter));

    setShaderBool(e, "Deinterlace", in.deinterlace);
    setShaderBool(e, "Sharpen", in.sharpen);
    setShaderNum(e, "ClippingX1", in.positionMain.cropX1);
    setShaderNum(e, "ClippingX2", in.positionMain.cropX2);
    setShaderNum(e, "ClippingY1", in.positionMain.cropY1);
    setShaderNum(e, "ClippingY2", in.positionMain.cropY2);
}

}  // namespace kvn::vmixio
