/*
 * Turns textured quads, fans and plain rectangles into triangles in framebuffer pixels, gathers
 * them into a batch for as long as texture, blending and stencil pass stay the same, and draws
 * each batch with one call. What belongs to the GL context (programs, vertex buffer, texture
 * names, the pending batch) sits in one Shared object, held by a renderer and the offscreen
 * renderers made from it; activate() hands it from one to another. Draws run through emitFan or
 * fillRect to submit and addVertices, which flushes on a change of state. A clip is beginStencil,
 * the stencil's draws, beginClippedContent, the content, endClip. The stencil's draws are held
 * until the content begins, then cut at its alpha threshold into one stencil bit per level.
 */
#include "engine/render/GlRenderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/render/GlProgram.h"

namespace eng {

namespace {

// Fragments the stencil pass keeps must be above the clip's alpha threshold;
// a threshold of 1 or more means "every fragment drawn" as on the CPU path.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texel;
attribute vec4 a_color;
attribute vec4 a_rect;
attribute float a_fade;
uniform vec4 u_projection;
varying vec2 v_texel;
varying vec4 v_color;
varying vec4 v_rect;
varying float v_fade;
void main() {
    v_texel = a_texel;
    v_color = a_color;
    v_rect = a_rect;
    v_fade = a_fade;
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";

// Texels outside the source rectangle (atlas neighbours) are never sampled:
// coordinates are clamped half a texel inside it, which pads its edge. A
// faded draw (rotated) instead fades to transparent over the half texel
// beyond the edge, as bilinear filtering against transparent texels would.
const char* kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D u_texture;
uniform vec2 u_texelSize;
uniform float u_threshold;
varying vec2 v_texel;
varying vec4 v_color;
varying vec4 v_rect;
varying float v_fade;
void main() {
    vec2 lo = v_rect.xy + 0.5;
    vec2 hi = max(v_rect.zw - 0.5, lo);
    vec4 texel = texture2D(u_texture, clamp(v_texel, lo, hi) * u_texelSize).bgra;
    vec2 w = clamp(v_texel - v_rect.xy + 0.5, 0.0, 1.0) * clamp(v_rect.zw + 0.5 - v_texel, 0.0, 1.0);
    gl_FragColor = texel * v_color * mix(1.0, w.x * w.y, v_fade);
#ifdef STENCIL_PASS
    if (gl_FragColor.a <= u_threshold) discard;
#endif
}
)";

// Locations bound by name when a program is linked and used by number in Shared::flush(), so both
// programs read the same vertex layout.
enum Attribute : GLuint { kPosition = 0, kTexel, kColor, kRect, kFade };

const char* glErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "unknown GL error";
    }
}

// One variant of the shader pair with its uniform locations. GL gives -1 for a uniform the linked
// program does not use, which is why flush() looks at `threshold` before setting it.
struct Program {
    GLuint id = 0;
    GLint projection = -1, texture = -1, texelSize = -1, threshold = -1;

    // The define goes in front of the one fragment source, so the same text gives both variants:
    // with it, fragments at or below the threshold are discarded; without it, all are kept.
    bool build(bool stencilPass, std::string* error) {
        id = linkGlProgram(kVertexShader,
                           std::string(stencilPass ? "#define STENCIL_PASS 1\n" : "") + kFragmentShader,
                           {{kPosition, "a_position"},
                            {kTexel, "a_texel"},
                            {kColor, "a_color"},
                            {kRect, "a_rect"},
                            {kFade, "a_fade"}},
                           "GL renderer", error);
        if (!id) return false;
        projection = glGetUniformLocation(id, "u_projection");
        texture = glGetUniformLocation(id, "u_texture");
        texelSize = glGetUniformLocation(id, "u_texelSize");
        threshold = glGetUniformLocation(id, "u_threshold");
        return true;
    }
};

// Affine map in doubles (x' = a*x + c*y + tx, y' = b*x + d*y + ty).
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(tx) && std::isfinite(ty);
    }
    // How much the map scales an area; 0 means it squeezes the plane onto a line or a point.
    double det() const { return a * d - b * c; }
};

constexpr double kAxisEps = 1e-6;

// The stencil's alpha counts in whole 8-bit levels on the CPU path, where a
// pixel passes when its level exceeds threshold * 255 (any level above 0 for
// a threshold of 1 or more); fragments at or below the returned alpha are
// discarded, so faint filtering fringes do not widen a stencil.
float stencilCutoff(float threshold) {
    // The half level puts the cutoff between two levels, where rounding cannot tip it. Threshold
    // 0.5 gives floor(127.5) = 127 and a cutoff of 127.5 / 255: level 127 is discarded, level 128
    // passes. Threshold 1 gives 0.5 / 255, so level 1 is enough.
    const double limit = threshold >= 1.0f ? 0.0 : std::floor(std::max(0.0f, threshold) * 255.0);
    return static_cast<float>((limit + 0.5) / 255.0);
}

// Pixel edges on a pixel centre belong to the pixel right of (below) them on
// the CPU path; GL's fill rule gives them to the other side. Moving every
// vertex a hair left (up) makes both fill the same pixels.
constexpr double kEdgeBias = 1.0 / 512.0;

// Node space to framebuffer pixels (origin top left, y down), with the pixel
// offset and the edge bias; a map that cannot place a pixel is not usable.
bool nodeToPixels(const AffineTransform& t, double scale, int height, int offsetX, int offsetY, Mat& m) {
    // The y terms change sign because node space has y up. With scale 2, height 100, no offset and
    // an identity transform, node point (10, 5) lands at pixel (20, 90), less the bias. The offset
    // is in pixels already and is not scaled.
    m = {scale * double(t.a),
         -scale * double(t.b),
         scale * double(t.c),
         -scale * double(t.d),
         scale * double(t.tx) + offsetX - kEdgeBias,
         height - scale * double(t.ty) + offsetY - kEdgeBias};
    // Turns away NaN, infinity and maps that flatten everything, such as a scale of 0; the callers
    // then draw nothing.
    return m.finite() && std::fabs(m.det()) >= 1e-12;
}

