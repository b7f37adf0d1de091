#pragma once
// How the desktop window shows the game's frames: drawn by the GL renderer in
// the window's own OpenGL context (ES 2, or desktop GL 2.1), or by the CPU
// renderer and shown through an SDL texture. Either way the window's pixels
// are the director's frame, the game's view sits where the director's fit
// puts it, black around it, with an optional picture (the host-request
// caption) over it.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace hp::desktop {

// Default: GL, unless its context is a software rasterizer (then the CPU, with
// a line saying why); Gl: GL whatever draws it; Cpu: the CPU.
enum class RendererChoice { Default, Gl, Cpu };

// A picture over the view: premultiplied ARGB at (x, y) of the view's pixels.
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
    // The chosen way, or the CPU one when GL cannot draw in this window or,
    // by default, draws on the CPU itself (one line on stderr says why). Null,
    // with the reason, when neither can.
    static std::unique_ptr<WindowPresenter> create(SDL_Window* window, RendererChoice choice, bool vsync,
                                                   std::string* error);

    // What the director draws with; owned by the presenter.
    virtual eng::Renderer* renderer() = 0;
    // "OpenGL ES 2.0 Mesa 22.3.6, vsync on", "CPU, SDL renderer opengl, vsync on".
    virtual std::string description() const = 0;
    virtual bool isGl() const = 0;

    // The window's output pixels become the director's frame; the view, and
    // the renderer's size, follow.
    void fit();
    // A mouse position (window units, top left) in design points.
    eng::Vec2 toPoints(int x, int y) const;
    // Draws the last frame into the window: the view where the fit put it,
    // black around it, the overlay over it. Until the next fit, a frame of an
    // older size is shown whole, as large as the window takes it.
    virtual void present(const Overlay* overlay) = 0;
    // The window as drawn (bars included); between present and flip.
    virtual bool saveWindow(const std::string& path, std::string* error) = 0;
    // Shows what present drew.
    virtual void flip() = 0;

protected:
    explicit WindowPresenter(SDL_Window* window) : window_(window) {}
    // The size presents draw into, in pixels.
    virtual void outputSize(int* width, int* height) const = 0;
    // The renderer's size changed (a fit): what frames are drawn into follows.
    virtual void rendererResized() {}

    SDL_Window* window_;
    float pixelsPerWindowUnit_ = 1.0f;
};

}  // namespace hp::desktop
