/*
 * Ties a layer's input registrations to its time on the stage and draws colour-filled layers. The
 * three enabled flags record what the layer wants; onEnter and onExit turn them into registrations
 * with the Director's dispatcher and broadcaster. A setter called on the stage applies the change
 * at once, while one called off it leaves the work to onEnter. LayerColor reuses the node's size,
 * colour and opacity as the state of its fill.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
TouchDispatcher* touches() {
    return Director::getInstance()->getTouchDispatcher();
}
InputBroadcaster* inputs() {
    return Director::getInstance()->getInputBroadcaster();
}
}  // namespace

Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

bool Layer::init() {
    // The position names the lower-left corner while the centred anchor stays the pivot, so a
    // window-sized layer at (0, 0) covers the window and still scales about its middle.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    removeTouchHandler();
    inputs()->removeAccelerometerDelegate(this);
    inputs()->removeKeypadDelegate(this);
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    Node::onEnter();
    if (accelerometerEnabled_) inputs()->addAccelerometerDelegate(this);
    if (keypadEnabled_) inputs()->addKeypadDelegate(this);
}

void Layer::onExit() {
    if (touchEnabled_) removeTouchHandler();
    if (accelerometerEnabled_) inputs()->removeAccelerometerDelegate(this);
    if (keypadEnabled_) inputs()->removeKeypadDelegate(this);
    Node::onExit();
}

// Called by both onEnter and setTouchEnabled, so an override that picks another kind of handler or
// priority takes effect on either path.
void Layer::registerWithTouchDispatcher() {
    addStandardTouchHandler(0);
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    // Off the stage the flag alone is enough, because onEnter reads it.
    if (!running_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        removeTouchHandler();
}

void Layer::addTargetedTouchHandler(int priority, bool swallows) {
    touches()->addTargetedDelegate(static_cast<TargetedTouchDelegate*>(this), priority, swallows);
}

void Layer::addStandardTouchHandler(int priority) {
    touches()->addStandardDelegate(static_cast<StandardTouchDelegate*>(this), priority);
}

void Layer::removeTouchHandler() {
    // Either kind of handler may have been added, and the two delegate bases are separate
    // subobjects, so each pointer is removed in turn.
    touches()->removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    touches()->removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (accelerometerEnabled_ == enabled) return;
    accelerometerEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        inputs()->addAccelerometerDelegate(this);
    else
        inputs()->removeAccelerometerDelegate(this);
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        inputs()->addKeypadDelegate(this);
    else
        inputs()->removeKeypadDelegate(this);
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call matters: LayerColor::init itself calls initWithColor, so a virtual init()
    // here would recurse. It also has to come before setContentSize, since it sets the window
    // size.
    Layer::init();
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(RenderContext& ctx, const AffineTransform& world, float opacity) {
    if (!ctx.renderer) return;
    float alpha = opacity * (opacity_ / 255.0f);
    if (alpha <= 0) return;
    RectFill fill;
    fill.dest = Rect(0, 0, contentSize_.width, contentSize_.height);
    fill.transform = world;
    // Adding 0.5 makes the cast round to nearest: a passed opacity of 0.25 with opacity_ 203 gives
    // 50.75, which is stored as 51 rather than 50.
    fill.color = Color4B(color_.r, color_.g, color_.b, static_cast<uint8_t>(alpha * 255.0f + 0.5f));
    ctx.renderer->fillRect(fill);
}

}  // namespace eng