// The polygon of a triangle inside an axis-aligned rectangle (both convex).
std::vector<Vec2> clipToRect(std::vector<Vec2> poly, const Rect& r) {
    // One pass of Sutherland-Hodgman clipping: walks the edges, keeps the points inside and adds
    // the crossing wherever an edge changes sides.
    auto clipEdge = [&](auto inside, auto cross) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            const bool pin = inside(p), qin = inside(q);
            if (pin) out.push_back(p);
            // The crossing is worked out only when the two ends lie on different sides, so the
            // divisor in atX or atY is not 0.
            if (pin != qin) out.push_back(cross(p, q));
        }
        // `poly` is captured by reference, so each pass cuts what the one before it left.
        poly = std::move(out);
    };
    // The cut coordinate is set, not computed, so the new point lies exactly on the edge. From (0,
    // 0) to (10, 20) cut at x = 5 gives (5, 10).
    auto atX = [](float x) {
        return [x](Vec2 p, Vec2 q) { return Vec2(x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)); };
    };
    auto atY = [](float y) {
        return [y](Vec2 p, Vec2 q) { return Vec2(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y); };
    };
    const float x0 = r.getMinX(), x1 = r.getMaxX(), y0 = r.getMinY(), y1 = r.getMaxY();
    // Four cuts can each add one point, so a triangle comes out with at most 7.
    clipEdge([x0](Vec2 p) { return p.x >= x0; }, atX(x0));
    if (!poly.empty()) clipEdge([x1](Vec2 p) { return p.x <= x1; }, atX(x1));
    if (!poly.empty()) clipEdge([y0](Vec2 p) { return p.y >= y0; }, atY(y0));
    if (!poly.empty()) clipEdge([y1](Vec2 p) { return p.y <= y1; }, atY(y1));
    return poly;
}

}  // namespace

// Hung on an engine texture: the renderers that hold a GL name for its
// pixels. When the pixels die (the texture goes, or its pixels change), each
// of them lets go of its name, to be deleted in its own context.
struct GpuUsers {
    // Kept here because the release callback is handed only this object, and retire() finds the
    // name by this id.
    uint64_t contentId = 0;
    // Weak, so a texture that outlives a renderer neither keeps its GL state alive nor calls into
    // it afterwards.
    std::vector<std::weak_ptr<GlRenderer::Shared>> renderers;
};

// Everything tied to one GL context. The renderer from create() and its offscreen ones own it
// together; textures point to it weakly.
struct GlRenderer::Shared {
    Program normal, stencil;
    // `white` is a single white texel, which lets fillRect() use the same shader and batches as
    // pictures.
    GLuint buffer = 0, white = 0;
    GLint maxTextureSize = 2048;
    uint64_t generation = 1;  // bumped when the context is replaced

    // This context's texture names, by the content id of the engine
    // texture's pixels: another renderer (another context) keeps a table of
    // its own, so neither ever deletes the other's names.
    struct Name {
        GLuint name = 0;
        // A name is deleted only when this matches the present generation: after a context loss
        // the same number may belong to another texture.
        uint64_t generation = 0;
    };
    std::unordered_map<uint64_t, Name> names;
    std::unordered_set<uint64_t> refused;  // too large for GL: said once
    std::vector<Name> retired;             // pixels gone; deleted when this context is current

    // The pending batch, three vertices to a triangle, all to be drawn with `state`.
    std::vector<Vertex> vertices;
    BatchState state;
    // False after a switch of renderer, so the first draw that follows takes over its state
    // without counting as a state change.
    bool hasState = false;
    // Scale x, scale y, offset x, offset y from frame pixels to clip space, set by activate().
    float projection[4] = {1, 1, 0, 0};
    // The renderer whose framebuffer, viewport and clip state GL holds now. Null makes the next
    // activate() set all of them again.
    GlRenderer* active = nullptr;
    int* drawCalls = nullptr;  // the active renderer's counter

    // Needs the context current. On failure, whatever was made stays in the fields; create() then
    // has release() delete it.
    bool build(std::string* error) {
        if (!normal.build(false, error) || !stencil.build(true, error)) return false;
        glGenBuffers(1, &buffer);
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        // All channels are equal, so the shader's swap of red and blue does not alter it, and
        // multiplying by the vertex colour gives that colour.
        const uint8_t one[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, one);
        setSampling();
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        return true;
    }

    // Acts on the texture bound at the moment, so it follows glBindTexture. GL's default minifying
    // filter wants mipmaps, and without them the texture would not be complete; ES 2 also asks for
    // edge clamping when a size is not a power of two.
    static void setSampling() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Needs the context current. The fields are set back to 0, so a second call deletes nothing.
    void release() {
        deleteRetired();
        for (auto& [id, n] : names)
            if (n.generation == generation && n.name) glDeleteTextures(1, &n.name);
        names.clear();
        if (normal.id) glDeleteProgram(normal.id);
        if (stencil.id) glDeleteProgram(stencil.id);
        if (buffer) glDeleteBuffers(1, &buffer);
        if (white) glDeleteTextures(1, &white);
        normal = {};
        stencil = {};
        buffer = white = 0;
    }

    // The pixels of this content id are gone; whatever context is current
    // now, the name waits for this one's.
    void retire(uint64_t contentId) {
        // Done ahead of the early return below, because a refused picture has an entry here but
        // none in `names`.
        refused.erase(contentId);
        auto it = names.find(contentId);
        if (it == names.end()) return;
        retired.push_back(it->second);
        names.erase(it);
    }

    // With this context current.
    void deleteRetired() {
        for (const Name& n : retired)
            if (n.generation == generation && n.name) glDeleteTextures(1, &n.name);
        retired.clear();
    }

    // The texture learns that this renderer holds a name for its pixels.
    static void noteUser(const Texture2D& texture, const std::shared_ptr<Shared>& self) {
        // All renderers that use a texture share one GpuUsers; the first makes it and gives it to
        // the texture together with the callback that frees it.
        auto* users = static_cast<GpuUsers*>(texture.getBackendHandle(Texture2D::Backend::Gpu));
        if (!users) {
            users = new GpuUsers{texture.getContentId(), {}};
            const_cast<Texture2D&>(texture).setBackendHandle(
                users,
                [](void* h) {
                    auto* gone = static_cast<GpuUsers*>(h);
                    for (auto& renderer : gone->renderers)
                        if (auto alive = renderer.lock()) alive->retire(gone->contentId);
                    delete gone;
                },
                Texture2D::Backend::Gpu);
        }
        // After a context loss the picture is uploaded anew while the texture still lists this
        // renderer, so it is not added twice.
        for (auto& renderer : users->renderers)
            if (renderer.lock() == self) return;
        users->renderers.push_back(self);
    }

