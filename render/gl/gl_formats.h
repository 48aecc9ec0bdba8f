#pragma once
// OpenGL formats of the device's texture formats (GpuFormat).
#include <QtGui/qopengl.h>

namespace kvn {

struct GlFormat {
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum type;
};

// Unknown numbers are RGBA8.
GlFormat glFormatOf(int format);

}  // namespace kvn
