/*
 * Puts the game's frames into an SDL window by one of two routes: an OpenGL framebuffer object
 * scaled into the window, or a CPU-drawn pixel array uploaded as an SDL texture. The flags from
 * prepareWindow go into making the window, and create then picks the route, with the CPU as
 * fallback when GL fails or is itself software. fit hands the output's pixel size to the director
 * and lets the route resize its target. After that a frame goes through present, an optional
 * saveWindow, then flip. Both routes place the picture through placeFrame, so the bars agree, and
 * toPoints relies on the scale that fit stored.
 */
#include "hosts/desktop/WindowPresenter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/ViewFit.h"
#include "engine/render/ImageIO.h"
#include "hosts/desktop/SoftwareGl.h"

#if HP_WITH_PIXMAN
#include "engine/render/PixmanRenderer.h"
#endif
#if HP_WITH_GL
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/render/GlImageBlit.h"
#include "engine/render/GlRenderer.h"
#endif

namespace hp::desktop {
namespace {

std::string vsyncText(bool on) {
    return on ? ", vsync on" : ", vsync off";
}

// Where a frame of w x h shows in an output of ow x oh: the director's view
// when the frame is of its size, else the frame whole, as large as it fits.
eng::ViewRect placeFrame(int w, int h, int ow, int oh) {
    // Only the sizes are compared: while the window is being resized the last frame still has the
    // old size, and stretching it into the new view would distort it.
    const eng::ViewRect view = eng::Director::getInstance()->getViewRect();
    if (view.width == w && view.height == h) return view;
    // A height of 0 is divided as 1. The one ratio is passed twice, so the fit has no other shape
    // to choose: a 1340x640 frame keeps 2.09 to 1.
    const float aspect = float(w) / float(std::max(h, 1));
    return eng::fitView(ow, oh, {aspect, aspect});
}

// ---- GL: the GL renderer draws into a framebuffer object of the frame's size,
// which each present scales into the view of the window's own framebuffer.
#if HP_WITH_GL
class GlPresenter final : public WindowPresenter {
public:
    // Builds the context first, then a framebuffer, then the renderer and the blit, each needing
    // the one before. A failure after the context exists returns null and lets the destructor of p
    // undo what was made so far.
    static std::unique_ptr<GlPresenter> create(SDL_Window* window, bool vsync, std::string* error) {
        // Uses the attributes prepareWindow set before the window was made. SDL also makes the new
        // context current, which the GL calls below depend on.
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            // No ES 2 here: desktop GL 2.1 runs the same shaders.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
            context = SDL_GL_CreateContext(window);
        }
        if (!context) {
            *error = std::string("no OpenGL ES 2 or GL 2.1 context: ") + SDL_GetError();
            return nullptr;
        }
        std::unique_ptr<GlPresenter> p(new GlPresenter(window, context));
        // SDL returns 0 when the swap interval was accepted, so a driver that refuses vsync is
        // described as having it off.
        p->vsync_ = vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!vsync) SDL_GL_SetSwapInterval(0);
        // The renderer checks the stencil of what is bound: the frame's own
        // buffer, made at the window's size until the frame's size is known.
        int w = 0, h = 0;
        // The drawable size is in pixels and can exceed the window size on a high-density display.
        // A zero side is raised to 1 so that the texture has storage.
        SDL_GL_GetDrawableSize(window, &w, &h);
        p->makeFramebuffer(std::max(w, 1), std::max(h, 1));
        p->renderer_ = eng::GlRenderer::create(error);
        if (!p->renderer_) return nullptr;
        // The renderer draws into the offscreen buffer from here on, and has to be told again
        // whenever that buffer is replaced.
        p->renderer_->setTargetFramebuffer(p->fbo_);
        p->blit_ = eng::GlImageBlit::create(error);
        if (!p->blit_) return nullptr;
        return p;
    }

    // The blit, the renderer and the framebuffer own GL objects, so they go while the context
    // still exists. The window has to outlive this object too.
    ~GlPresenter() override {
        blit_.reset();
        renderer_.reset();
        deleteFramebuffer();
        SDL_GL_DeleteContext(context_);
    }

