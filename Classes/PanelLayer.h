/*
 * Declares the panel together with counted references to the children it must reach again after
 * building them. create runs init, which makes the message node, and onEnter then builds the
 * controls through initLayer. The labels stay null until then, which the two refresh methods allow
 * for.
 */
#pragma once
// The strip of controls above a level: coins, walkthroughs, tip, skip, pause,
// the share layer and the place where a tip is shown.
#include "ElseScene.h"
#include "engine/Engine.h"

class ShareLayer;
class RaidersLayer;
class GameScene;

class PanelLayer : public ElseScene {
public:
    // Prices in coins, compared with the balance before they are taken, so the taps here do not
    // spend more than the player has.
    static constexpr int kTipPrice = 50;
    static constexpr int kSkipPrice = 100;
    // Tags the tip's frame within the message node; finding a child with this tag means a tip is
    // showing.
    static constexpr int kTipFrameTag = 1;

    static PanelLayer* create();
    bool init() override;
    void onEnter() override;

    virtual eng::LabelTTF* getScore() const { return scoreLabel_; }
    virtual void setScore(eng::LabelTTF* v) { scoreLabel_ = v; }
    virtual ShareLayer* getShareLayer() const;
    virtual void setShareLayer(ShareLayer* v);
    virtual eng::Node* getMessageNode() const { return messageNode_; }
    virtual void setMessageNode(eng::Node* v) { messageNode_ = v; }
    // Null means no walkthrough dialog is open and a new one may be made.
    virtual RaidersLayer* getRaidersLayer() const;
    virtual void setRaidersLayer(RaidersLayer* v);
    virtual eng::LabelTTF* getStrategyTTF() const { return strategyTTF_; }
    virtual void setStrategyTTF(eng::LabelTTF* v) { strategyTTF_ = v; }

    void initLayer();
    void refreshScore();
    void refreshStrategy();
    void showMessage(const std::string& text);
    void removeMessage();
    void removeRaider();

    void raiderCallbakc(eng::Ref* sender);
    void messageCallback(eng::Ref* sender);
    void skipCallback(eng::Ref* sender);
    void menuCallback(eng::Ref* sender);

private:
    GameScene* levelScene() const;
    bool tipShown() const;
    void addPlate(const char* frame, eng::Vec2 at, int depth);

    eng::RefPtr<eng::LabelTTF> scoreLabel_;
    eng::RefPtr<eng::Node> shareLayer_;
    eng::RefPtr<eng::Node> messageNode_;
    eng::RefPtr<eng::Node> raidersLayer_;
    eng::RefPtr<eng::LabelTTF> strategyTTF_;
    eng::RefPtr<eng::MenuItemImage> strategyItem_;
};
