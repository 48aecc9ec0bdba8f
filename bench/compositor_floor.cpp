/*
 * Renders a set of video pictures with plain OpenGL 3.3 on a context of its own and reads the
 * result back as NV12 and BGRA. frame() and frameI420() upload and convert the pictures to RGBA
 * textures, then hand over to compose(), which draws output and preview, the optional small views
 * and the readback planes. Readback is asynchronous: each composed frame leaves pack buffers and a
 * fence in a queue, and the oldest is copied to memory once more than three are waiting. The
 * results therefore lag behind the drawing until finish() drains the queue. open() has to succeed
 * before any other call.
 */
#include "compositor_floor.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <array>
#include <cstring>
#include <deque>
#include <map>

namespace kvn::bench {

namespace floorgl {

// One unit quad serves every draw. With u_rect = (-0.75, -0.25, 0.2, 0.2), a_pos.x runs 0 to 1 and
// lands on -0.95 to -0.55. u_flip mirrors only the texture coordinate, never the position.
const char* const kVertex = R"(#version 330
layout(location = 0) in vec2 a_pos;
uniform vec4 u_rect;  // centre and half size in clip units
uniform int u_flip;
out vec2 v_uv;
void main()
{
    v_uv = vec2(a_pos.x, u_flip != 0 ? 1.0 - a_pos.y : a_pos.y);
    gl_Position = vec4(u_rect.xy + (a_pos * 2.0 - 1.0) * u_rect.zw, 0.0, 1.0);
})";

// Limited-range BT.709 NV12 to RGBA; the pictures' top row comes first.
const char* const kConvert = R"(#version 330
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_y;
uniform sampler2D u_c;
void main()
{
    vec2 uv = vec2(v_uv.x, 1.0 - v_uv.y);
    float y = (texture(u_y, uv).r - 16.0 / 255.0) * (255.0 / 219.0);
    vec2 c = (texture(u_c, uv).rg - 128.0 / 255.0) * (255.0 / 224.0);
    o = vec4(clamp(vec3(y + 1.5748 * c.y, y - 0.187324 * c.x - 0.468124 * c.y, y + 1.8556 * c.x), 0.0, 1.0), 1.0);
})";

// The same from three planes (I420, as decoders give it).
const char* const kConvertPlanar = R"(#version 330
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_y;
uniform sampler2D u_c;
uniform sampler2D u_v;
void main()
{
    vec2 uv = vec2(v_uv.x, 1.0 - v_uv.y);
    float y = (texture(u_y, uv).r - 16.0 / 255.0) * (255.0 / 219.0);
    vec2 c = (vec2(texture(u_c, uv).r, texture(u_v, uv).r) - 128.0 / 255.0) * (255.0 / 224.0);
    o = vec4(clamp(vec3(y + 1.5748 * c.y, y - 0.187324 * c.x - 0.468124 * c.y, y + 1.8556 * c.x), 0.0, 1.0), 1.0);
})";

// No mirroring here: the conversion already stored the pictures bottom row first, as OpenGL
// expects.
const char* const kBlit = R"(#version 330
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_tex;
void main() { o = texture(u_tex, v_uv); })";

// BT.709 luma weights scaled by 219/255, so they sum to about 0.859: white gives 16/255 + 0.859 =
// 235/255 and black 16/255.
const char* const kLuma = R"(#version 330
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_tex;
void main() { o = vec4(16.0 / 255.0 + dot(vec3(0.1826, 0.6142, 0.0620), texture(u_tex, v_uv).rgb), 0.0, 0.0, 1.0); })";

