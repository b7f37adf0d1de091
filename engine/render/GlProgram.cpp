/*
 * Turns GLSL source text into a linked GL program. linkGlProgram compiles both shaders through one
 * helper, binds attribute locations, links, and drops the shader objects; a failure at any step
 * frees what was made, fills the error text and yields 0.
 */
#include "engine/render/GlProgram.h"

namespace eng {

namespace {

GLuint compile(GLenum type, const std::string& source, const std::string& what, std::string* error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    // Zeroed, so the message stays valid text even if GL writes no log; longer logs are cut to
    // 1023 characters.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error)
        *error = what + ": " + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 " shader does not compile: " + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint linkGlProgram(const std::string& vertexSource, const std::string& fragmentSource,
                     std::initializer_list<std::pair<GLuint, const char*>> attributes,
                     const std::string& what, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so this must come before glLinkProgram.
    for (const auto& [location, name] : attributes) glBindAttribLocation(program, location, name);
    glLinkProgram(program);
    // A shader still attached is only flagged here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = what + ": shaders do not link: " + log;
    glDeleteProgram(program);
    return 0;
}

}  // namespace eng
