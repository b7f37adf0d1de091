/*
 * Draws nodes with a private renderer and keeps the result as a texture that the node then shows
 * like a sprite. begin or beginWithClear opens a picture, visit draws into it, and end copies the
 * finished pixels into the texture; until then the texture holds the previous picture. drawing_
 * guards that order, so calls made out of turn are logged and change nothing.
 */
#include "engine/render/RenderTexture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Renderer.h"
#if HP_WITH_PIXMAN
#include "engine/render/PixmanRenderer.h"
#endif
#include "engine/scene/Scene.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    // Not yet autoreleased at this point, so a failed object is deleted directly.
    if (!rt->initWithSize(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

// Defined here because unique_ptr needs the complete Renderer type to delete it, and the header
// only declares it.
RenderTexture::~RenderTexture() = default;

bool RenderTexture::initWithSize(int width, int height) {
    const float scale = Director::getInstance()->getPointsToPixels();
    // Rounded up so a partly covered pixel still gets room: 101 points at scale 1.5 give 151.5,
    // hence 152 pixels. The sizes stay double until the limits are checked, which keeps the casts
    // to int in range; the negated test also turns away a NaN scale.
    const double pw = std::ceil(width * static_cast<double>(scale)),
                 ph = std::ceil(height * static_cast<double>(scale));
    if (width <= 0 || height <= 0 || !(pw >= 1 && ph >= 1) || pw > Renderer::kMaxSide ||
        ph > Renderer::kMaxSide) {
        ENG_LOGE("render texture: size %dx%d points (scale %g) is not usable", width, height, scale);
        return false;
    }
    pixelWidth_ = static_cast<int>(pw);
    pixelHeight_ = static_cast<int>(ph);
    // Each picture starts from the texture the last one made, so no frame
    // repeats the one before: the offscreen renderers draw every frame in full.
    if (Renderer* screen = Director::getInstance()->getRenderer()) renderer_ = screen->createOffscreen();
#if HP_WITH_PIXMAN
    // Reached when the director has no renderer yet or its renderer offers no offscreen one.
    if (!renderer_) renderer_ = PixmanRenderer().createOffscreen();
#endif
    if (!renderer_) {
        ENG_LOGE("render texture: no renderer to draw %dx%d points with", width, height);
        return false;
    }
    renderer_->resize(pixelWidth_, pixelHeight_, scale);
    // resize returns nothing, so a refusal shows only as a size that differs from the one asked
    // for.
    if (renderer_->pixelWidth() != pixelWidth_ || renderer_->pixelHeight() != pixelHeight_) {
        ENG_LOGE("render texture: the renderer refused %dx%d pixels", pixelWidth_, pixelHeight_);
        return false;
    }
    // A borrowed pointer: renderer_ must not be replaced without setting this again.
    ctx_.renderer = renderer_.get();
    // A transparent picture from the start, so begin, draw and getImage have a texture to use
    // before the first end.
    Image blank;
    blank.width = pixelWidth_;
    blank.height = pixelHeight_;
    blank.pixels.assign(static_cast<size_t>(pixelWidth_) * static_cast<size_t>(pixelHeight_), 0u);
    texture_ = Texture2D::createWithImage(std::move(blank), "<render texture>");
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return texture_ != nullptr;
}

void RenderTexture::begin() {
    if (drawing_) {
        ENG_LOGW("render texture: begin() while already drawing; continuing the open picture");
        return;
    }
    drawing_ = true;
    renderer_->beginFrame(Color4B(0, 0, 0, 0));
    // Start from what is already there: an exact copy onto a transparent frame.
    QuadDraw q;
    q.texture = texture_;
    q.source = Rect(0, 0, static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_));
    q.dest = Rect(Vec2(), contentSize_);
    renderer_->drawQuad(q);
}

void RenderTexture::beginWithClear(Color4B color) {
    if (drawing_) {
        // The colour is ignored in this case, and what the open picture already holds stays.
        ENG_LOGW("render texture: begin() while already drawing; continuing the open picture");
        return;
    }
    drawing_ = true;
    renderer_->beginFrame(color);
}

void RenderTexture::visit(Node* node) {
    if (!node) return;
    if (!drawing_) {
        ENG_LOGW("render texture: visit outside begin()/end() ignored");
        return;
    }
    // Identity and full opacity leave out whatever the node's parents would have added.
    node->visit(ctx_, AffineTransform::identity(), 1.0f);
}

void RenderTexture::end() {
    if (!drawing_) {
        ENG_LOGW("render texture: end() without begin()");
        return;
    }
    drawing_ = false;
    // The frame must be finished before the snapshot is taken. The image is replaced inside the
    // same texture object, so pointers from getTexture stay valid and show the new picture.
    renderer_->endFrame();
    texture_->setImage(renderer_->snapshot());
}

void RenderTexture::clear(Color4B color) {
    beginWithClear(color);
    end();
}

void RenderTexture::renderScene(Scene* scene) {
    begin();
    visit(scene);
    end();
}

bool RenderTexture::saveToFile(const std::string& name) {
    // Refusing both kinds of slash and the two dot names keeps the file directly inside the
    // writable folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..") {
        ENG_LOGE("render texture: \"%s\" is not a plain file name; nothing saved", name.c_str());
        return false;
    }
    const std::string dir = FileUtils::shared().getWritablePath();
    if (dir.empty()) {
        ENG_LOGE("render texture: no writable folder; %s not saved", name.c_str());
        return false;
    }
    // Joined without a separator, so the folder path has to end with one.
    const std::string path = dir + name;
    std::string error;
    // Saves the texture's image, that is the picture as of the last end; draws of a still open
    // picture are not in it.
    if (!savePngAtomically(getImage(), path, &error)) {
        ENG_LOGE("render texture: saving %s failed: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void RenderTexture::draw(RenderContext& ctx, const AffineTransform& world, float opacity) {
    // Happens when this node lies in the tree being visited into its own picture.
    if (!ctx.renderer || ctx.renderer == renderer_.get()) return;  // never draw into ourselves
    QuadDraw q;
    q.texture = texture_;
    q.source = Rect(0, 0, static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_));
    q.dest = Rect(Vec2(), contentSize_);
    q.transform = world;
    // The node's 0 to 255 opacity scales the inherited one: 0.5 with 51 gives 0.1. At zero nothing
    // is submitted.
    q.opacity = opacity * (opacity_ / 255.0f);
    q.tint = color_;
    if (q.opacity > 0) ctx.renderer->drawQuad(q);
}

}  // namespace eng