    // Draws the batch under whatever framebuffer, viewport and stencil state GL holds now. Callers
    // therefore flush before changing any of these, or the waiting triangles would land in the
    // wrong place or under the wrong clip.
    void flush() {
        if (vertices.empty()) return;
        const Program& p = state.stencilPass ? stencil : normal;
        glUseProgram(p.id);
        glUniform4fv(p.projection, 1, projection);
        glUniform1i(p.texture, 0);
        // Vertices carry texel coordinates; this brings them to GL's 0..1. Texel 32 of a 64 wide
        // texture becomes 0.5.
        glUniform2f(p.texelSize, 1.0f / static_cast<float>(state.textureWidth),
                    1.0f / static_cast<float>(state.textureHeight));
        if (p.threshold >= 0) glUniform1f(p.threshold, state.threshold);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, state.texture);
        // Colours are already multiplied by their alpha, so the source factor is 1 in both cases.
        // Half opaque red (0.5, 0, 0, 0.5) over opaque blue gives (0.5, 0, 0.5, 1).
        if (state.additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(Vertex);
        // While a buffer is bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte
        // offset into that buffer, so the binding above has to come first.
        auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
        glEnableVertexAttribArray(kPosition);
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
        glEnableVertexAttribArray(kTexel);
        glVertexAttribPointer(kTexel, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, r)));
        glEnableVertexAttribArray(kRect);
        glVertexAttribPointer(kRect, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, rx0)));
        glEnableVertexAttribArray(kFade);
        glVertexAttribPointer(kFade, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, fade)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        if (drawCalls) ++*drawCalls;
        vertices.clear();
    }

    // This context's GL name of a texture's pixels, uploaded on first use.
    GLuint textureName(const Texture2D& texture, const std::shared_ptr<Shared>& self) {
        const uint64_t id = texture.getContentId();
        if (auto it = names.find(id); it != names.end()) {
            if (it->second.generation == generation && it->second.name) return it->second.name;
            names.erase(it);  // made in a context that is gone
        }
        const Image& image = texture.getImage();
        // Nothing is remembered for an empty picture, so it is looked at again on the next draw.
        // The caller skips the draw on 0.
        if (image.empty()) return 0;
        if (image.width > maxTextureSize || image.height > maxTextureSize) {
            // insert() reports true only the first time an id goes in, which keeps the message to
            // one per picture instead of one per draw.
            if (refused.insert(id).second) {
                ENG_LOGE("GL renderer: texture %s (%dx%d) exceeds the GL limit of %d; not drawn",
                         texture.getSourcePath().c_str(), image.width, image.height, maxTextureSize);
                noteUser(texture, self);  // to forget it with the texture
            }
            return 0;
        }
        flush();  // the texture unit's binding changes below
        // Pictures go up as the engine keeps them, premultiplied ARGB words,
        // which memory holds as B, G, R, A on a little-endian machine: the
        // shader reads them back in that order, so no copy is made (a shared
        // atlas is 16 MB on the first frame). Elsewhere the bytes are laid out so.
        const void* texels = image.pixels.data();
        std::unique_ptr<uint8_t[]> bgra;
        if constexpr (std::endian::native != std::endian::little) {
            bgra.reset(new uint8_t[image.pixels.size() * 4]);
            for (size_t i = 0; i < image.pixels.size(); ++i) {
                // 0xFF102030 goes up as the bytes 30 20 10 FF; GL takes 30 for red, and the
                // shader's .bgra puts red and blue back in place.
                const uint32_t p = image.pixels[i];
                const uint8_t bytes[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                                          static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24)};
                std::memcpy(bgra.get() + i * 4, bytes, 4);
            }
            texels = bgra.get();
        }
        Name made{0, generation};
        glGenTextures(1, &made.name);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, made.name);
        // Pixels of 4 bytes fill their rows without padding at this alignment. It is set each time
        // because the value belongs to the context, where other code may have changed it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels);
        setSampling();
        // Stored under the id of the pixels, not of the texture object, so changed pixels with a
        // new id are uploaded anew.
        names[id] = made;
        noteUser(texture, self);
        return made.name;
    }
};

// ---- creation and context loss ----------------------------------------------

std::unique_ptr<GlRenderer> GlRenderer::create(std::string* error) {
    // GL answers this for the framebuffer bound now, so the context has to be current and the
    // target bound before create() is called.
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits <= 0) {
        if (error) *error = "GL renderer: the framebuffer has no stencil bits (clipping needs them)";
        return nullptr;
    }
    auto shared = std::make_shared<Shared>();
    if (!shared->build(error)) {
        // One program may have been built before the other failed; this deletes it.
        shared->release();
        return nullptr;
    }
    std::unique_ptr<GlRenderer> renderer(new GlRenderer(std::move(shared), false));
#ifndef NDEBUG
    renderer->checkErrors_ = true;
#endif
    return renderer;
}

GlRenderer::GlRenderer(std::shared_ptr<Shared> shared, bool offscreen)
    : shared_(std::move(shared)), offscreen_(offscreen) {}

GlRenderer::~GlRenderer() {
    // The waiting batch may be this renderer's, and `drawCalls` points at its counter, so the
    // batch is drawn and both pointers are cleared while the object and its framebuffer still
    // exist.
    if (shared_->active == this) {
        shared_->flush();
        shared_->active = nullptr;
        shared_->drawCalls = nullptr;
    }
    // Objects from a lost context are left alone, since their numbers may name something else in
    // the present one.
    if (maskGeneration_ == shared_->generation && maskFbo_) {
        glDeleteFramebuffers(1, &maskFbo_);
        glDeleteTextures(1, &maskTexture_);
    }
    if (ownGeneration_ == shared_->generation) {
        if (ownFbo_) glDeleteFramebuffers(1, &ownFbo_);
        // GL ignores the name 0 when deleting, so these need no check of their own.
        GLuint buffers[2] = {ownColor_, ownStencil_};
        glDeleteRenderbuffers(2, buffers);
    }
    // The textures' weak references do not count here, so a count of 1 means no offscreen renderer
    // is left that still draws with these objects.
    if (!offscreen_ && shared_.use_count() == 1) shared_->release();
}

