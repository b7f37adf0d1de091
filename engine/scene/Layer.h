#pragma once
// A layer receives input: touches (targeted or standard), accelerometer
// samples and the back and menu keys. Registrations live while the layer is on
// the stage.
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node,
              public TargetedTouchDelegate,
              public StandardTouchDelegate,
              public AccelerometerDelegate,
              public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;
    // Drops every input registration, wherever it was made (on the stage or off it).
    ~Layer() override;

    void onEnter() override;
    void onExit() override;

    // Standard (multi-touch) handling at priority 0 while on the stage, unless
    // registerWithTouchDispatcher is overridden.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void registerWithTouchDispatcher();

    // Direct registration as a targeted (single-touch) handler.
    void addTargetedTouchHandler(int priority, bool swallows);
    void addStandardTouchHandler(int priority);
    void removeTouchHandler();

    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    bool onTouchBegan(Touch*) override { return false; }
    void didAccelerate(const Acceleration&) override {}

private:
    bool touchEnabled_ = false;
    bool accelerometerEnabled_ = false;
    bool keypadEnabled_ = false;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override { return initWithColor(Color4B(0, 0, 0, 0)); }
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(RenderContext& ctx, const AffineTransform& world, float opacity) override;
};

}  // namespace eng
