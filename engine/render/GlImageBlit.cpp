/*
 * Draws a picture, from CPU pixels or an existing texture, into a box of whichever framebuffer is
 * bound. build makes the program, vertex buffer and texture for both create and recreate.
 * drawImage first uploads into that texture while drawTexture brings its own, and both end in
 * draw. Each of these steps needs the GL context that owns the objects to be current.
 */
#include "engine/render/GlImageBlit.h"

#if HP_WITH_GL
#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/render/GlProgram.h"

namespace eng {
namespace {

constexpr GLuint kPosition = 0, kTexel = 1;

// GLSL ES 1.00, which desktop GL 2.1 also takes once precision is left out.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texel;
uniform float u_flipY;
varying vec2 v_texel;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texel = vec2(a_texel.x, u_flipY > 0.5 ? 1.0 - a_texel.y : a_texel.y);
}
)";

// The swizzle undoes the byte order of the upload: opaque red 0xFFFF0000 lies in memory as 00 00
// FF FF, samples as (0, 0, 1, 1), and .bgra turns it into (1, 0, 0, 1).
const char* kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform float u_swizzle;
varying vec2 v_texel;
void main() {
    vec4 c = texture2D(u_texture, v_texel);
    gl_FragColor = u_swizzle > 0.5 ? c.bgra : c;
}
)";

// What the blit changes and puts back.
struct SavedState {
    // Held on draw's stack, so the destructor puts these values back on return. The blend
    // function, program, and texture and buffer bindings are not part of it.
    GLint framebuffer = 0, viewport[4] = {};
    GLboolean blend = GL_FALSE, stencil = GL_FALSE, scissor = GL_FALSE;
    SavedState() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedState() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        setEnabled(GL_BLEND, blend);
        setEnabled(GL_STENCIL_TEST, stencil);
        setEnabled(GL_SCISSOR_TEST, scissor);
    }
    static void setEnabled(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
};

}  // namespace

std::unique_ptr<GlImageBlit> GlImageBlit::create(std::string* error) {
    std::unique_ptr<GlImageBlit> blit(new GlImageBlit());
    if (!blit->build(error)) return nullptr;
    return blit;
}

GlImageBlit::~GlImageBlit() {
    if (program_) glDeleteProgram(program_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlImageBlit::recreate(std::string* error) {
    // The old names are dropped without glDelete calls, which fits a context lost with its
    // objects: in a new context the same numbers may belong to something else. The zeroed size
    // makes the next drawImage allocate storage again.
    program_ = buffer_ = texture_ = 0;
    textureWidth_ = textureHeight_ = 0;
    return build(error);
}

bool GlImageBlit::build(std::string* error) {
    program_ = linkGlProgram(kVertexShader, kFragmentShader, {{kPosition, "a_position"}, {kTexel, "a_texel"}},
                             "picture shader", error);
    // Leaves program_ at 0, which draw tests before touching any state.
    if (!program_) return false;
    swizzleLocation_ = glGetUniformLocation(program_, "u_swizzle");
    flipLocation_ = glGetUniformLocation(program_, "u_flipY");
    samplerLocation_ = glGetUniformLocation(program_, "u_texture");

    // Two triangles over the viewport: position, then texel.
    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter expects mipmaps, which are not uploaded here. ES 2 also
    // requires clamped wrapping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void GlImageBlit::drawImage(const uint32_t* pixels, int w, int h, const Box& to, int targetHeight,
                            bool blend) {
    if (!pixels || w <= 0 || h <= 0) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are read tightly packed: w four-byte pixels always meet this alignment, so pixels must
    // hold w * h words without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // ARGB32 words are B, G, R, A bytes in memory: uploaded as RGBA and
    // swizzled back in the shader (ES 2 has no BGRA upload of its own).
    if (w != textureWidth_ || h != textureHeight_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        textureWidth_ = w;
        textureHeight_ = h;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // The first row of pixels is the top of the picture but lands at texel v = 0, the bottom of
    // the quad, hence the flip.
    draw(texture_, true, true, to, targetHeight, blend);
}

void GlImageBlit::drawTexture(unsigned texture, const Box& to, int targetHeight, bool blend) {
    draw(texture, false, false, to, targetHeight, blend);
}

void GlImageBlit::draw(unsigned texture, bool swizzle, bool flipY, const Box& to, int targetHeight,
                       bool blend) {
    if (!program_ || to.width <= 0 || to.height <= 0) return;
    SavedState saved;
    // The box counts from the top and GL from the bottom: with a target height of 720, y 100 and
    // height 50 give 720 - 100 - 50 = 570.
    glViewport(to.x, targetHeight - to.y - to.height, to.width, to.height);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (blend) {
        glEnable(GL_BLEND);
        // Colours are premultiplied, so the source is added unscaled; scaling by its alpha again
        // would darken translucent edges.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glUseProgram(program_);
    glUniform1f(swizzleLocation_, swizzle ? 1.0f : 0.0f);
    glUniform1f(flipLocation_, flipY ? 1.0f : 0.0f);
    glUniform1i(samplerLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Must be bound before the glVertexAttribPointer calls, whose last argument is then a byte
    // offset into this buffer: 0 for positions, 8 for texels, in vertices 16 bytes apart.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(kTexel);
    glVertexAttribPointer(kTexel, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexel);
}

}  // namespace eng
#endif  // HP_WITH_GL
