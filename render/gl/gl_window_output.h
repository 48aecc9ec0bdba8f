#pragma once
// A full-screen output's window as the OpenGL device draws into it: the
// record behind a window-output pointer, and the fitting of a picture into
// the window's area. Only render/gl and its tests include this.
#include <QOpenGLFunctions_3_3_Core>

#include <atomic>
#include <cstdint>

class QOpenGLContext;
class QWindow;

namespace kvn {

// The record behind a retained handle; it does not own the texture.
struct GlRetained {
    GLuint texture = 0;
    GLsync fence = nullptr;
};

struct GlWindowOutput {
    QWindow* window = nullptr;
    // Written by the window's thread, read by the screen thread.
    std::atomic<std::int32_t> width{1}, height{1};
    std::atomic<std::int32_t> x{0}, y{0}, areaWidth{0}, areaHeight{0};
    // The screen thread's own: the context shares textures with the device.
    QOpenGLContext* context = nullptr;
    QOpenGLFunctions_3_3_Core* functions = nullptr;  // set once the program is built
    GLuint program = 0, vertexArray = 0, vertexBuffer = 0, sampler = 0;
    GLint texel = -1, taps = -1, limited = -1;
    bool failed = false;  // final: every later present returns false
};

// Where a picture of sourceWidth x sourceHeight goes in a window of
// width x height whose area is (x, y, areaWidth, areaHeight), top-left
// origin: the GL viewport (bottom-left origin) and the box filter's taps.
struct WindowViewport {
    int x = 0, y = 0, width = 0, height = 0;
    int tapsX = 1, tapsY = 1;
    bool operator==(const WindowViewport&) const = default;
};
WindowViewport fitWindowViewport(int width, int height, int x, int y, int areaWidth, int areaHeight, int sourceWidth,
                                 int sourceHeight);

}  // namespace kvn