    eng::Renderer* renderer() override { return renderer_.get(); }
    bool isGl() const override { return true; }
    std::string description() const override { return renderer_->glVersion() + vsyncText(vsync_); }
    // Replaces the framebuffer when the renderer's pixel size has moved away from it, and does
    // nothing when they agree, so present can call it every frame. The old contents are lost. With
    // a zero side no buffer is made, and present tests fbo_ before drawing from it.
    void rendererResized() override {
        const int w = renderer_->pixelWidth(), h = renderer_->pixelHeight();
        if (fbo_ && w == fboWidth_ && h == fboHeight_) return;
        deleteFramebuffer();
        if (w <= 0 || h <= 0) return;
        makeFramebuffer(w, h);
        renderer_->setTargetFramebuffer(fbo_);
    }

    void present(const Overlay* overlay) override {
        int dw = 0, dh = 0;
        outputSize(&dw, &dh);
        const eng::ViewRect view = placeFrame(fboWidth_, fboHeight_, dw, dh);
        // Framebuffer 0 is the window itself.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        // The renderer may leave a clip rectangle or a colour mask set, and both limit glClear:
        // bars outside the clip would keep old pixels.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const eng::GlImageBlit::Box box{view.x, view.y, view.width, view.height};
        if (fbo_) blit_->drawTexture(colour_, box, dh, false);
        if (overlay && overlay->image && !overlay->image->empty() && fboWidth_ > 0 && fboHeight_ > 0) {
            // The overlay is placed in frame pixels, so it is scaled along with the frame. With a
            // view 670 wide for a frame 1340 wide, sx is 0.5 and an overlay at x 100 lands 50
            // pixels right of the view's edge. Sizes are rounded to the nearest pixel, positions
            // truncated.
            const double sx = double(view.width) / fboWidth_, sy = double(view.height) / fboHeight_;
            const eng::Image& image = *overlay->image;
            const eng::GlImageBlit::Box at{view.x + int(overlay->x * sx), view.y + int(overlay->y * sy),
                                           int(image.width * sx + 0.5), int(image.height * sy + 0.5)};
            blit_->drawImage(image.pixels.data(), image.width, image.height, at, dh, true);
        }
        // Back to where the renderer left its target, which it takes as still set.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, fboWidth_, fboHeight_);
        // Comes last because it may delete the texture that was just drawn from.
        rendererResized();  // the next frame's size, if something else changed it
    }

    // Reads the window's back buffer, whose contents are undefined once the buffers are swapped,
    // so it has to run before flip. The frame's own buffer is bound again afterwards for the
    // renderer.
    bool saveWindow(const std::string& path, std::string* error) override {
        int w = 0, h = 0;
        outputSize(&w, &h);
        // The cast comes first so that the product is computed in size_t and not in int.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        eng::Image image;
        image.width = w;
        image.height = h;
        image.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // GL returns the bottom row first while the image starts at the top: for h = 640,
                // image row 0 is read from row 639.
                const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                // Repacks the bytes R, G, B, A as ARGB words. Alpha is forced to 255, since the
                // window's own alpha has no meaning in a picture of it.
                image.pixels[static_cast<size_t>(y) * w + x] =
                    0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        return eng::savePngAtomically(image, path, error);
    }

    void flip() override { SDL_GL_SwapWindow(window_); }

protected:
    void outputSize(int* w, int* h) const override { SDL_GL_GetDrawableSize(window_, w, h); }

private:
    GlPresenter(SDL_Window* window, SDL_GLContext context) : WindowPresenter(window), context_(context) {}

    // Leaves the new framebuffer bound and records its size. It overwrites the three handles, so
    // any earlier buffer has to be deleted first.
    void makeFramebuffer(int w, int h) {
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Linear filtering smooths the scaling into the view. ES 2 samples textures whose sides
        // are not powers of two only with clamped edges and without mipmaps, and a frame can have
        // any size.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        // Clips need stencil bits: packed depth and stencil where there is
        // such a format, a stencil of its own otherwise.
        glGenRenderbuffers(1, &stencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
        if (glGetError() == GL_NO_ERROR) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::fprintf(stderr, "heartpuzzle: the %dx%d frame buffer is incomplete; clips may show wrong\n",
                         w, h);
        fboWidth_ = w;
        fboHeight_ = h;
    }

    void deleteFramebuffer() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colour_) glDeleteTextures(1, &colour_);
        if (stencil_) glDeleteRenderbuffers(1, &stencil_);
        // Zeroed handles make a second call harmless, and the zero size makes rendererResized
        // build a new buffer for any real size.
        fbo_ = colour_ = stencil_ = 0;
        fboWidth_ = fboHeight_ = 0;
    }

    SDL_GLContext context_;
    bool vsync_ = false;
    std::unique_ptr<eng::GlRenderer> renderer_;
    std::unique_ptr<eng::GlImageBlit> blit_;
    GLuint fbo_ = 0, colour_ = 0, stencil_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
};
#endif  // HP_WITH_GL