bool GlRenderer::recreateGlObjects(std::string* error) {
    Shared& s = *shared_;
    // The waiting vertices refer to textures of the old context, so they are dropped, not flushed.
    s.vertices.clear();
    s.active = nullptr;
    // The old context took its objects with it: forget them, delete nothing.
    s.names.clear();
    s.retired.clear();
    s.normal = {};
    s.stencil = {};
    s.buffer = s.white = 0;
    // From here on each name, mask and offscreen target stamped with the old number counts as
    // gone. Offscreen renderers are not told; they find out when they next compare generations.
    ++s.generation;
    // The bits of open clips were in the old context's stencil buffer, so drawing starts again
    // unclipped.
    clips_.clear();
    clipRef_ = clipMask_ = 0;
    std::string why;
    if (s.build(&why)) return true;
    ENG_LOGE("%s", why.c_str());
    if (error) *error = why;
    return false;
}

void GlRenderer::setTargetFramebuffer(unsigned fbo) {
    // What was drawn so far belongs to the old target. Clearing `active` makes the next activate()
    // bind the new one.
    if (shared_->active == this) {
        shared_->flush();
        shared_->active = nullptr;
    }
    targetFbo_ = fbo;
}

void GlRenderer::setViewOrigin(int left, int top, int targetWidth, int targetHeight) {
    if (offscreen_) return;  // a render texture's frame is its whole target
    if (shared_->active == this) {
        shared_->flush();
        shared_->active = nullptr;  // the viewport changes
    }
    viewLeft_ = std::max(left, 0);
    viewTop_ = std::max(top, 0);
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
}

int GlRenderer::frameBottom() const {
    // GL counts rows from the bottom, the view origin from the top. In a target 1000 high, a frame
    // 600 high placed 100 from the top has 1000 - 100 - 600 = 300 rows below it. A negative target
    // height means none was given, and the frame sits at the bottom.
    return targetHeight_ < 0 ? 0 : std::max(targetHeight_ - viewTop_ - height_, 0);
}

bool GlRenderer::hasBars() const {
    // True when part of the target lies outside the frame; beginFrame() then blackens that part. A
    // negative target width means no size was given, hence no bars.
    return targetWidth_ >= 0 &&
           (viewLeft_ > 0 || viewTop_ > 0 || targetWidth_ > width_ || targetHeight_ > height_);
}

void GlRenderer::viewportToFrame() {
    glViewport(viewLeft_, frameBottom(), width_, height_);
}

std::string GlRenderer::glVersion() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null when it fails, and a std::string must not be built from null.
    return std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
}

std::unique_ptr<Renderer> GlRenderer::createOffscreen() {
    // It shares the programs and texture names, so a picture used on both sides is uploaded once.
    // Its own framebuffer is made when it is first activated, at the size resize() has given it by
    // then.
    std::unique_ptr<GlRenderer> offscreen(new GlRenderer(shared_, true));
    offscreen->checkErrors_ = checkErrors_;
    return offscreen;
}

bool GlRenderer::ensureOffscreenTarget() {
    // The target is kept as long as both size and context stay the same, and is made anew
    // otherwise.
    if (ownFbo_ && ownGeneration_ == shared_->generation && ownWidth_ == width_ && ownHeight_ == height_)
        return true;
    if (ownFbo_ && ownGeneration_ == shared_->generation) {
        glDeleteFramebuffers(1, &ownFbo_);
        GLuint buffers[2] = {ownColor_, ownStencil_};
        glDeleteRenderbuffers(2, buffers);
    }
    ownFbo_ = ownColor_ = ownStencil_ = 0;
    if (width_ <= 0 || height_ <= 0) return false;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::string extensions = ext ? ext : "";
    glGenFramebuffers(1, &ownFbo_);
    glGenRenderbuffers(1, &ownColor_);
    glGenRenderbuffers(1, &ownStencil_);
    glBindFramebuffer(GL_FRAMEBUFFER, ownFbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, ownColor_);
    // Plain ES 2 offers only 16-bit colour formats for a renderbuffer. With the extension each
    // channel keeps 8 bits; without it RGBA4 leaves 16 levels per channel.
    glRenderbufferStorage(
        GL_RENDERBUFFER,
        (extensions.find("GL_OES_rgb8_rgba8") != std::string::npos) ? GL_RGBA8_OES : GL_RGBA4, width_,
        height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ownColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, ownStencil_);
    // With the extension one packed buffer is attached as both depth and stencil. Its depth half
    // goes unused, since activate() turns the depth test off.
    if ((extensions.find("GL_OES_packed_depth_stencil") != std::string::npos)) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ownStencil_);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ownStencil_);
    ownGeneration_ = shared_->generation;
    ownWidth_ = width_;
    ownHeight_ = height_;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ENG_LOGE("GL renderer: the %dx%d render target's framebuffer is incomplete", width_, height_);
        return false;
    }
    return true;
}

// ---- frame ------------------------------------------------------------------

void GlRenderer::resize(int pw, int ph, float pointsToPixels) {
    // A refused size becomes 0 x 0, at which the draw calls return early and readPixels() gives no
    // pixels.
    if (pw < 0 || ph < 0 || pw > kMaxSide || ph > kMaxSide) {
        ENG_LOGE("GL renderer: refusing framebuffer size %dx%d", pw, ph);
        pw = ph = 0;
    }
    // Written as a negated comparison so that NaN is caught as well as 0 and negative factors.
    if (!(pointsToPixels > 0) || !std::isfinite(pointsToPixels)) {
        ENG_LOGE("GL renderer: invalid points-to-pixels factor %f, using 1", pointsToPixels);
        pointsToPixels = 1.0f;
    }
    // The waiting vertices were placed for the old size and have to be drawn under the old
    // viewport and projection.
    if (shared_->active == this) shared_->flush();
    width_ = pw;
    height_ = ph;
    scale_ = pointsToPixels;
    if (shared_->active == this) shared_->active = nullptr;  // the viewport changes
}

void GlRenderer::activate() {
    // Makes this renderer the one GL is set up for. Drawing, clipping and reading back start with
    // it; when the renderer is active already it costs one comparison.
    Shared& s = *shared_;
    if (s.active == this) return;
    // Done while GL still has the other renderer's framebuffer, clip state and projection, which
    // its vertices were made for.
    s.flush();
    s.active = this;
    s.drawCalls = &drawCalls_;
    s.hasState = false;
    if (offscreen_) ensureOffscreenTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? ownFbo_ : targetFbo_);
    viewportToFrame();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // At least 1, so that an empty frame does not divide by 0.
    const float w = static_cast<float>(std::max(width_, 1)), h = static_cast<float>(std::max(height_, 1));
    // Pixel 0 goes to -1 and pixel w to 1, with y turned over. In a 200 x 100 frame, x = 50 gives
    // 50 * 0.01 - 1 = -0.5 and y = 25 gives 25 * -0.02 + 1 = 0.5, in the upper half.
    s.projection[0] = 2.0f / w;
    s.projection[1] = -2.0f / h;
    s.projection[2] = -1.0f;
    s.projection[3] = 1.0f;
    // Each renderer has clips of its own, so the stencil test and write masks left by the other
    // are replaced.
    applyClipState();
}

