/*
 * Turns shader packages into linked GL programs and fills their uniforms from a block of raw
 * bytes. Linking compiles both stages, then uses the package's reflection to pair each uniform
 * location with a byte offset, and stores those lists in the caller's GlProgram. Before a draw,
 * applyGlUniforms walks such a list and copies each value from the block into the program in use.
 * Everything here needs a current context, and applyGlUniforms also needs the right program bound,
 * because glUniform calls act on the bound one.
 */
#include "render/gl/gl_programs.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QtGui/private/qshader_p.h>

#include <cstring>

namespace kvn {

namespace {

constexpr GLsizei kLogBytes = 4096;

// Lists the block members that the linked program really uses. blockSize may be null; it stays
// untouched when the package has no uniform block, and with several blocks the last one sets it.
std::vector<GlUniform> collectUniforms(QOpenGLFunctions_3_3_Core& gl, GLuint program, const QShader& package,
                                       int* blockSize)
{
    std::vector<GlUniform> list;
    for (const auto& block : package.description().uniformBlocks()) {
        for (const auto& member : block.members) {
            // In the GLSL 330 source a block is a plain struct uniform, so member m of struct b is
            // looked up as "b.m".
            QByteArray name = block.structName + '.' + member.name;
            GLint location = gl.glGetUniformLocation(program, name.constData());
            // Some drivers know an array just by the name of its first element.
            if (location < 0 && !member.arrayDims.isEmpty())
                location = gl.glGetUniformLocation(program, (name + "[0]").constData());
            // The linker drops uniforms the shader does not use; they have no location and need no
            // value.
            if (location < 0)
                continue;
            list.push_back({location, int(member.type), member.offset,
                            member.arrayDims.isEmpty() ? 1 : member.arrayDims.front()});
        }
        if (blockSize)
            *blockSize = block.size;
    }
    return list;
}

}  // namespace

// The caller owns the returned shader object and has to delete it.
GLuint compileGlShader(QOpenGLFunctions_3_3_Core& gl, GLenum stage, const QShader& package, std::string* error)
{
    const QByteArray source = package.shader(QShaderKey(QShader::GlslShader, QShaderVersion(330))).shader();
    GLuint shader = gl.glCreateShader(stage);
    const char* text = source.constData();
    const GLint length = GLint(source.size());
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    char log[kLogBytes] = {};
    gl.glGetShaderInfoLog(shader, kLogBytes, nullptr, log);
    if (error)
        *error = std::string("GL shader: ") + log;
    gl.glDeleteShader(shader);
    return 0;
}

bool linkGlProgram(QOpenGLFunctions_3_3_Core& gl, GlProgram& program, const QShader& vertex, const QShader& fragment,
                   int firstTextureBinding, std::string* error)
{
    const GLuint vs = compileGlShader(gl, GL_VERTEX_SHADER, vertex, error);
    // The fragment stage is not compiled after a vertex failure, so error keeps the first log.
    const GLuint fs = vs ? compileGlShader(gl, GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (!vs || !fs) {
        if (vs)
            gl.glDeleteShader(vs);
        return false;
    }
    const GLuint name = gl.glCreateProgram();
    gl.glAttachShader(name, vs);
    gl.glAttachShader(name, fs);
    // Attribute locations take effect at link time, so this has to come before glLinkProgram.
    gl.glBindAttribLocation(name, 0, "a_pos");
    gl.glLinkProgram(name);
    // Attached shaders are merely marked for deletion here and go with the program, so neither
    // outcome below has to clean them up.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[kLogBytes] = {};
        gl.glGetProgramInfoLog(name, kLogBytes, nullptr, log);
        if (error)
            *error = std::string("GL program: ") + log;
        gl.glDeleteProgram(name);
        return false;
    }
    // The caller's program is written from here on, so a failed compile or link leaves it as it
    // was.
    program.name = name;
    program.vertexUniforms = collectUniforms(gl, name, vertex, nullptr);
    program.fragmentUniforms = collectUniforms(gl, name, fragment, &program.fragmentBlockSize);
    // glUniform1i acts on the program in use. The new program is still bound on return.
    gl.glUseProgram(name);
    // GLSL 330 has no sampler bindings: units are set here, once.
    for (const auto& sampler : fragment.description().combinedImageSamplers()) {
        // A sampler the shader does not use gives -1 and is skipped. With firstTextureBinding 2,
        // binding 3 goes to unit 1.
        const GLint location = gl.glGetUniformLocation(name, sampler.name.constData());
        if (location >= 0)
            gl.glUniform1i(location, sampler.binding - firstTextureBinding);
    }
    return true;
}

// The block must reach past the last listed member, as offsets are not checked against a size.
void applyGlUniforms(QOpenGLFunctions_3_3_Core& gl, const std::vector<GlUniform>& uniforms, const char* block)
{
    for (const GlUniform& u : uniforms) {
        const char* at = block + u.offset;
        switch (u.type) {
        case QShaderDescription::Float:
            gl.glUniform1fv(u.location, 1, reinterpret_cast<const GLfloat*>(at));
            break;
        case QShaderDescription::Vec2:
            gl.glUniform2fv(u.location, 1, reinterpret_cast<const GLfloat*>(at));
            break;
        case QShaderDescription::Vec3:
            gl.glUniform3fv(u.location, 1, reinterpret_cast<const GLfloat*>(at));
            break;
        case QShaderDescription::Vec4:
            // The count matters for vec4 arrays: their elements lie 16 bytes apart in the block,
            // just as glUniform4fv reads them.
            gl.glUniform4fv(u.location, u.count, reinterpret_cast<const GLfloat*>(at));
            break;
        // A bool takes four bytes in the block, like an int, and GL accepts integer calls for bool
        // uniforms.
        case QShaderDescription::Int:
        case QShaderDescription::Bool:
            gl.glUniform1iv(u.location, 1, reinterpret_cast<const GLint*>(at));
            break;
        // Members of other types, such as matrices, are passed over without an error.
        default:
            break;
        }
    }
}

}  // namespace kvn