// ---- CPU: the CPU renderer's frame uploaded to an SDL texture each frame.
#if HP_WITH_PIXMAN
class CpuPresenter final : public WindowPresenter {
public:
    static std::unique_ptr<CpuPresenter> create(SDL_Window* window, bool vsync, std::string* error) {
        SDL_Renderer* sdl = SDL_CreateRenderer(
            window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        // Any working SDL renderer will do, since the frame arrives finished and is only copied.
        // The software one is asked for without vsync.
        if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl) {
            *error = std::string("cannot draw into the window: ") + SDL_GetError();
            return nullptr;
        }
        return std::unique_ptr<CpuPresenter>(new CpuPresenter(window, sdl));
    }

    // The texture belongs to the SDL renderer, which frees its textures with itself, so it has to
    // go first.
    ~CpuPresenter() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(sdl_);
    }

    eng::Renderer* renderer() override { return &renderer_; }
    bool isGl() const override { return false; }
    std::string description() const override {
        SDL_RendererInfo info{};
        // Vsync is read back from what SDL granted, which can differ from what create asked for.
        SDL_GetRendererInfo(sdl_, &info);
        return std::string("CPU, SDL renderer ") + (info.name ? info.name : "?") +
               vsyncText((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    }
    void present(const Overlay* overlay) override {
        const int w = renderer_.pixelWidth(), h = renderer_.pixelHeight();
        if (w <= 0 || h <= 0) return;
        // The texture is kept between frames and made anew only when the frame changes size.
        if (!texture_ || w != textureWidth_ || h != textureHeight_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);  // the frame is opaque
            textureWidth_ = w;
            textureHeight_ = h;
        }
        const uint32_t* pixels = renderer_.framebuffer();
        if (overlay && overlay->image && !overlay->image->empty()) {
            // The overlay is blended into a copy, because the renderer's own pixels may be needed
            // unmarked for a later present.
            frame_.assign(pixels, pixels + static_cast<size_t>(w) * h);
            compose(*overlay, w, h);
            pixels = frame_.data();
        }
        // The pitch is in bytes, 4 for a pixel: 5360 for a row of 1340.
        SDL_UpdateTexture(texture_, nullptr, pixels, w * 4);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        // The back buffer is undefined after a present, so the bars have to be painted every time.
        SDL_RenderClear(sdl_);
        int ow = 0, oh = 0;
        outputSize(&ow, &oh);
        const eng::ViewRect view = placeFrame(w, h, ow, oh);
        const SDL_Rect to{view.x, view.y, view.width, view.height};
        SDL_RenderCopy(sdl_, texture_, nullptr, &to);
    }

    bool saveWindow(const std::string& path, std::string* error) override {
        int w = 0, h = 0;
        outputSize(&w, &h);
        eng::Image image;
        image.width = w;
        image.height = h;
        image.pixels.resize(static_cast<size_t>(w) * h);
        // Reads the whole output, bars included, from what present drew. After flip these pixels
        // are no longer defined.
        if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, image.pixels.data(), w * 4) != 0) {
            *error = SDL_GetError();
            return false;
        }
        for (uint32_t& p : image.pixels) p |= 0xFF000000u;
        return eng::savePngAtomically(image, path, error);
    }

    void flip() override { SDL_RenderPresent(sdl_); }

protected:
    void outputSize(int* w, int* h) const override { SDL_GetRendererOutputSize(sdl_, w, h); }

