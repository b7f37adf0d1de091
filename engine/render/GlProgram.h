#pragma once
// Compiling and linking a GLSL ES 1.00 program, shared by everything that
// draws with GL. Failures come back as text naming the shader and GL's log.
#include <GLES2/gl2.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace eng {

// A linked program with its attributes bound to the given locations, or 0
// with *error (when given) set to `what` and the reason.
GLuint linkGlProgram(const std::string& vertexSource, const std::string& fragmentSource,
                     std::initializer_list<std::pair<GLuint, const char*>> attributes,
                     const std::string& what, std::string* error);

}  // namespace eng
