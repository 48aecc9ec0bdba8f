// One input picture through the process program: the parameter block made
// from the input's picture settings, and the plain blit that stands in for
// the program when nothing but the opacity would change (software GL runs
// every branch of the program whether it is switched on or not). Render thread.
#include "model/input_kinds.h"
#include "render/canvas.h"
#include "render/colour_text.h"
#include "render/frame_context.h"
#include "render/input_pictures.h"
#include "render/shader_blocks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace kvn {

namespace {

// Mask shapes by the number the program takes (position + 1); other texts: none.
constexpr std::string_view kMaskShapes[] = {"Ellipse", "Rounded", "Diamond", "Hexagon", "SplitLeft", "SplitRight"};

constexpr int kCurveKnots = 33;

// Counts from 1 so that 0 can mean no mask: "Diamond" at position 2 gives 3, an unknown text 0.
int maskShapeNumber(const std::string& shape)
{
    const auto* it = std::find(std::begin(kMaskShapes), std::end(kMaskShapes), shape);
    return it == std::end(kMaskShapes) ? 0 : int(it - std::begin(kMaskShapes)) + 1;
}

// Gain rests at 1, everything else at 0, compared exactly. The colour match is not looked at here;
// setCorrection weighs it separately.
bool neutralCorrection(const ColourCorrection& cc)
{
    const auto zeros = [](const std::array<double, 3>& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; };
    return zeros(cc.lift) && cc.liftY == 0 && zeros(cc.gamma) && cc.gammaY == 0 && cc.gain[0] == 1 && cc.gain[1] == 1
           && cc.gain[2] == 1 && cc.gainY == 1 && cc.hue == 0 && cc.saturation == 0;
}

// The key's edge width.
float keySoftness(const ColourKey& key)
{
    if (!key.antiAliasing)
        return 0.03f;
    if (key.antiAliasingLevel == "High")
        return 0.12f;
    // Any level text other than High or Medium gets the narrowest of the three anti-aliased edges.
    return key.antiAliasingLevel == "Medium" ? 0.08f : 0.05f;
}

// Writes only as many elements as there are values and leaves the rest as they were; there must be
// no more values than N.
template <std::size_t N>
void setVec(float (&out)[N], std::initializer_list<double> values)
{
    std::size_t i = 0;
    for (const double v : values)
        out[i++] = float(v);
}

void setCorrection(ProcessBlock& b, const ColourCorrection& cc)
{
    setVec(b.lift, {cc.lift[0], cc.lift[1], cc.lift[2], cc.liftY});
    setVec(b.gamma, {cc.gamma[0], cc.gamma[1], cc.gamma[2], cc.gammaY});
    setVec(b.gain, {cc.gain[0], cc.gain[1], cc.gain[2], cc.gainY});
    b.hue = float(cc.hue * std::numbers::pi / 180.0);
    b.ccSat = float(cc.saturation);
    const ColourMatch& match = cc.match;
    // A matrix of any other length is replaced by the identity, so a match with curves alone
    // leaves the matrix step without effect.
    const bool matrix = match.matrix.size() == 9;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            b.match[row][col] = matrix ? float(match.matrix[std::size_t(row * 3 + col)]) : (row == col ? 1.0f : 0.0f);
    const bool curves = match.curves.size() == 3 * kCurveKnots;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kCurveKnots; ++i) {
            // The three curves follow each other without padding, four knots to a row: the first
            // knot of the second curve is number 33, at row 8, column 1. Without usable curves
            // each is the straight line from 0 to 1.
            const int at = c * kCurveKnots + i;
            b.curve[at / 4][at % 4] = curves ? float(match.curves[std::size_t(at)]) : float(i) / float(kCurveKnots - 1);
        }
    // Either half is enough for a match, since the missing one was filled with its identity above.
    // With a match in use the correction stays on even when its own controls are neutral.
    const bool matchInUse = cc.on && match.enabled && (matrix || curves);
    b.matchOn = matchInUse ? 1 : 0;
    b.ccOn = cc.on && (matchInUse || !neutralCorrection(cc)) ? 1 : 0;
}

