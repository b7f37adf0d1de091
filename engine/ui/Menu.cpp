/*
 * Runs pressable items and the layer that feeds touches to them. A touch that begins on an item
 * puts the menu in tracking; further moves pick the item under the finger again and hand the
 * pressed state over through selected() and unselected(), and the end of the touch activates the
 * item found there. Sprite items answer the pressed state by switching which image is visible,
 * while a toggle keeps its current sub-item in the tree and passes the state on to it. Activation
 * ends in the stored call-back, which receives the item as sender.
 */
#include "engine/ui/Menu.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

// ---- MenuItem ----------------------------------------------------------------

bool MenuItem::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    auto cb = callback_;  // the call-back may replace itself
    cb(this);
}

// With the anchor at the centre, an item of 40 x 20 at (100, 50) gives a rectangle from (80, 40)
// to (120, 60).
Rect MenuItem::rect() const {
    return Rect(position_.x - contentSize_.width * anchorPoint_.x,
                position_.y - contentSize_.height * anchorPoint_.y, contentSize_.width, contentSize_.height);
}

// ---- MenuItemSprite ----------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, MenuCallback cb) {
    auto* item = new MenuItemSprite();
    item->initWithSprites(normal, selected, std::move(cb));
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithSprites(Sprite* normal, Sprite* selected, MenuCallback cb) {
    MenuItem::init();
    callback_ = std::move(cb);
    // An empty sprite stands in for a null normal image, so the size can be read from normal_
    // below without a check.
    normal_ = normal ? normal : Sprite::createEmpty();
    selectedImage_ = selected;
    for (Sprite* image : {normal_.get(), selectedImage_.get()}) {
        // A sprite that already has a parent stays where it is and is not moved to the corner.
        if (!image || image->getParent()) continue;
        // The images fill the item from its lower-left corner.
        image->setAnchorPoint(Vec2());
        image->setPosition(Vec2());
        addChild(image);
    }
    // The normal image alone sets the size, so the touch area does not change when a selected
    // image of another size shows.
    setContentSize(normal_->getContentSize());
    updateImagesVisibility();
    return true;
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Without a selected image this stays false, and the normal image remains visible while the
    // item is pressed.
    bool showSelected = selected_ && selectedImage_;
    if (normal_) normal_->setVisible(!showSelected);
    if (selectedImage_) selectedImage_->setVisible(showSelected);
}

std::string MenuItemSprite::currentFrameName() const {
    // Same choice as in updateImagesVisibility(), so the name matches the visible image.
    Sprite* shown = selected_ && selectedImage_ ? selectedImage_.get() : normal_.get();
    return shown ? shown->getDisplayFrameName() : std::string();
}

void MenuItemSprite::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    if (normal_) normal_->setOpacity(o);
    if (selectedImage_) selectedImage_->setOpacity(o);
}

void MenuItemSprite::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    if (normal_) normal_->setColor(c);
    if (selectedImage_) selectedImage_->setColor(c);
}

// ---- MenuItemImage -----------------------------------------------------------

namespace {
// An atlas frame by name, else an image file; a missing name logs and gives an
// empty sprite that still reports the name.
Sprite* imageNamed(const std::string& name) {
    // The atlas is asked first: a frame wins over an image file of the same name.
    if (SpriteFrameCache::shared().findFrame(name)) return Sprite::createWithSpriteFrameName(name);
    if (TextureCache::shared().addImage(name)) return Sprite::create(name);
    ENG_LOGE("menu item image \"%s\": no such frame or image", name.c_str());
    return Sprite::createWithSpriteFrameName(name);
}
}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     MenuCallback cb) {
    auto* item = new MenuItemImage();
    item->initWithNames(normal, selected, std::move(cb));
    item->autorelease();
    return item;
}

bool MenuItemImage::initWithNames(const std::string& normal, const std::string& selected, MenuCallback cb) {
    // An empty selected name becomes null here, before imageNamed() could log it as missing.
    return initWithSprites(imageNamed(normal), selected.empty() ? nullptr : imageNamed(selected),
                           std::move(cb));
}

// ---- MenuItemToggle ----------------------------------------------------------

MenuItemToggle* MenuItemToggle::create(MenuCallback cb, const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    toggle->initWithItems(std::move(cb), items);
    toggle->autorelease();
    return toggle;
}

