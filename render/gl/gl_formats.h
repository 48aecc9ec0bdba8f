#pragma once
// OpenGL formats of the device's texture formats.
#include "render/gpu_types.h"

#include <QtGui/qopengl.h>

namespace kvn {

struct GlFormat {
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum type;
};

// Numbers outside the list are RGBA8.
GlFormat glFormatOf(TextureFormat format);

}  // namespace kvn