void setKey(ProcessBlock& b, const ColourKey& key, bool keyFill)
{
    const auto colour = colourFromText(key.colour);
    setVec(b.keyColourTol, {colour[0], colour[1], colour[2], key.chromaKey});
    // The first three elements stay 0 while the key is off; the fourth is the edge width and is
    // set either way.
    if (key.enabled)
        setVec(b.keyRGBSoft, {key.red, key.green, key.blue});
    b.keyRGBSoft[3] = keySoftness(key);
    b.spill = key.chromaFilter ? float(std::clamp(key.chromaFilterAmount, 0.0, 1.0)) : 0.3f;
    // Set whether or not the key is enabled, which is why onlyOpacity tests it apart from keyOn.
    b.luma = float(key.lumaKey);
    b.keyOn = key.enabled ? 1 : 0;
    b.keyFill = keyFill ? 1 : 0;
}

void setMask(ProcessBlock& b, const MaskState& mask, const Placement& at, int pw, int ph)
{
    // The mask is measured on the part left by the crop. The lower limit keeps a crop of no width
    // or height from dividing by zero.
    const double cropW = std::max(double(at.u1 - at.u0), 1e-6);
    const double cropH = std::max(double(at.v1 - at.v0), 1e-6);
    b.maskShape = maskShapeNumber(mask.shape);
    b.maskInvert = mask.invert ? 1 : 0;
    b.maskCX = float(mask.x);
    b.maskCY = float(mask.y);
    b.maskW = float(std::max(mask.w, 0.001));
    b.maskH = float(std::max(mask.h, 0.001));
    b.maskFeather = float(std::clamp(mask.feather, 0.0, 0.5));
    b.maskRadius = float(std::clamp(mask.radius, 0.0, 1.0));
    // Width to height of the kept part in pixels: the left half of a 1920x1080 picture gives 960 /
    // 1080, about 0.89.
    b.maskAspect = float((cropW * pw) / (cropH * ph));
    // One picture line as a share of the kept height: 1080 lines cropped to half give 1/540. It
    // never exceeds 1.
    b.maskPx = float(1.0 / std::max(ph * cropH, 1.0));
    b.maskAngle = float(std::clamp(mask.angle, -180.0, 180.0));
}

void setAdjust(ProcessBlock& b, const ColourAdjust& adjust)
{
    setVec(b.rgbSat, {adjust.red, adjust.green, adjust.blue, adjust.saturation});
    setVec(b.stretch, {adjust.blackStretch / 255.0, adjust.whiteStretch / 255.0});
    b.alpha = float(adjust.alpha / 255.0);
    b.rec601 = adjust.rec601to709 ? 1 : 0;
    // At the full 0 to 255 range the levels stay 0, 0 in the zeroed block, which onlyOpacity reads
    // as switched off.
    if (adjust.blackLevel > 0 || adjust.whiteLevel < 255) {
        // Black stops at 254 so that black + 1 is still a valid lower limit for white. White ends
        // at least one step above: black 100 with white 50 gives 100 and 101.
        const double black = std::clamp(adjust.blackLevel, 0.0, 254.0);
        setVec(b.levels, {black / 255.0, std::clamp(adjust.whiteLevel, black + 1, 255.0) / 255.0});
    }
}

// Everything switched off but the opacity: a blit draws the same pixels.
bool onlyOpacity(const ProcessBlock& b)
{
    // The comparisons are exact and rely on a block that started zeroed. An effect added to the
    // block needs its test here too, or pictures using it alone would be drawn by the blit without
    // it.
    return b.deint == 0 && !b.mirror && !b.sharpen && b.stretch[0] == 0 && b.stretch[1] == 1 && b.rgbSat[0] == 0
           && b.rgbSat[1] == 0 && b.rgbSat[2] == 0 && b.rgbSat[3] == 0 && !b.rec601 && !b.ccOn && !b.keyOn
           && !(b.luma > 0) && !b.keyFill && b.maskShape == 0 && !(b.levels[1] > b.levels[0]);
}

}  // namespace