bool MenuItemToggle::initWithItems(MenuCallback cb, const std::vector<MenuItem*>& items) {
    MenuItem::init();
    callback_ = std::move(cb);
    items_.clear();
    // Null entries are dropped, so indices count the items kept: {a, null, b} gives b index 1.
    for (MenuItem* item : items)
        if (item) items_.emplace_back(item);
    index_ = 0;
    showCurrent();
    return true;
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ < items_.size() ? items_[index_].get() : nullptr;
}

void MenuItemToggle::showCurrent() {
    // Only the current sub-item is a child; the others wait off the tree.
    for (auto& item : items_)
        if (item->getParent() == this) removeChild(item, false);
    MenuItem* current = getSelectedItem();
    if (!current) {
        // A toggle without items has no area, so Menu::itemForTouch() passes over it.
        setContentSize(Size());
        return;
    }
    Size s = current->getContentSize();
    setContentSize(s);
    current->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centre anchor at half the size makes the sub-item fill the toggle exactly: one of 40 x 20
    // sits at (20, 10) and covers (0, 0) to (40, 20).
    current->setPosition(Vec2(s.width / 2, s.height / 2));
    current->setOpacity(opacity_);
    current->setColor(color_);
    // The incoming sub-item takes over the toggle's pressed state, since it may have been left in
    // another one while off the tree.
    if (selected_)
        current->selected();
    else
        current->unselected();
    addChild(current);
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    // An index out of range or already current changes nothing. This path does not run the
    // call-back; activate() does.
    if (index >= items_.size() || index == index_) return;
    // Must come before index_ changes, because getSelectedItem() looks the item up by it.
    if (MenuItem* old = getSelectedItem()) old->unselected();
    index_ = index;
    showCurrent();
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // Wraps after the last item: with three items, index 2 goes to (2 + 1) % 3 = 0. With one item
    // the index stays 0 and the call-back still runs.
    if (!items_.empty()) setSelectedIndex((index_ + 1) % static_cast<unsigned>(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

std::string MenuItemToggle::currentFrameName() const {
    MenuItem* item = getSelectedItem();
    return item ? item->currentFrameName() : std::string();
}

void MenuItemToggle::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    // Sub-items off the tree are updated as well, not just the one showing.
    for (auto& item : items_) item->setOpacity(o);
}

void MenuItemToggle::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (auto& item : items_) item->setColor(c);
}

// ---- Menu --------------------------------------------------------------------

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithItems(items)) {
        // Not autoreleased yet at this point, so a failed menu is deleted directly.
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(Vec2());
    for (MenuItem* item : items)
        if (item) addChild(item);
    setTouchEnabled(true);
    return true;
}

void Menu::registerWithTouchDispatcher() {
    addTargetedTouchHandler(kHandlerPriority, true);
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    if (!touch) return nullptr;
    Vec2 local = convertTouchToNodeSpace(touch);
    const auto& children = getChildren();
    // Topmost first: the item drawn last wins where items overlap.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Children that are not menu items are skipped and do not block items beneath them.
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Rect r = item->rect();
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        if (r.containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::setSelectedItem(MenuItem* item) {
    // Moves within one item end here, so selected() is not called again for each of them.
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    // The reference keeps the pressed item alive until unselected() has been called on it, even if
    // it leaves the menu meanwhile.
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

bool Menu::onTouchBegan(Touch* touch) {
    // One touch is tracked at a time; a second finger is refused until the first ends or is
    // cancelled.
    if (tracking_ || !enabled_ || !running_) return false;
    // A hidden ancestor hides the menu without changing the menu's own flag, so the whole chain up
    // to the root is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    setSelectedItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    // Sliding off the item clears the selection but tracking goes on, so sliding back, or onto
    // another item, selects again.
    setSelectedItem(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    // The touch's last location decides, even when no move reported it.
    RefPtr<MenuItem> target = itemForTouch(touch);
    // The menu is back at rest before the call-back runs, as that may change the scene or this
    // menu. target holds the item through its own activation, and no member is used afterwards.
    setSelectedItem(nullptr);
    if (target) target->activate();
}

void Menu::onTouchCancelled(Touch* /*touch*/) {
    if (!tracking_) return;
    tracking_ = false;
    // The pressed look goes away without activating the item.
    setSelectedItem(nullptr);
}

void Menu::onExit() {
    // Leaving in mid-touch drops the tracking; otherwise onTouchBegan() would refuse new touches
    // after the menu enters again.
    tracking_ = false;
    setSelectedItem(nullptr);
    Layer::onExit();
}

}  // namespace eng
