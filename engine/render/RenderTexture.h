#pragma once
// An off-screen picture: nodes visited between begin() and end() are drawn
// into a picture of its own of w x h points (at the director's points to
// pixels scale), by a renderer of the kind the director draws with (a GL
// framebuffer object, or a CPU framebuffer). The node itself shows the picture, anchored at its centre,
// and can save it as a PNG in the writable directory.
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

class Renderer;
class Scene;

class RenderTexture : public Node {
public:
    // Null (and a log line) when the size is not positive or too large.
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    ~RenderTexture() override;

    // Drawing keeps what earlier begin/end pairs drew; beginWithClear and
    // clear start from a plain colour instead.
    void begin();
    void beginWithClear(Color4B color);
    // Draws node and its subtree as if it stood in the world without a parent.
    void visit(Node* node);
    // The context to visit nodes with in a custom way between begin and end.
    RenderContext& context() { return ctx_; }
    void end();
    void clear(Color4B color);
    // begin(), the scene (its whole tree), end().
    void renderScene(Scene* scene);

    int getPixelWidth() const { return pixelWidth_; }
    int getPixelHeight() const { return pixelHeight_; }
    // The picture so far: premultiplied ARGB32, rows top to bottom.
    const Image& getImage() const { return texture_->getImage(); }
    Texture2D* getTexture() const { return texture_; }

    // Writes the picture as `name` in FileUtils' writable directory, replacing
    // an earlier file atomically. The name must be a plain file name. False,
    // with a log line, on failure.
    bool saveToFile(const std::string& name);

    using Node::visit;
    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;

private:
    std::unique_ptr<Renderer> renderer_;
    RefPtr<Texture2D> texture_;
    RenderContext ctx_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    bool drawing_ = false;
};

}  // namespace eng