void GlRenderer::beginFrame(Color4B clear) {
    activate();
    shared_->deleteRetired();  // this renderer's context is current now
    // A clip left open would confine the whole new frame, so it is dropped before anything is
    // cleared or drawn.
    if (!clips_.empty()) {
        ENG_LOGW("GL renderer: %zu clip level(s) left open by the previous frame", clips_.size());
        clips_.clear();
        clipRef_ = clipMask_ = 0;
        applyClipState();
    }
    drawCalls_ = 0;
    stateChanges_ = 0;
    offsetX_ = offsetY_ = 0;
    const float a = clear.a / 255.0f;
    // glClear obeys the write masks, and clipping may have left the stencil mask at 0 or a single
    // bit, so both masks are opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    // With bars the whole target is cleared to opaque black, then the scissor keeps the second
    // clear inside the frame; glClear heeds the scissor but not the viewport.
    if (hasBars()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewLeft_, frameBottom(), width_, height_);
    }
    // The colour is multiplied by its alpha like all others here: white at alpha 128 becomes about
    // 0.502 in each channel.
    glClearColor(clear.r / 255.0f * a, clear.g / 255.0f * a, clear.b / 255.0f * a, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::endFrame() {
    activate();
    if (!clips_.empty()) {
        ENG_LOGW("GL renderer: frame ended with %zu clip level(s) open", clips_.size());
        clips_.clear();
        clipRef_ = clipMask_ = 0;
    }
    // The last batch is drawn while GL still holds the clips it was made under; only then does
    // applyClipState() turn the test off.
    shared_->flush();
    applyClipState();
    drawCallsLastFrame_ = drawCalls_;
    stateChangesLastFrame_ = stateChanges_;
    if (checkErrors_)
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
            ENG_LOGE("GL renderer: %s (0x%04x) during the frame", glErrorName(e), e);
}

void GlRenderer::setPixelOffset(int dx, int dy) {
    // Takes effect for vertices made from now on. Those already batched have the offset in their
    // positions, so no flush is needed. beginFrame() sets it back to 0.
    offsetX_ = dx;
    offsetY_ = dy;
}

// ---- quads and fills --------------------------------------------------------

// A stencil's draws wait for its content to begin, which brings the alpha
// threshold their fragments are cut at.
void GlRenderer::submit(ClipLevel* marking, const BatchState& state, const Vertex* v, size_t count) {
    if (!marking) return addVertices(state, v, count);
    // Draws in a row with equal state share one entry, and heldEnds[i] is one past the last vertex
    // of heldStates[i]. Two quads of one picture and then one of another give the ends 12 and 18.
    if (marking->heldStates.empty() || !(marking->heldStates.back() == state)) {
        marking->heldStates.push_back(state);
        marking->heldEnds.push_back(marking->heldVertices.size());
    }
    marking->heldVertices.insert(marking->heldVertices.end(), v, v + count);
    marking->heldEnds.back() = marking->heldVertices.size();
}

void GlRenderer::addVertices(const BatchState& state, const Vertex* v, size_t count) {
    Shared& s = *shared_;
    if (!s.hasState || !(s.state == state)) {
        if (s.hasState) ++stateChanges_;
        // Has to come before the assignment below, because flush() takes texture and blending from
        // `s.state`.
        s.flush();
        s.state = state;
        s.hasState = true;
    }
    s.vertices.insert(s.vertices.end(), v, v + count);
}

namespace {

// The open clip's stencil pass, if any: its draws only mark the stencil.
struct Placement {
    Mat nodeToPixel;
    double kx = 1, ky = 1;
    bool axisAligned = false;
};

}  // namespace

void GlRenderer::drawQuad(const QuadDraw& q) {
    // Returns ahead of activate(), so a draw with nothing to show does not switch GL from another
    // renderer.
    if (!q.texture || width_ <= 0 || height_ <= 0) return;
    activate();
    emitQuad(q);
}

void GlRenderer::drawFan(const FanDraw& f) {
    if (!f.quad.texture || f.points.size() < 3 || width_ <= 0 || height_ <= 0) return;
    activate();
    emitFan(f.quad, f.points);
}

void GlRenderer::emitQuad(const QuadDraw& q) {
    // The corners go round from the left of the smallest y, the order by which emitFan() knows a
    // whole quad.
    const Rect& d = q.dest;
    emitFan(q, {Vec2(d.getMinX(), d.getMinY()), Vec2(d.getMaxX(), d.getMinY()),
                Vec2(d.getMaxX(), d.getMaxY()), Vec2(d.getMinX(), d.getMaxY())});
}

// Draws the convex fan `fan` (node space, around its first point) of the
// quad's picture, cut to the quad's own rectangle.
void GlRenderer::emitFan(const QuadDraw& q, const std::vector<Vec2>& fan) {
    const Texture2D& texture = *q.texture;
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (tw <= 0 || th <= 0) return;
    // NaN and infinity count as 0, so nothing is drawn for them.
    const double opacity = std::isfinite(q.opacity) ? std::clamp<double>(q.opacity, 0.0, 1.0) : 0.0;
    if (opacity <= 0) return;
    const Rect& src = q.source;
    const Rect& dst = q.dest;
    // Negated comparisons, so that NaN sizes are turned away together with empty and negative
    // ones; the divisions further down rely on it.
    if (!(src.size.width > 0) || !(src.size.height > 0) || !(dst.size.width > 0) || !(dst.size.height > 0))
        return;
    // The source is widened to whole texels and cut to the texture; sampling stays inside the
    // result. A source from x = 10.3 to 20.6 gives 10 to 21.
    const float sx0 = static_cast<float>(std::clamp(static_cast<int>(std::floor(src.getMinX())), 0, tw));
    const float sy0 = static_cast<float>(std::clamp(static_cast<int>(std::floor(src.getMinY())), 0, th));
    const float sx1 = static_cast<float>(std::clamp(static_cast<int>(std::ceil(src.getMaxX())), 0, tw));
    const float sy1 = static_cast<float>(std::clamp(static_cast<int>(std::ceil(src.getMaxY())), 0, th));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const bool sourceInside =
        src.getMinX() >= 0 && src.getMinY() >= 0 && src.getMaxX() <= tw && src.getMaxY() <= th;

    const AffineTransform& t = q.transform;
    Mat nodeToPixel;
    if (!nodeToPixels(t, scale_, height_, offsetX_, offsetY_, nodeToPixel)) return;
    const bool axisAligned = std::fabs(t.b) < kAxisEps && std::fabs(t.c) < kAxisEps;
    // Upright pictures keep hard edges. Turned or sheared ones fade, and so does a source reaching
    // past its texture, so that the part beyond turns transparent instead of repeating the edge. A
    // quarter turn counts as turned, since b and c are not 0 then.
    const bool fade = !(axisAligned && sourceInside);

    // Node units per texel. 50 texels drawn 100 units wide give kx = 2, so a point 30 units from
    // the left edge of the destination lies 15 texels into the source.
    const double kx = dst.size.width / src.size.width, ky = dst.size.height / src.size.height;
    auto texelAt = [&](double x, double y, float& u, float& v) {
        u = static_cast<float>(q.flipX ? src.getMinX() + (dst.getMaxX() - x) / kx
                                       : src.getMinX() + (x - dst.getMinX()) / kx);
        // Texture rows run downwards and node y upwards, so the unflipped case measures from the
        // destination's top edge.
        v = static_cast<float>(q.flipY ? src.getMinY() + (y - dst.getMinY()) / ky
                                       : src.getMinY() + (dst.getMaxY() - y) / ky);
    };

    // A faded picture reaches half a texel beyond its rectangle.
    Rect area = dst;
    if (fade) {
        const float gx = static_cast<float>(0.5 * kx), gy = static_cast<float>(0.5 * ky);
        area =
            Rect(dst.getMinX() - gx, dst.getMinY() - gy, dst.size.width + 2 * gx, dst.size.height + 2 * gy);
    }
    std::vector<Vec2> shape;
    const bool isQuad = fan.size() == 4 && fan[0].x == dst.getMinX() && fan[2].x == dst.getMaxX();
    // The corners themselves move out to the grown area. Clipping to it could only take away, and
    // the fading rim would stay undrawn.
    if (isQuad) {
        shape = {Vec2(area.getMinX(), area.getMinY()), Vec2(area.getMaxX(), area.getMinY()),
                 Vec2(area.getMaxX(), area.getMaxY()), Vec2(area.getMinX(), area.getMaxY())};
    }

    const bool tinted = !(q.tint == Color3B::white());
    const float o = static_cast<float>(opacity);
    // Texels are premultiplied, so opacity scales the colour channels as well as alpha: a tint of
    // 128 at opacity 0.5 gives a factor of about 0.251.
    const float cr = tinted ? q.tint.r / 255.0f * o : o, cg = tinted ? q.tint.g / 255.0f * o : o,
                cb = tinted ? q.tint.b / 255.0f * o : o;

    BatchState state;
    state.texture = shared_->textureName(texture, shared_);
    // An empty or oversized picture has no name, and its draw is dropped.
    if (!state.texture) return;
    state.textureWidth = tw;
    state.textureHeight = th;
    state.additive = q.additive;
    // Set while a clip's stencil is being drawn: the vertices are then held in that level, not
    // batched.
    ClipLevel* marking = stencilPassLevel();
    state.stencilPass = marking != nullptr;

    auto vertexAt = [&](Vec2 p) {
        Vertex v{};
        double px, py;
        nodeToPixel.apply(p.x, p.y, px, py);
        v.x = static_cast<float>(px);
        v.y = static_cast<float>(py);
        texelAt(p.x, p.y, v.u, v.v);
        v.r = cr;
        v.g = cg;
        v.b = cb;
        v.a = o;
        v.rx0 = sx0;
        v.ry0 = sy0;
        v.rx1 = sx1;
        v.ry1 = sy1;
        v.fade = fade ? 1.0f : 0.0f;
        // Grows the level's bounds in frame pixels; markStencil() and endClip() limit their work
        // to them.
        if (marking) {
            ClipLevel& c = *marking;
            c.x0 = std::min(c.x0, v.x);
            c.y0 = std::min(c.y0, v.y);
            c.x1 = std::max(c.x1, v.x);
            c.y1 = std::max(c.y1, v.y);
        }
        return v;
    };
    std::vector<Vertex> out;
    auto addPolygon = [&](const std::vector<Vec2>& poly) {
        // A fan around the first point: n points give n - 2 triangles, and fewer than 3 points, as
        // after a clip that left nothing, give none.
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            out.push_back(vertexAt(poly[0]));
            out.push_back(vertexAt(poly[i]));
            out.push_back(vertexAt(poly[i + 1]));
        }
    };
    if (isQuad) {
        addPolygon(shape);
    } else {
        // Each triangle is cut on its own, so the fan keeps its outline and loses only what
        // reaches past the area.
        for (size_t i = 1; i + 1 < fan.size(); ++i)
            addPolygon(clipToRect({fan[0], fan[i], fan[i + 1]}, area));
    }
    if (!out.empty()) submit(marking, state, out.data(), out.size());
}

