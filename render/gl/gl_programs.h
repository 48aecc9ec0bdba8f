#pragma once
// GL programs built from the GLSL 330 variants of shader packages, with their
// uniforms found by the packages' reflection. Used by the OpenGL device and
// by anything else that draws with the packages on a GL context.
#include <QtGui/qopengl.h>

#include <string>
#include <vector>

class QOpenGLFunctions_3_3_Core;
class QShader;

namespace kvn {

struct GlUniform {
    GLint location = -1;
    int type = 0;   // QShaderDescription::VariableType; only float, vec2-4, int and bool are set
    int offset = 0; // in the parameter block
    int count = 1;  // first array dimension
};

struct GlProgram {
    GLuint name = 0;
    std::vector<GlUniform> vertexUniforms;
    std::vector<GlUniform> fragmentUniforms;
    int fragmentBlockSize = 16;
};

// Compiles one stage; 0 with "GL shader: <log>" on failure.
GLuint compileGlShader(QOpenGLFunctions_3_3_Core& gl, GLenum stage, const QShader& package, std::string* error);

// Links the two stages into program (attribute 0 = "a_pos") and points every
// sampler at texture unit (binding - firstTextureBinding). False with
// "GL shader: ..." or "GL program: <log>" on failure.
bool linkGlProgram(QOpenGLFunctions_3_3_Core& gl, GlProgram& program, const QShader& vertex, const QShader& fragment,
                   int firstTextureBinding, std::string* error);

// Sets the uniforms from a parameter block laid out as the reflection says.
void applyGlUniforms(QOpenGLFunctions_3_3_Core& gl, const std::vector<GlUniform>& uniforms, const char* block);

}  // namespace kvn