// u_texel is one pixel of the full-size source. A chroma texel's centre falls on the corner shared
// by four source pixels, so half a texel each way hits their centres: at width 1920, column 0
// averages pixels 0 and 1. Each row of weights sums to zero, which leaves grey at 128.
const char* const kChroma = R"(#version 330
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_tex;
uniform vec2 u_texel;
void main()
{
    vec2 h = 0.5 * u_texel;
    vec3 c = (texture(u_tex, v_uv + vec2(-h.x, -h.y)).rgb + texture(u_tex, v_uv + vec2(h.x, -h.y)).rgb
              + texture(u_tex, v_uv + vec2(-h.x, h.y)).rgb + texture(u_tex, v_uv + h).rgb) * 0.25;
    o = vec4(128.0 / 255.0 + dot(vec3(-0.1006, -0.3386, 0.4392), c), 128.0 / 255.0 + dot(vec3(0.4392, -0.3989, -0.0403), c), 0.0, 1.0);
})";

// Swaps red and blue while drawing, so that a plain GL_RGBA readback delivers the bytes in B, G,
// R, A order.
const char* const kBgra = R"(#version 330
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_tex;
void main() { o = texture(u_tex, v_uv).bgra; })";

struct Program {
    GLuint name = 0;
    GLint rect = -1;
    GLint flip = -1;
    // Stays -1 in programs without u_texel; OpenGL ignores a uniform set at location -1.
    GLint texel = -1;
};

struct Target {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

// The readbacks of one composed frame. The buffers go back to the spare lists only after the fence
// wait and the copy in retireOldest().
struct Frame {
    GLsync fence = nullptr;
    std::array<GLuint, 3> buffers{};  // luma, chroma, BGRA
    std::vector<std::pair<GLuint, int>> views;  // the small views' buffers and sizes
};

}  // namespace floorgl

using namespace floorgl;

// Layers count from 1, as 0 is the full-frame picture. Layer 1 gives (-0.75, -0.25), layer 5
// starts the second row at (-0.75, -0.75) and layer 7 gives (0.25, -0.75). Centres lie 0.5 apart
// and tiles are 0.4 wide, leaving gaps of 0.1. Layers 1 to 8 fit; a ninth would fall below the
// frame. The compositor benchmark places its layers with the same rectangles, so both change
// together.
PipRect pipRect(int layer)
{
    // Seven tiles in two rows across the lower half.
    const int column = (layer - 1) % 4;
    const int row = (layer - 1) / 4;
    return {-0.75f + 0.5f * float(column), -0.25f - 0.5f * float(row), 0.2f};
}

struct FloorRenderer::State {
    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    int width = 0;
    int height = 0;
    // Size of the input pictures; width and height above are those of the output.
    int pw = 0;
    int ph = 0;
    GLuint quadArray = 0;
    GLuint quadBuffer = 0;
    Program convert, convertPlanar, blit, luma, chroma, bgra;
    std::vector<std::array<GLuint, 2>> planes;  // luma and chroma texture of each input
    std::vector<std::array<GLuint, 3>> planarPlanes;
    FloorViews views;
    Target outputView, previewView;
    std::vector<Target> cardViews;
    std::map<int, std::vector<GLuint>> spareViews;  // pack buffers by size
    std::int64_t frames = 0;
    // Filled by both frame() and frameI420(), and read by compose() through the picture's index.
    std::vector<Target> converted;
    Target output, preview, lumaPlane, chromaPlane, bgraPlane;
    // Oldest first; compose() leaves at most three here when it returns.
    std::deque<Frame> inFlight;
    std::vector<GLuint> idle;

    // Needs gl to be set. The new program is made current because glUniform1i acts on the program
    // in use.
    Program link(const char* fragment)
    {
        const auto stage = [&](GLenum type, const char* source) {
            const GLuint s = gl->glCreateShader(type);
            gl->glShaderSource(s, 1, &source, nullptr);
            gl->glCompileShader(s);
            return s;
        };
        Program p;
        p.name = gl->glCreateProgram();
        const GLuint v = stage(GL_VERTEX_SHADER, kVertex);
        const GLuint f = stage(GL_FRAGMENT_SHADER, fragment);
        gl->glAttachShader(p.name, v);
        gl->glAttachShader(p.name, f);
        gl->glBindAttribLocation(p.name, 0, "a_pos");
        gl->glLinkProgram(p.name);
        gl->glDeleteShader(v);
        gl->glDeleteShader(f);
        gl->glUseProgram(p.name);
        p.rect = gl->glGetUniformLocation(p.name, "u_rect");
        p.flip = gl->glGetUniformLocation(p.name, "u_flip");
        p.texel = gl->glGetUniformLocation(p.name, "u_texel");
        // Texture units are fixed once: luma or the single source on 0, chroma on 1, the third
        // plane on 2. Names a program lacks yield -1 and are ignored.
        for (const char* sampler : {"u_y", "u_tex"})
            gl->glUniform1i(gl->glGetUniformLocation(p.name, sampler), 0);
        gl->glUniform1i(gl->glGetUniformLocation(p.name, "u_c"), 1);
        gl->glUniform1i(gl->glGetUniformLocation(p.name, "u_v"), 2);
        return p;
    }

