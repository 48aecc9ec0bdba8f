// Retained textures and window outputs of the OpenGL device: a screen
// thread draws the compositor's textures into a full-screen window with a
// small program of its own, in a context that shares textures with the
// device's and waits on the GPU (never the CPU) for the render thread's fence.
#include "render/gl/gl_gpu.h"
#include "render/gl/gl_window_output.h"

#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Corners in triangle-strip order; the vertex stage uses them as uv too.
constexpr float kWindowQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
out vec2 v_uv;
void main()
{
    v_uv = a_pos;
    gl_Position = vec4(a_pos * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A box filter of up to 4 x 4 taps across one output pixel, for downscaling.
const char* const kFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tex;
uniform vec2 texel;
uniform vec2 taps;
uniform float limited;
void main()
{
    int nx = int(taps.x);
    int ny = int(taps.y);
    vec4 c = vec4(0.0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            c += texture(tex, v_uv + vec2((float(i) + 0.5) / float(nx) - 0.5, (float(j) + 0.5) / float(ny) - 0.5) * texel);
    c /= float(nx * ny);
    vec3 rgb = c.rgb;
    if (limited > 0.5)
        rgb = 16.0 / 255.0 + rgb * 219.0 / 255.0;
    o_colour = vec4(rgb, 1.0);
}
)";

int tapsFor(int source, int shown)
{
    return std::clamp(int(std::ceil(double(source) / std::max(1, shown) - 0.01)), 1, 4);
}

GlWindowOutput* outputOf(void* output) { return static_cast<GlWindowOutput*>(output); }

bool compileStage(QOpenGLFunctions_3_3_Core& gl, GLuint shader, const char* source)
{
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return true;
    char log[1024] = {};
    gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    qWarning("GPU: fullscreen shader: %s", log);
    return false;
}

// The window program and its geometry; false (output failed) when it cannot be built.
bool buildProgram(GlWindowOutput& out)
{
    // Needs the output's context current. The functions belong to that context, so
    // closeWindowOutput clears the pointer along with it.
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(out.context);
    if (!gl || !gl->initializeOpenGLFunctions())
        return false;
    const GLuint vertex = gl->glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gl->glCreateShader(GL_FRAGMENT_SHADER);
    // A failed vertex stage skips the fragment stage; both shader objects are deleted below either
    // way.
    const bool compiled = compileStage(*gl, vertex, kVertex) && compileStage(*gl, fragment, kFragment);
    GLint linked = 0;
    GLuint program = 0;
    if (compiled) {
        program = gl->glCreateProgram();
        gl->glAttachShader(program, vertex);
        gl->glAttachShader(program, fragment);
        gl->glBindAttribLocation(program, 0, "a_pos");
        gl->glLinkProgram(program);
        gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // Shaders attached to a program are only marked here and go when the program does.
    gl->glDeleteShader(vertex);
    gl->glDeleteShader(fragment);
    if (!compiled)
        return false;
    if (!linked) {
        gl->glDeleteProgram(program);
        qWarning("GPU: fullscreen program does not link");
        return false;
    }
    // Set only after a successful link, because present takes null functions as the sign that the
    // program must still be built.
    out.functions = gl;
    out.program = program;
    // glUniform1i writes to the program in use, so this comes first. The texture unit then stays
    // stored in the program.
    gl->glUseProgram(program);
    gl->glUniform1i(gl->glGetUniformLocation(program, "tex"), 0);
    out.texel = gl->glGetUniformLocation(program, "texel");
    out.taps = gl->glGetUniformLocation(program, "taps");
    out.limited = gl->glGetUniformLocation(program, "limited");
    gl->glGenVertexArrays(1, &out.vertexArray);
    gl->glGenBuffers(1, &out.vertexBuffer);
    // The vertex array records the buffer bound at the time of glVertexAttribPointer, so both
    // binds must precede it.
    gl->glBindVertexArray(out.vertexArray);
    gl->glBindBuffer(GL_ARRAY_BUFFER, out.vertexBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof kWindowQuad, kWindowQuad, GL_STATIC_DRAW);
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // A sampler object overrides the filtering stored in the texture, so the device's shared
    // texture keeps its own settings.
    gl->glGenSamplers(1, &out.sampler);
    gl->glSamplerParameteri(out.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glSamplerParameteri(out.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glSamplerParameteri(out.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glSamplerParameteri(out.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

}  // namespace

// Fits the picture to the area's full width first, and to its height if that comes out too tall,
// then centres it. A 1440 x 1080 picture in a 1920 x 1080 window would be 1440 high at full width,
// so it becomes 1440 x 1080 at x = 240.
WindowViewport fitWindowViewport(int width, int height, int x, int y, int areaWidth, int areaHeight, int sourceWidth,
                                 int sourceHeight)
{
    int aw = width;
    int ah = height;
    if (areaWidth >= 1 && areaHeight >= 1) {
        // Clamping the corner into the window first leaves at least one pixel for the area when
        // the window has one.
        x = std::clamp(x, 0, std::max(width - 1, 0));
        y = std::clamp(y, 0, std::max(height - 1, 0));
        aw = std::min(width - x, areaWidth);
        ah = std::min(height - y, areaHeight);
    } else {
        x = y = 0;
    }
    const double k = double(std::max(1, sourceWidth)) / double(std::max(1, sourceHeight));
    int vw = aw;
    int vh = int(std::lround(aw / k));
    if (vh > ah) {
        vw = int(std::lround(ah * k));
        vh = ah;
    }
    WindowViewport v;
    v.x = x + (aw - vw) / 2;
    // Flips the area to a bottom-left origin: in a window 1080 high, an area at y = 100 and 540
    // high starts at 1080 - 540 - 100 = 440. Half the spare height is then added.
    v.y = height - ah - y + (ah - vh) / 2;
    v.width = vw;
    v.height = vh;
    v.tapsX = tapsFor(sourceWidth, vw);
    v.tapsY = tapsFor(sourceHeight, vh);
    return v;
}

std::shared_ptr<void> GlGpu::retain(GpuTex* texture)
{
    if (!texture || !context_ || !gl_ || !makeCurrent())
        return {};
    // The fence covers the commands issued so far in the device's context, so call this after the
    // work that draws the texture has been issued.
    auto* record = new GlRetained{static_cast<GlTex*>(texture)->name,
                                  gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)};
    // Without the flush the fence might never reach the GPU, and a wait for it in another context
    // might not end.
    gl_->glFlush();
    // The last handle may be dropped on a thread without the device's context, so the deleter only
    // queues the fence for deleteRetiredFences. It uses this, so the handle must not outlive the
    // device.
    return std::shared_ptr<void>(record, [this](void* p) {
        auto* retained = static_cast<GlRetained*>(p);
        if (retained->fence) {
            std::lock_guard lock(retiredFencesMutex_);
            retiredFences_.push_back(retained->fence);
        }
        delete retained;
    });
}

void GlGpu::deleteRetiredFences()
{
    // Swapping the list out keeps the lock short: handles can be dropped elsewhere while the GL
    // deletions run.
    std::vector<GLsync> fences;
    {
        std::lock_guard lock(retiredFencesMutex_);
        fences.swap(retiredFences_);
    }
    for (GLsync fence : fences)
        gl_->glDeleteSync(fence);
}

void* GlGpu::newWindowOutput(QWindow* window)
{
    if (!window || !context_ || window->surfaceType() != QSurface::OpenGLSurface)
        return nullptr;
    // Only the record is made here; the context and program wait for the first present, on the
    // thread that uses them.
    auto* out = new GlWindowOutput;
    out->window = window;
    return out;
}

void GlGpu::setOutputSize(void* output, int width, int height)
{
    if (GlWindowOutput* out = outputOf(output)) {
        out->width.store(std::max(1, width));
        out->height.store(std::max(1, height));
    }
}

void GlGpu::setOutputArea(void* output, int x, int y, int width, int height)
{
    // Stored as given; the next present has fitWindowViewport clamp the corner and interpret the
    // size.
    if (GlWindowOutput* out = outputOf(output)) {
        out->x.store(x);
        out->y.store(y);
        out->areaWidth.store(width);
        out->areaHeight.store(height);
    }
}

bool GlGpu::present(void* output, const std::shared_ptr<void>& retained, int sourceWidth, int sourceHeight,
                    bool limited)
{
    GlWindowOutput* out = outputOf(output);
    // A failure to create the context or program is final, whereas a missing picture or window
    // leaves later calls free to succeed.
    if (!out || !retained || out->failed || !out->window)
        return false;
    if (!out->context) {
        out->context = new QOpenGLContext;
        out->context->setFormat(out->window->requestedFormat());
        QOpenGLContext* share = QOpenGLContext::globalShareContext();
        // Sharing is what makes the retained texture name and fence valid in this context.
        out->context->setShareContext(share ? share : context_);
        // create can succeed without sharing, in which case shareContext is null, so both are
        // tested.
        if (!out->context->create() || !out->context->shareContext()) {
            out->failed = true;
            qWarning("GPU: no OpenGL context sharing the engine's pictures for a fullscreen output");
            delete out->context;
            out->context = nullptr;
            return false;
        }
    }
    // The platform window may not exist yet or may be gone; failed stays unset so that a later
    // call can try again.
    if (!out->window->handle() || !out->context->makeCurrent(out->window))
        return false;
    if (!out->functions && !buildProgram(*out)) {
        out->failed = true;
        return false;
    }
    QOpenGLFunctions_3_3_Core& gl = *out->functions;
    const auto* picture = static_cast<const GlRetained*>(retained.get());
    // Queues the wait in this context's command stream, so it must come before the draw that
    // samples the texture.
    if (picture->fence)
        gl.glWaitSync(picture->fence, 0, GL_TIMEOUT_IGNORED);

    // Each size is read once, so the clear and the fitted picture agree even if the window is
    // resized meanwhile.
    const int width = out->width.load();
    const int height = out->height.load();
    const WindowViewport v = fitWindowViewport(width, height, out->x.load(), out->y.load(), out->areaWidth.load(),
                                               out->areaHeight.load(), sourceWidth, sourceHeight);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, out->context->defaultFramebufferObject());
    // The scissor box would also limit glClear, and the bars must be cleared up to the window's
    // edges.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_BLEND);
    gl.glViewport(0, 0, width, height);
    // The clear bypasses the shader's range conversion, so limited black has to be given here.
    const float grey = limited ? 16.0f / 255.0f : 0.0f;
    gl.glClearColor(grey, grey, grey, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glViewport(v.x, v.y, v.width, v.height);
    gl.glUseProgram(out->program);
    // The size of one output pixel in uv. With two taps the shader samples at -0.25 and +0.25 of
    // it around the centre. The guard covers a very thin picture whose fitted side rounds to 0.
    gl.glUniform2f(out->texel, 1.0f / float(std::max(1, v.width)), 1.0f / float(std::max(1, v.height)));
    gl.glUniform2f(out->taps, float(v.tapsX), float(v.tapsY));
    gl.glUniform1f(out->limited, limited ? 1.0f : 0.0f);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, picture->texture);
    gl.glBindSampler(0, out->sampler);
    gl.glBindVertexArray(out->vertexArray);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // A texture left bound here would keep its storage alive after the device deletes it.
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    out->context->swapBuffers(out->window);
    return true;
}

void GlGpu::closeWindowOutput(void* output)
{
    GlWindowOutput* out = outputOf(output);
    if (!out || !out->context)
        return;
    // GL names can be deleted only with the context current, which takes a window that still has
    // its platform handle.
    if (out->functions && out->window && out->window->handle() && out->context->makeCurrent(out->window)) {
        QOpenGLFunctions_3_3_Core& gl = *out->functions;
        if (out->sampler)
            gl.glDeleteSamplers(1, &out->sampler);
        if (out->vertexBuffer)
            gl.glDeleteBuffers(1, &out->vertexBuffer);
        if (out->vertexArray)
            gl.glDeleteVertexArrays(1, &out->vertexArray);
        if (out->program)
            gl.glDeleteProgram(out->program);
        out->context->doneCurrent();
    }
    // With context and functions cleared, a later present builds everything anew, unless failed is
    // set.
    out->sampler = out->vertexBuffer = out->vertexArray = out->program = 0;
    delete out->context;
    out->context = nullptr;
    out->functions = nullptr;
}

// Frees the record alone. It does not delete the context, which is why closeWindowOutput has to
// run first.
void GlGpu::deleteWindowOutput(void* output) { delete outputOf(output); }

}  // namespace kvn
