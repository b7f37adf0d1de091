#include "hosts/desktop/Relayout.h"

#include <cmath>
#include <typeinfo>

#include "AboutScene.h"
#include "GameScene.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "ModalLayer.h"
#include "PanelLayer.h"
#include "ShareLayer.h"
#include "SurfaceLayer.h"
#include "engine/Engine.h"

namespace hp::desktop {

namespace {

eng::Scene* freshMenuLike(eng::Node* content) {
    if (dynamic_cast<MainScene*>(content)) return MainScene::scene();
    if (dynamic_cast<LevelSelectorScene*>(content)) return LevelSelectorScene::scene();
    if (dynamic_cast<AboutScene*>(content)) return AboutScene::scene();
    return nullptr;
}

// Which way a node's place follows the window.
enum class Anchor {
    Centre,  // placed from the centre: moves by half the change
    Edges,   // placed from the nearer side edge: the right half moves by all of it
    Right,   // placed from the right edge: moves by all of it
};

struct Change {
    float oldWidth, newWidth;
    float centreShift() const { return (newWidth - oldWidth) / 2; }
};

// A node at the left edge that only holds others (a batch, a menu, a layer,
// a plain node, a clipping node; a tall room scrolled up or down): its
// children are placed across in the window's space, so they are moved rather
// than it. Sprites hit-test in their parent's space, which must stay the
// window's across.
bool holdsWindowPlaces(const eng::Node* n) {
    if (n->getPositionX() != 0 || n->getScaleX() != 1 || n->getScaleY() != 1 || n->getRotation() != 0)
        return false;
    return dynamic_cast<const eng::SpriteBatchNode*>(n) || dynamic_cast<const eng::Layer*>(n) ||
           dynamic_cast<const eng::ClippingNode*>(n) || typeid(*n) == typeid(eng::Node);
}

// A colour layer as wide as the window (a dialog's darkening, a level's
// room), made the new width.
void widenShade(eng::Node* n, const Change& c) {
    auto* shade = dynamic_cast<eng::LayerColor*>(n);
    if (shade && n->getPositionX() == 0 && std::fabs(shade->getContentSize().width - c.oldWidth) <= 0.5f)
        shade->setContentSize(eng::Size(c.newWidth, shade->getContentSize().height));
}

// Moves a node across; a move it is making goes on from the new place.
void move(eng::Node* n, float dx) {
    n->setPositionX(n->getPositionX() + dx);
    eng::Director::getInstance()->getActionManager()->targetMovedBy(n, eng::Vec2(dx, 0));
}

void relayoutChildren(eng::Node* parent, Anchor anchor, const Change& c);

void relayoutNode(eng::Node* n, Anchor anchor, const Change& c) {
    // The coin flights start and end at fixed places of their own.
    if (dynamic_cast<SurfaceLayer*>(n)) return;
    widenShade(n, c);
    if (auto* share = dynamic_cast<ShareLayer*>(n)) {
        // Placed from the right edge, all of it.
        share->moveFan(c.newWidth - c.oldWidth);
        return relayoutChildren(share, Anchor::Right, c);
    }
    // Dialogs are centred wherever they are added; the panel keeps its edges.
    if (dynamic_cast<ModalLayer*>(n)) return relayoutChildren(n, Anchor::Centre, c);
    if (dynamic_cast<PanelLayer*>(n)) return relayoutChildren(n, Anchor::Edges, c);
    if (holdsWindowPlaces(n)) {
        relayoutChildren(n, anchor, c);
        if (auto* clip = dynamic_cast<eng::ClippingNode*>(n); clip && clip->getStencil())
            relayoutNode(clip->getStencil(), anchor, c);
        return;
    }
    if (anchor == Anchor::Centre)
        move(n, c.centreShift());
    else if (anchor == Anchor::Right || n->getPositionX() > c.oldWidth / 2)
        move(n, c.newWidth - c.oldWidth);
}

void relayoutChildren(eng::Node* parent, Anchor anchor, const Change& c) {
    const auto children = parent->getChildren();
    for (const auto& child : children) relayoutNode(child.get(), anchor, c);
}

}  // namespace

bool relayoutRunningScreen() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* running = director->getRunningScene();
    // A screen on its way in is built for the new size already; it must not be dropped.
    if (!running || director->getNextScene() || director->isWaitingForPictures() ||
        dynamic_cast<eng::TransitionScene*>(running) || running->getChildren().empty())
        return false;
    eng::Node* content = running->getChildren()[0].get();
    const eng::Size visible = director->getVisibleSize();
    // Every screen's layer is made as large as the window it is laid out for.
    if (content->getContentSize() == visible) return true;
    if (auto* level = dynamic_cast<GameScene*>(content)) {
        // Everything in the scene: the level, and what hosts show over it.
        const Change change{content->getContentSize().width, visible.width};
        relayoutChildren(running, Anchor::Centre, change);
        level->movePlacesBy(change.centreShift());
        level->placeCountdown();
        level->setContentSize(visible);
        return true;
    }
    eng::Scene* fresh = freshMenuLike(content);
    if (!fresh) return false;
    director->replaceScene(fresh);
    return true;
}

}  // namespace hp::desktop