    GLuint texture(int w, int h, GLenum internal, GLenum format)
    {
        GLuint t = 0;
        gl->glGenTextures(1, &t);
        gl->glBindTexture(GL_TEXTURE_2D, t);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and sample as black.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    // Leaves the new texture and framebuffer bound, so callers bind what they draw with
    // afterwards.
    Target target(int w, int h, GLenum internal, GLenum format)
    {
        Target t{texture(w, h, internal, format), 0, w, h};
        gl->glGenFramebuffers(1, &t.framebuffer);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        return t;
    }

    // The viewport goes with the framebuffer because targets differ in size: the chroma plane is
    // half the output each way.
    void bindTarget(const Target& t)
    {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        gl->glViewport(0, 0, t.width, t.height);
    }

    // Draws with whatever program, texture and target are current; p must be the program in use.
    // The default rectangle covers the whole target.
    void quad(const Program& p, PipRect r = {0, 0, 1}, bool flip = false)
    {
        gl->glUniform4f(p.rect, r.x, r.y, r.half, r.half);
        gl->glUniform1i(p.flip, flip ? 1 : 0);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Returns with the buffer bound as the pack buffer, which the glReadPixels that follows relies
    // on.
    GLuint buffer(int size)
    {
        GLuint b = 0;
        if (!idle.empty()) {
            b = idle.back();
            idle.pop_back();
            gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
            return b;
        }
        gl->glGenBuffers(1, &b);
        gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        gl->glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_READ);
        return b;
    }

    // The offset applies to out, not to the buffer, and out must already be large enough. If
    // mapping fails, out keeps its earlier bytes.
    void readInto(GLuint b, std::size_t offset, std::size_t size, std::vector<std::uint8_t>& out)
    {
        gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        if (const void* mapped = gl->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT)) {
            std::memcpy(out.data() + offset, mapped, size);
            gl->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
    }

    // Needs a non-empty queue. Blocks until the GPU is done with the oldest frame, for at most a
    // second, then copies its planes out.
    void retireOldest()
    {
        Frame f = inFlight.front();
        inFlight.pop_front();
        gl->glClientWaitSync(f.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        gl->glDeleteSync(f.fence);
        const std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
        readInto(f.buffers[0], 0, lumaBytes, nv12Out());
        // Chroma follows luma directly and is half its size: at 1280x720, 460800 bytes after
        // 921600.
        readInto(f.buffers[1], lumaBytes, lumaBytes / 2, nv12Out());
        readInto(f.buffers[2], 0, lumaBytes * 4, *bgraOut);
        for (const auto& [b, size] : f.views) {
            // Every view overwrites the one before, so only the last one's pixels remain.
            viewOut->resize(std::size_t(size));
            readInto(b, 0, std::size_t(size), *viewOut);
            spareViews[size].push_back(b);
        }
        gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // Buffers of one size class each: keep them per kind.
        spare[0].push_back(f.buffers[0]);
        spare[1].push_back(f.buffers[1]);
        spare[2].push_back(f.buffers[2]);
    }

    std::vector<std::uint8_t>& nv12Out() { return *nv12Target; }

    // These point at the renderer's own result vectors; open() sets them before any frame can be
    // queued.
    std::vector<std::uint8_t>* nv12Target = nullptr;
    std::vector<std::uint8_t>* bgraOut = nullptr;
    std::vector<std::uint8_t>* viewOut = nullptr;
    std::array<std::vector<GLuint>, 3> spare;
};

// Returns false when the context cannot be created, made current or offer the 3.3 core functions.
// On success the context stays current on the calling thread.
bool FloorRenderer::open(int width, int height, int pictureWidth, int pictureHeight)
{
    d_ = std::make_unique<State>();
    State& s = *d_;
    s.context.setFormat(QSurfaceFormat::defaultFormat());
    if (!s.context.create())
        return false;
    // Uses the format the context really got, which may differ from the one requested.
    s.surface.setFormat(s.context.format());
    s.surface.create();
    if (!s.context.makeCurrent(&s.surface))
        return false;
    s.gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&s.context);
    if (!s.gl || !s.gl->initializeOpenGLFunctions())
        return false;
    QOpenGLFunctions_3_3_Core& gl = *s.gl;
    s.width = width;
    s.height = height;
    s.pw = pictureWidth;
    s.ph = pictureHeight;
    // Corners in triangle strip order; the vertex shader scales them to the wanted rectangle.
    static const float quad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    gl.glGenVertexArrays(1, &s.quadArray);
    gl.glGenBuffers(1, &s.quadBuffer);
    gl.glBindVertexArray(s.quadArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, s.quadBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Rows are tightly packed on both sides. With the default alignment of 4, a luma row 853
    // pixels wide would be padded to 856 bytes and the copied planes would slant.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    s.convert = s.link(kConvert);
    s.convertPlanar = s.link(kConvertPlanar);
    s.blit = s.link(kBlit);
    s.luma = s.link(kLuma);
    s.chroma = s.link(kChroma);
    s.bgra = s.link(kBgra);
    s.output = s.target(width, height, GL_RGBA8, GL_RGBA);
    s.preview = s.target(width, height, GL_RGBA8, GL_RGBA);
    s.lumaPlane = s.target(width, height, GL_R8, GL_RED);
    s.chromaPlane = s.target(width / 2, height / 2, GL_RG8, GL_RG);
    s.bgraPlane = s.target(width, height, GL_RGBA8, GL_RGBA);
    // Sized once, since readInto() copies without resizing.
    nv12.resize(std::size_t(width) * std::size_t(height) * 3 / 2);
    bgra.resize(std::size_t(width) * std::size_t(height) * 4);
    s.nv12Target = &nv12;
    s.bgraOut = &bgra;
    s.viewOut = &view;
    return true;
}

FloorRenderer::~FloorRenderer()
{
    // gl is still null if open() was never called or failed early, and then there is nothing to
    // drain.
    if (d_ && d_->gl)
        finish();
}

// Call after open(). A monitor width above zero is what switches the views on in compose(); card
// targets are made there on first use.
void FloorRenderer::setViews(const FloorViews& views)
{
    State& s = *d_;
    s.context.makeCurrent(&s.surface);
    s.views = views;
    s.outputView = s.target(views.monitorWidth, views.monitorHeight, GL_RGBA8, GL_RGBA);
    s.previewView = s.target(views.monitorWidth, views.monitorHeight, GL_RGBA8, GL_RGBA);
}

// Each pointer leads to tightly packed NV12 of the size given to open(), chroma right after luma.
// At least one picture is needed. The memory may be reused on return, as glTexSubImage2D has read
// it by then.
void FloorRenderer::frame(const std::vector<const std::uint8_t*>& pictures)
{
    State& s = *d_;
    QOpenGLFunctions_3_3_Core& gl = *s.gl;
    s.context.makeCurrent(&s.surface);
    gl.glBindVertexArray(s.quadArray);
    // Textures are created only when the number of pictures grows, so later frames just refill
    // them.
    while (s.planes.size() < pictures.size()) {
        s.planes.push_back({s.texture(s.pw, s.ph, GL_R8, GL_RED),
                            s.texture((s.pw + 1) / 2, (s.ph + 1) / 2, GL_RG8, GL_RG)});
        s.converted.push_back(s.target(s.pw, s.ph, GL_RGBA8, GL_RGBA));
    }

    // Upload and convert every picture.
    gl.glUseProgram(s.convert.name);
    gl.glDisable(GL_BLEND);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Chroma goes first so that unit 0 is left active: compose() binds its sources without
        // choosing a unit, and its shaders sample unit 0.
        gl.glActiveTexture(GL_TEXTURE1);
        gl.glBindTexture(GL_TEXTURE_2D, s.planes[i][1]);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, (s.pw + 1) / 2, (s.ph + 1) / 2, GL_RG, GL_UNSIGNED_BYTE,
                           pictures[i] + std::size_t(s.pw) * std::size_t(s.ph));
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, s.planes[i][0]);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s.pw, s.ph, GL_RED, GL_UNSIGNED_BYTE, pictures[i]);
        s.bindTarget(s.converted[i]);
        s.quad(s.convert);
    }
    compose(pictures.size());
}