private:
    CpuPresenter(SDL_Window* window, SDL_Renderer* sdl) : WindowPresenter(window), sdl_(sdl) {}

    // Premultiplied "over" of the overlay into the copy of the frame.
    void compose(const Overlay& o, int w, int h) {
        const eng::Image& image = *o.image;
        for (int y = 0; y < image.height; ++y) {
            // The overlay may hang over any edge, and the parts outside the frame are skipped.
            const int fy = o.y + y;
            if (fy < 0 || fy >= h) continue;
            for (int x = 0; x < image.width; ++x) {
                const int fx = o.x + x;
                if (fx < 0 || fx >= w) continue;
                const uint32_t s = image.pixels[static_cast<size_t>(y) * image.width + x];
                const uint32_t a = s >> 24;
                if (!a) continue;
                uint32_t& d = frame_[static_cast<size_t>(fy) * w + fx];
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    // The colours of s already carry their alpha, so only d is weighted: black at
                    // alpha 128 over white gives 0 + 255 * 127 / 255 = 127. The alpha byte goes
                    // through the same sum, 128 + 127 = 255, so the frame stays opaque. The
                    // minimum stops a channel brighter than its alpha from spilling into the next
                    // one.
                    out |= std::min<uint32_t>(255, sc + dc * (255 - a) / 255) << shift;
                }
                d = out;
            }
        }
    }

    SDL_Renderer* sdl_;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    eng::PixmanRenderer renderer_;
    // Scratch copy for compose, a member so that its memory is reused from frame to frame.
    std::vector<uint32_t> frame_;
};
#endif  // HP_WITH_PIXMAN

}  // namespace

Uint32 WindowPresenter::prepareWindow(RendererChoice choice) {
#if HP_WITH_GL
    // Default asks for a GL window as well, since whether GL is usable shows only once a context
    // exists.
    if (choice != RendererChoice::Cpu) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        return SDL_WINDOW_OPENGL;
    }
#else
    (void)choice;
#endif
    return 0;
}

// GL trouble is reported on stderr and not in error, which is left for the last resort, the CPU
// route, to fill.
std::unique_ptr<WindowPresenter> WindowPresenter::create(SDL_Window* window, RendererChoice choice,
                                                         bool vsync, std::string* error) {
#if HP_WITH_GL
    if (choice != RendererChoice::Cpu) {
        std::string why;
        if (auto gl = GlPresenter::create(window, vsync, &why)) {
            // Needs the context that GlPresenter::create left current. The string may be null,
            // which counts as an unknown renderer.
            const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const std::string renderer = name ? name : "";
            // An explicit choice of GL skips the software test. Otherwise gl is destroyed at the
            // end of this if statement, so its context is gone before the CPU route takes the
            // window.
            if (choice == RendererChoice::Gl || !isSoftwareRasterizer(renderer)) return gl;
            std::fprintf(stderr,
                         "heartpuzzle: drawing on the CPU: the OpenGL here (%s) is itself drawn on the CPU, "
                         "at several times the cost; --renderer gl draws with it anyway\n",
                         renderer.c_str());
        } else {
            std::fprintf(stderr, "heartpuzzle: drawing on the CPU instead of with OpenGL: %s\n", why.c_str());
        }
    }
#else
    if (choice != RendererChoice::Cpu)
        std::fprintf(stderr, "heartpuzzle: drawing on the CPU: this build has no OpenGL renderer\n");
#endif
#if HP_WITH_PIXMAN
    return CpuPresenter::create(window, vsync, error);
#else
    *error = "this build has no CPU renderer";
    return nullptr;
#endif
}

// Has to run once before the first frame and again after each change of the window's size.
void WindowPresenter::fit() {
    int w = 0, h = 0, ww = 0, wh = 0;
    outputSize(&w, &h);
    SDL_GetWindowSize(window_, &ww, &wh);
    // On a high-density display an output 2680 pixels wide in a window of 1340 units gives 2. The
    // one ratio serves both axes. A window without width falls back to 1.
    pixelsPerWindowUnit_ = ww > 0 ? float(w) / ww : 1.0f;
    eng::Director::getInstance()->setFrameSize(float(w), float(h));
    // Follows setFrameSize, because the new target takes its size from the renderer.
    rendererResized();
}

// Before the first fit the scale is 1 and the director has no frame size from this window, so
// positions mean little until then.
eng::Vec2 WindowPresenter::toPoints(int x, int y) const {
    return eng::Director::getInstance()->convertToGL(
        eng::Vec2(x * pixelsPerWindowUnit_, y * pixelsPerWindowUnit_));
}

}  // namespace hp::desktop