void GlRenderer::fillRect(const RectFill& f) {
    if (f.color.a == 0 || width_ <= 0 || height_ <= 0) return;
    if (!(f.dest.size.width > 0) || !(f.dest.size.height > 0)) return;
    activate();
    const AffineTransform& t = f.transform;
    Mat m;
    if (!nodeToPixels(t, scale_, height_, offsetX_, offsetY_, m)) return;
    const float a = f.color.a / 255.0f;
    BatchState state;
    state.texture = shared_->white;
    ClipLevel* marking = stencilPassLevel();
    state.stencilPass = marking != nullptr;
    const Rect& d = f.dest;
    const Vec2 corners[4] = {Vec2(d.getMinX(), d.getMinY()), Vec2(d.getMaxX(), d.getMinY()),
                             Vec2(d.getMaxX(), d.getMaxY()), Vec2(d.getMinX(), d.getMaxY())};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        double px, py;
        m.apply(corners[i].x, corners[i].y, px, py);
        // Position, the middle of the single white texel, the premultiplied colour, a source
        // rectangle covering that texel, and no fade.
        v[i] = Vertex{static_cast<float>(px),
                      static_cast<float>(py),
                      0.5f,
                      0.5f,
                      f.color.r / 255.0f * a,
                      f.color.g / 255.0f * a,
                      f.color.b / 255.0f * a,
                      a,
                      0,
                      0,
                      1,
                      1,
                      0};
        if (marking) {
            ClipLevel& c = *marking;
            c.x0 = std::min(c.x0, v[i].x);
            c.y0 = std::min(c.y0, v[i].y);
            c.x1 = std::max(c.x1, v[i].x);
            c.y1 = std::max(c.y1, v[i].y);
        }
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const Vertex tris[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    submit(marking, state, tris, 6);
}

// ---- clips --------------------------------------------------------------------

// Level i + 1 owns stencil bit i. Inside every open clip the stencil equals
// clipRef_ over clipMask_; a stencil pass sets its level's bit where the
// parent clips let it through; its content then asks for the bit set (or,
// inverted, clear).
GlRenderer::ClipLevel* GlRenderer::stencilPassLevel() {
    // Active levels come first; a clip inside a stencil is not active, and
    // what it draws marks that stencil.
    for (size_t i = clips_.size(); i-- > 0;)
        if (clips_[i].active) return clips_[i].inContent ? nullptr : &clips_[i];
    return nullptr;
}

size_t GlRenderer::activeLevels() const {
    // beginStencil() makes a level active only if the one below it is, so the active ones form an
    // unbroken run from the start and counting can stop at the first that is not.
    size_t n = 0;
    while (n < clips_.size() && clips_[n].active) ++n;
    return n;
}

void GlRenderer::applyClipState() {
    // Brings GL's stencil test and write masks in line with the clip fields. It does not flush, so
    // vertices made under the former state have to be drawn before the call.
    const ClipLevel* marking = stencilPassLevel();
    const bool stencilPass = marking != nullptr;
    if (clips_.empty() || (clipMask_ == 0 && !stencilPass)) {
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    if (stencilPass) {
        // With two plain clips open and a third's stencil being drawn, bit = 4, mask = 3 and ref =
        // 7. The test compares only the low two bits, and GL_REPLACE writes 7 through the write
        // mask 4, so just the third bit is set, and only where both outer clips let it through.
        const unsigned bit = 1u << (activeLevels() - 1);
        glStencilFunc(GL_EQUAL, static_cast<GLint>(clipRef_ | bit), clipMask_);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilMask(bit);
        // A stencil shapes its content but is not itself seen.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
        // An inverted level has its bit in the mask but not in the reference, so content passes
        // where that bit is clear. A plain level with an inverted one inside gives mask 3 and ref
        // 1.
        glStencilFunc(GL_EQUAL, static_cast<GLint>(clipRef_), clipMask_);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

void GlRenderer::beginStencil() {
    activate();
    // Draws made before this clip belong under the clips open so far, so they go out before the
    // stencil state changes.
    shared_->flush();
    ++stateChanges_;
    ClipLevel level;
    // Eight bits, eight levels; a clip inside another's stencil draws its
    // content into that stencil, unclipped.
    const bool inStencil = !clips_.empty() && !clips_.back().inContent;
    level.active = clips_.size() < 8 && !inStencil && (clips_.empty() || clips_.back().active);
    if (clips_.size() == 8) ENG_LOGW("GL renderer: clips nested deeper than 8 levels are drawn unclipped");
    // Added first, because applyClipState() reads the new level to set up writing its bit.
    clips_.push_back(level);
    applyClipState();
}

void GlRenderer::beginClippedContent(float alphaThreshold, bool inverted) {
    activate();
    if (clips_.empty()) {
        ENG_LOGE("GL renderer: clipped content begun without a stencil");
        return;
    }
    ClipLevel& level = clips_.back();
    if (level.inContent) {
        ENG_LOGE("GL renderer: clipped content begun twice for one stencil");
        return;
    }
    // NaN is taken as 1, at which any stencil pixel counts.
    level.threshold = std::isnan(alphaThreshold) ? 1.0f : alphaThreshold;
    // Runs while `inContent` is still false, so that applyClipState() inside it sets GL up to
    // write this level's bit, not to draw content.
    if (level.active) markStencil(level);
    level.heldStates.clear();
    level.heldEnds.clear();
    level.heldVertices.clear();
    shared_->flush();
    ++stateChanges_;
    level.inContent = true;
    level.inverted = inverted;
    if (level.active) {
        // The level on top has index size - 1: the third level owns bit 1 << 2 = 4.
        const unsigned bit = 1u << (clips_.size() - 1);
        clipMask_ |= bit;
        if (!inverted) clipRef_ |= bit;
    }
    applyClipState();
}

// The stencil's draws, blended as on the frame, make an alpha picture; where
// its alpha exceeds the threshold the level's stencil bit is set, inside the
// open clips. Overlapping soft stencil pictures thus add up as they would on
// the screen.
void GlRenderer::markStencil(ClipLevel& level) {
    Shared& s = *shared_;
    s.flush();
    // When the stencil drew nothing, its bit stays clear everywhere: plain content is hidden,
    // inverted content shows in full.
    if (level.heldStates.empty() || level.x1 < level.x0) return;
    if (!ensureMask()) {
        // Without the mask each stencil draw is cut on its own.
        size_t from = 0;
        for (size_t i = 0; i < level.heldStates.size(); ++i) {
            BatchState state = level.heldStates[i];
            state.threshold = stencilCutoff(level.threshold);
            addVertices(state, level.heldVertices.data() + from, level.heldEnds[i] - from);
            from = level.heldEnds[i];
        }
        s.flush();
        return;
    }
    // Whole pixels, one wider on each side, cut to the frame: bounds from 10.4 to 19.2 give 9 to
    // 21.
    const int x0 = std::clamp(static_cast<int>(std::floor(level.x0)) - 1, 0, width_);
    const int x1 = std::clamp(static_cast<int>(std::ceil(level.x1)) + 1, 0, width_);
    const int y0 = std::clamp(static_cast<int>(std::floor(level.y0)) - 1, 0, height_);
    const int y1 = std::clamp(static_cast<int>(std::ceil(level.y1)) + 1, 0, height_);
    if (x1 <= x0 || y1 <= y0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
    glViewport(0, 0, width_, height_);  // the mask is the frame's size, bars or not
    // The level's stencil pass had switched colour writes off, and the mask needs them; its
    // framebuffer has no stencil to test.
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    // The scissor counts rows from the bottom: rows 10 to 30 from the top of a frame 100 high
    // start at 70 and are 20 high. Only this part of the mask is cleared, and only this part is
    // read below.
    glScissor(x0, height_ - y1, x1 - x0, y1 - y0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    size_t from = 0;
    for (size_t i = 0; i < level.heldStates.size(); ++i) {
        BatchState state = level.heldStates[i];
        // Drawn with the normal program, since alphas have to add up in the mask before the
        // threshold is applied to the sum.
        state.stencilPass = false;
        addVertices(state, level.heldVertices.data() + from, level.heldEnds[i] - from);
        from = level.heldEnds[i];
    }
    // The batch has to reach the mask before the frame's target is bound again.
    s.flush();
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? ownFbo_ : targetFbo_);
    viewportToFrame();
    applyClipState();  // the level's stencil pass

    // The mask's rows run bottom to top: pixel row y is texel row height - y.
    BatchState cut;
    // A framebuffer's texture is in GL's channel order, so the shader swaps its red and blue; only
    // alpha is used here.
    cut.texture = maskTexture_;
    cut.textureWidth = width_;
    cut.textureHeight = height_;
    cut.stencilPass = true;
    cut.threshold = stencilCutoff(level.threshold);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    auto corner = [&](int x, int y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        // Texel and pixel coordinates match one to one, so each fragment reads the middle of its
        // own mask texel and filtering blends in no neighbour.
        return Vertex{fx, fy, fx, h - fy, 1, 1, 1, 1, 0, 0, w, h, 0};
    };
    const Vertex quad[6] = {corner(x0, y0), corner(x1, y0), corner(x1, y1),
                            corner(x0, y0), corner(x1, y1), corner(x0, y1)};
    addVertices(cut, quad, 6);
    // Drawn at once, because the caller goes on to change the stencil state from writing the bit
    // to testing it.
    s.flush();
}

bool GlRenderer::ensureMask() {
    // One mask serves all clip levels in turn and is kept until the frame's size or the context
    // changes.
    if (maskFbo_ && maskGeneration_ == shared_->generation && maskWidth_ == width_ && maskHeight_ == height_)
        return true;
    if (maskFbo_ && maskGeneration_ == shared_->generation) {
        glDeleteFramebuffers(1, &maskFbo_);
        glDeleteTextures(1, &maskTexture_);
    }
    maskFbo_ = maskTexture_ = 0;
    if (width_ <= 0 || height_ <= 0) return false;
    glGenTextures(1, &maskTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, maskTexture_);
    // Storage only, with undefined contents; markStencil() clears the part it uses before drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Shared::setSampling();
    glGenFramebuffers(1, &maskFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Bound again here because the caller may go on to draw straight to the frame when the mask
    // cannot be used.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? ownFbo_ : targetFbo_);
    maskGeneration_ = shared_->generation;
    maskWidth_ = width_;
    maskHeight_ = height_;
    if (!complete)
        ENG_LOGE("GL renderer: the clip mask's framebuffer is incomplete; clips cut by single draws");
    return complete;
}

void GlRenderer::endClip() {
    activate();
    if (clips_.empty()) {
        ENG_LOGE("GL renderer: endClip without a clip");
        return;
    }
    // The last of the content has to be drawn while its clip is still in force.
    shared_->flush();
    ++stateChanges_;
    // A copy, since the level is taken off the list before its bounds are used.
    const ClipLevel level = clips_.back();
    if (!level.inContent) ENG_LOGW("GL renderer: clip ended before its content began; nothing drawn");
    clips_.pop_back();
    if (level.active) {
        // With the level gone, the size equals its former index, so this is the bit
        // beginClippedContent() used.
        const unsigned bit = 1u << clips_.size();
        clipMask_ &= ~bit;
        clipRef_ &= ~bit;
        // Clear this level's bit where its stencil drew, for the next clip.
        if (level.x1 >= level.x0) {
            // The same bounds as in markStencil(), so the clear reaches every pixel the stencil
            // can have marked.
            const int x0 = std::clamp(static_cast<int>(std::floor(level.x0)) - 1, 0, width_);
            const int x1 = std::clamp(static_cast<int>(std::ceil(level.x1)) + 1, 0, width_);
            const int y0 = std::clamp(static_cast<int>(std::floor(level.y0)) - 1, 0, height_);
            const int y1 = std::clamp(static_cast<int>(std::ceil(level.y1)) + 1, 0, height_);
            if (x1 > x0 && y1 > y0) {
                glEnable(GL_SCISSOR_TEST);
                // The mask has no bars, but the target may, so the frame's place in it is added
                // here.
                glScissor(viewLeft_ + x0, frameBottom() + height_ - y1, x1 - x0, y1 - y0);
                // glClear writes only the bits in the mask, so the marks of the outer clips stay.
                glStencilMask(bit);
                glClearStencil(0);
                glClear(GL_STENCIL_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
        }
    }
    applyClipState();
}

// ---- reading back ---------------------------------------------------------------

void GlRenderer::readPixels(PixelVector<uint32_t>& out) const {
    // Reading alters nothing the caller sees, but GL has to be switched to this renderer and the
    // waiting batch drawn, or the picture would lack the latest draws.
    auto* self = const_cast<GlRenderer*>(this);
    self->activate();
    shared_->flush();
    out.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u);
    if (out.empty()) return;
    std::vector<uint8_t> rgba(out.size() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(viewLeft_, frameBottom(), width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom to top.
    for (int y = 0; y < height_; ++y) {
        // In a frame 4 high, output row 0 comes from GL row 3.
        const uint8_t* row = rgba.data() + static_cast<size_t>(height_ - 1 - y) * width_ * 4;
        uint32_t* to = out.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            const uint8_t* p = row + x * 4;
            // The bytes 10 20 30 FF become the word 0xFF102030, the engine's ARGB order.
            to[x] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
    }
}

const uint32_t* GlRenderer::framebuffer() const {
    // Each call reads the whole frame into the same buffer, so a pointer from an earlier call
    // should not be used after the next one.
    readPixels(readBack_);
    return readBack_.data();
}

Image GlRenderer::snapshot() const {
    // Unlike framebuffer(), this hands out pixels of its own, which later calls do not overwrite.
    Image image;
    image.width = width_;
    image.height = height_;
    readPixels(image.pixels);
    return image;
}

}  // namespace eng