// With fresh false, upload and conversion are skipped and the pictures converted earlier are
// composed again, so the first call must pass true.
void FloorRenderer::frameI420(const std::vector<I420Picture>& pictures, bool fresh)
{
    State& s = *d_;
    QOpenGLFunctions_3_3_Core& gl = *s.gl;
    s.context.makeCurrent(&s.surface);
    gl.glBindVertexArray(s.quadArray);
    const int cw = (s.pw + 1) / 2;
    const int ch = (s.ph + 1) / 2;
    while (s.planarPlanes.size() < pictures.size()) {
        s.planarPlanes.push_back({s.texture(s.pw, s.ph, GL_R8, GL_RED), s.texture(cw, ch, GL_R8, GL_RED),
                                  s.texture(cw, ch, GL_R8, GL_RED)});
        s.converted.push_back(s.target(s.pw, s.ph, GL_RGBA8, GL_RGBA));
    }
    gl.glUseProgram(s.convertPlanar.name);
    gl.glDisable(GL_BLEND);
    for (std::size_t i = 0; fresh && i < pictures.size(); ++i) {
        // Counts down to end on unit 0, which compose() expects to be active.
        for (int p = 2; p >= 0; --p) {
            gl.glActiveTexture(GLenum(GL_TEXTURE0 + p));
            gl.glBindTexture(GL_TEXTURE_2D, s.planarPlanes[i][std::size_t(p)]);
            // The row length is in pixels, which equals the stride in bytes for these one-byte
            // planes.
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, pictures[i].strides[std::size_t(p)]);
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p ? cw : s.pw, p ? ch : s.ph, GL_RED, GL_UNSIGNED_BYTE,
                               pictures[i].planes[std::size_t(p)]);
        }
        // Back to tight rows, which the uploads in frame() assume.
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        s.bindTarget(s.converted[i]);
        s.quad(s.convertPlanar);
    }
    compose(pictures.size());
}

