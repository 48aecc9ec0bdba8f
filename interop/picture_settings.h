#pragma once
// An input's picture processing as the vendor keeps it on its Input element:
// "VideoShader_" attributes (colour adjustment and correction, colour and
// luma key, deinterlace, sharpen, crop) and KeyFill, converted between the
// vendor's scales and ours. Writing changes an attribute only when our value
// no longer matches it. Plain values, never fail.
#include "interop/xml_tree.h"

namespace kvn {
struct InputState;
}

namespace kvn::vmixio {

void readPictureSettings(const XNode& element, InputState& input);
void writePictureSettings(XNode& element, const InputState& input);

// The attribute "VideoShader_" + setting.
double readShaderNumber(const XNode& element, const QString& setting, double fallback);
void writeShaderNumber(XNode& element, const QString& setting, double value);
// A 0..1 value the vendor keeps as 0..255, rewritten only when it is more
// than half a step from the stored one.
void writeShaderByte(XNode& element, const QString& setting, double value);

}  // namespace kvn::vmixio
