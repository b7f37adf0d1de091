#pragma once
// How the desktop window shows the game's frames: drawn by the GL renderer in
// the window's own OpenGL context (ES 2, or desktop GL 2.1), or by the CPU
// renderer and shown through an SDL texture. Either way the frame lands in a
// view rectangle of the window, black around it, with an optional picture
// (the host-request caption) over it.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace hp::desktop {

enum class RendererChoice { Gl, Cpu };

// A rectangle of the window's drawable in pixels, origin top left.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelBox&) const = default;
};

// A picture over the frame: premultiplied ARGB at (x, y) of the frame's pixels.
struct Overlay {
    const eng::Image* image = nullptr;
    int x = 0, y = 0;
};

class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;

    // Call before the window is made: sets what its GL context will be asked
    // for, and returns the window flags the choice needs.
    static Uint32 prepareWindow(RendererChoice choice);
    // The chosen way, or the CPU one when GL cannot draw in this window (one
    // line on stderr says why). Null, with the reason, when neither can.
    static std::unique_ptr<WindowPresenter> create(SDL_Window* window, RendererChoice choice, bool vsync,
                                                   std::string* error);

    // What the director draws with; owned by the presenter.
    virtual eng::Renderer* renderer() = 0;
    // "OpenGL ES 2.0 Mesa 22.3.6, vsync on", "CPU, SDL renderer opengl, vsync on".
    virtual std::string description() const = 0;
    virtual bool isGl() const = 0;
    // Before each frame is drawn: the place it is drawn into follows the
    // renderer's size.
    virtual void beginFrame() {}
    // Shows the frame drawn last in `view`, with the overlay, and swaps.
    virtual void present(const PixelBox& view, const Overlay* overlay) = 0;
    // The size of what presents draw into, in pixels.
    virtual void drawableSize(int* width, int* height) const = 0;

    // A point of the window (SDL's mouse coordinates) in the frame's pixels,
    // for a frame shown in `view`.
    eng::Vec2 toFramePixels(SDL_Window* window, int x, int y, const PixelBox& view);
};

// The largest box of the frame's aspect centred in a drawable.
PixelBox letterbox(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight);

}  // namespace hp::desktop
