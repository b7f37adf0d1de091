#pragma once
// Buttons. A menu takes touches at priority -128 (swallowing): it selects the
// item under a new touch, shows that item's selected image while the finger
// stays on it, and fires the item when the touch ends on it.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

namespace eng {

class MenuItem;
using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    bool init() override;
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space (where touches hit it):
    // position less the anchor offset, content size; scale and rotation are
    // not applied.
    Rect rect() const;
    // The frame name of the image currently shown ("" when none).
    virtual std::string currentFrameName() const { return {}; }

protected:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item showing a normal sprite, and a selected sprite while pressed.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Sprite* normal, Sprite* selected, MenuCallback cb);
    bool initWithSprites(Sprite* normal, Sprite* selected, MenuCallback cb);
    void selected() override;
    void unselected() override;
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }
    std::string currentFrameName() const override;
    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;

protected:
    void updateImagesVisibility();
    RefPtr<Sprite> normal_, selectedImage_;
};

// An item made from two frame names (or image files).
class MenuItemImage : public MenuItemSprite {
public:
    // An empty selected name shows the normal image while pressed. A name that
    // is neither a frame nor an image logs and gives an image of size 0.
    static MenuItemImage* create(const std::string& normal, const std::string& selected, MenuCallback cb);
    bool initWithNames(const std::string& normal, const std::string& selected, MenuCallback cb);
};

// Cycles through its sub-items; the index flips before its call-back runs.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(MenuCallback cb, const std::vector<MenuItem*>& items);
    bool initWithItems(MenuCallback cb, const std::vector<MenuItem*>& items);
    void activate() override;
    void selected() override;
    void unselected() override;
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return items_; }
    std::string currentFrameName() const override;
    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;

private:
    void showCurrent();

    std::vector<RefPtr<MenuItem>> items_;
    unsigned index_ = 0;
};

class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    template <class... I>
    static Menu* create(I*... items) {
        return createWithItems({static_cast<MenuItem*>(items)...});
    }
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool initWithItems(const std::vector<MenuItem*>& items);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The topmost enabled, visible item of size > 0 under the touch, or null.
    MenuItem* itemForTouch(Touch* touch) const;
    // The item shown pressed by the touch being tracked (null when none).
    MenuItem* getSelectedItem() const { return selectedItem_; }

private:
    void setSelectedItem(MenuItem* item);

    RefPtr<MenuItem> selectedItem_;
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace eng