// Expects the context current, the quad's vertex array bound, unit 0 active and at least one
// converted picture.
void FloorRenderer::compose(std::size_t count)
{
    State& s = *d_;
    QOpenGLFunctions_3_3_Core& gl = *s.gl;
    Frame f;

    // The output: the first picture full frame, the others over it; the preview: the second.
    gl.glUseProgram(s.blit.name);
    s.bindTarget(s.output);
    gl.glBindTexture(GL_TEXTURE_2D, s.converted[0].texture);
    s.quad(s.blit);
    gl.glEnable(GL_BLEND);
    // Converted pictures have alpha 1, so each tile fully replaces what lies under it.
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (std::size_t i = 1; i < count; ++i) {
        gl.glBindTexture(GL_TEXTURE_2D, s.converted[i].texture);
        s.quad(s.blit, pipRect(int(i)));
    }
    gl.glDisable(GL_BLEND);
    s.bindTarget(s.preview);
    gl.glBindTexture(GL_TEXTURE_2D, s.converted[count > 1 ? 1 : 0].texture);
    s.quad(s.blit);

    // The monitors' and cards' views, scaled down and read back as BGRA.
    const auto readView = [&](const Target& from, Target& to) {
        // Runs with the BGRA program in use. The flip is needed because glReadPixels starts at the
        // bottom row, while the result should start with the top one.
        gl.glBindTexture(GL_TEXTURE_2D, from.texture);
        s.bindTarget(to);
        s.quad(s.bgra, {0, 0, 1}, true);
        const int size = to.width * to.height * 4;
        auto& spare = s.spareViews[size];
        GLuint b = 0;
        if (!spare.empty()) {
            b = spare.back();
            spare.pop_back();
            gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        } else {
            b = s.buffer(size);
        }
        // With a pack buffer bound, the null pointer means offset 0 and the transfer need not be
        // waited for here.
        gl.glReadPixels(0, 0, to.width, to.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        f.views.emplace_back(b, size);
    };
    if (s.views.monitorWidth > 0) {
        gl.glUseProgram(s.bgra.name);
        readView(s.output, s.outputView);
        readView(s.preview, s.previewView);
        // The count starts at 0, so cardEvery = 3 reads the cards on frames 0, 3, 6 and so on; 0
        // turns them off.
        if (s.views.cardEvery > 0 && s.frames % s.views.cardEvery == 0)
            for (std::size_t i = 0; i < count; ++i) {
                while (s.cardViews.size() <= i)
                    s.cardViews.push_back(s.target(s.views.cardWidth, s.views.cardHeight, GL_RGBA8, GL_RGBA));
                readView(s.converted[i], s.cardViews[i]);
            }
    }
    ++s.frames;

    // The output as NV12 and BGRA, top row first, into pixel-pack buffers.
    gl.glBindTexture(GL_TEXTURE_2D, s.output.texture);
    gl.glUseProgram(s.luma.name);
    s.bindTarget(s.lumaPlane);
    s.quad(s.luma, {0, 0, 1}, true);
    gl.glUseProgram(s.chroma.name);
    // The step is one output pixel, not one chroma texel, because the shader samples the full-size
    // output.
    gl.glUniform2f(s.chroma.texel, 1.0f / float(s.width), 1.0f / float(s.height));
    s.bindTarget(s.chromaPlane);
    s.quad(s.chroma, {0, 0, 1}, true);
    gl.glUseProgram(s.bgra.name);
    s.bindTarget(s.bgraPlane);
    s.quad(s.bgra, {0, 0, 1}, true);

    // Luma, chroma, BGRA: the same order as in Frame::buffers and spare, which retireOldest()
    // depends on.
    const Target* planes[3] = {&s.lumaPlane, &s.chromaPlane, &s.bgraPlane};
    const GLenum formats[3] = {GL_RED, GL_RG, GL_RGBA};
    const int bytes[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        const Target& t = *planes[i];
        // The first four frames allocate; the fourth then retires the first, whose buffers serve
        // the fifth, and so on.
        if (!s.spare[std::size_t(i)].empty()) {
            f.buffers[std::size_t(i)] = s.spare[std::size_t(i)].back();
            s.spare[std::size_t(i)].pop_back();
            gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, f.buffers[std::size_t(i)]);
        } else {
            f.buffers[std::size_t(i)] = s.buffer(t.width * t.height * bytes[i]);
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        gl.glReadPixels(0, 0, t.width, t.height, formats[i], GL_UNSIGNED_BYTE, nullptr);
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Placed after the last readback so that it covers all of the frame's buffers; the flush sends
    // it to the GPU without waiting.
    f.fence = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.glFlush();
    s.inFlight.push_back(f);
    // Holds the CPU to three frames ahead: from the fourth frame on, each call also waits for and
    // copies an older one, and that time counts in the caller's measurement.
    while (s.inFlight.size() > 3)
        s.retireOldest();
}

// Afterwards nv12 and bgra hold the last composed frame, which a checksum needs. A second call
// finds the queue empty and does nothing more.
void FloorRenderer::finish()
{
    d_->context.makeCurrent(&d_->surface);
    while (!d_->inFlight.empty())
        d_->retireOldest();
}

}  // namespace kvn::bench