// Gives 0 for off, 1 for blend, 2 for discard and 3 or 4 for motion adaptive, by the setting for
// the input's kind. A fresh motion-adaptive picture also sets settling_, so asking through
// plainPicture has that effect as well.
int InputPictures::deinterlaceMode(const InputState& input, int pictureHeight, bool stale)
{
    if (!input.deinterlace)
        return 0;
    const bool live = inputKind(input.type).deinterlace == DeinterlaceSetting::Camera;
    switch (live ? frame_.settings().deintCamera : frame_.settings().deintVideo) {
    case DeinterlaceMode::None: return 0;
    case DeinterlaceMode::Blend: return 1;
    case DeinterlaceMode::Discard: return 2;
    case DeinterlaceMode::MotionAdaptive: break;
    }
    // Motion adaptive: NTSC-height pictures lead with the other field, and a
    // picture shown again shows its other field, so the next frame differs.
    if (!stale)
        settling_ = true;
    const bool otherField = pictureHeight == 480 || pictureHeight == 486;
    // The two conditions cancel out: a fresh 1080-line picture gives 3 and its repeat 4, a fresh
    // 480-line one 4 and its repeat 3.
    return 3 + ((otherField ? 1 : 0) ^ (stale ? 1 : 0));
}

// Fills just what onlyOpacity reads, so the mask's shape is enough and its geometry is left out.
// It must set the same switches as drawProcessed, or the two would disagree on whether a picture
// needs the program. Full opacity is asked for as well.
bool InputPictures::plainPicture(const InputState& input, int pictureHeight, bool stale)
{
    ProcessBlock b{};
    setCorrection(b, input.colourCorrection);
    setKey(b, input.colourKey, false);
    setAdjust(b, input.colourAdjust);
    b.maskShape = maskShapeNumber(input.mask.shape);
    b.mirror = input.mirror ? 1 : 0;
    b.sharpen = input.sharpen ? 1 : 0;
    b.deint = deinterlaceMode(input, pictureHeight, stale);
    return onlyOpacity(b) && b.alpha == 1.0f;
}

// Draws nothing without a device or a picture. The whole block is filled before the choice between
// blit and program, because that choice is read from the block.
void InputPictures::drawProcessed(GpuTex* picture, const InputState& input, const Placement& at, GpuTex* keyFill,
                                  int pw, int ph, bool stale, float opacity)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !picture)
        return;
    ProcessBlock b{};
    setCorrection(b, input.colourCorrection);
    setKey(b, input.colourKey, keyFill != nullptr);
    setMask(b, input.mask, at, pw, ph);
    setAdjust(b, input.colourAdjust);
    // Has to follow setAdjust, which overwrites alpha: an adjustment of 128 drawn at opacity 0.5
    // ends near 0.25.
    b.alpha *= std::clamp(opacity, 0.0f, 1.0f);
    b.texel[0] = 1.0f / float(pw < 2 ? 1 : pw);
    b.texel[1] = 1.0f / float(ph < 2 ? 1 : ph);
    b.srcPremult = 1;  // every converted picture is premultiplied
    b.mirror = input.mirror ? 1 : 0;
    b.sharpen = input.sharpen ? 1 : 0;
    b.deint = deinterlaceMode(input, ph, stale);

    // Both paths take the tilt, so it does not force the program.
    const auto rotX = float(input.positionMain.rotateX * std::numbers::pi / 180.0);
    const auto rotY = float(input.positionMain.rotateY * std::numbers::pi / 180.0);
    if (onlyOpacity(b)) {
        BlitParams params = blitAt(at);
        params.opacity = b.alpha;
        params.rotX = rotX;
        params.rotY = rotY;
        canvas_.blit(picture, at.transform, params);
        return;
    }
    // Without a key fill the picture itself takes the second texture's place, with keyFill 0 in
    // the block.
    gpu->draw(GpuProgram::Process, quadOf(at.transform, at.u0, at.v0, at.u1, at.v1, rotX, rotY), &b, int(sizeof b),
              {picture, keyFill ? keyFill : picture}, true);
}

}  // namespace kvn
