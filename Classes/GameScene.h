#pragma once
// The base of every level: atlas loading, the in-level panel and coin overlay,
// the pause dialog on the back and menu keys, the touch gate, hit tests, the
// optional countdown and the flows that end a level in a win or a loss.
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "levels/LevelTable.h"

class PanelLayer;
class ModalLayer4Menu;
class ModalLayer4GameWin;

class GameScene : public eng::Layer {
public:
    // A level of the table, set up from its row: atlas and tag at creation, then
    // music, countdown, tips and walkthrough on entering, before its initScene().
    template <class L>
    static GameScene* createLevel(const LevelDescription& row) {
        L* level = new L();
        static_cast<GameScene*>(level)->description_ = &row;
        if (!level->init()) {
            delete level;
            return nullptr;
        }
        level->autorelease();
        return level;
    }

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The gate every level asks first: refused while paused behind a dialog or
    // while the level has switched touch off.
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch*) override {}
    void onTouchEnded(eng::Touch*) override {}
    void keyBackClicked() override;
    void keyMenuClicked() override;
    // The window changed its width and the scene's nodes placed from its
    // centre moved across by dx with it; a level that keeps places of its
    // own (homes a piece springs back to) moves them too.
    virtual void movePlacesBy(float /*dx*/) {}

    virtual eng::SpriteBatchNode* getActors() const { return actors_; }
    virtual void setActors(eng::SpriteBatchNode* v) { actors_ = v; }
    virtual ModalLayer4Menu* getMenuLayer() const;
    virtual void setMenuLayer(ModalLayer4Menu* v);
    virtual PanelLayer* getPanelLayer() const;
    virtual void setPanelLayer(PanelLayer* v);
    virtual ModalLayer4GameWin* getPGameWin() const;
    virtual void setPGameWin(ModalLayer4GameWin* v);
    virtual bool getIsTouchAvailable() const { return isTouchAvailable_; }
    virtual void setIsTouchAvailable(bool v) { isTouchAvailable_ = v; }
    virtual int getLevelTag() const { return levelTag_; }
    virtual void setLevelTag(int v) { levelTag_ = v; }
    virtual eng::String* getTexturePlistName() const { return texturePlistName_; }
    virtual void setTexturePlistName(eng::String* v) { texturePlistName_ = v; }
    virtual eng::String* getTexturePngName() const { return texturePngName_; }
    virtual void setTexturePngName(eng::String* v) { texturePngName_ = v; }
    virtual eng::Array* getMessages() const { return messages_; }
    virtual void setMessages(eng::Array* v) { messages_ = v; }
    virtual eng::String* getStrategyText() const { return strategyText_; }
    virtual void setStrategyText(eng::String* v) { strategyText_ = v; }
    virtual bool getIsGameOver() const { return isGameOver_; }
    virtual void setIsGameOver(bool v) { isGameOver_ = v; }
    virtual bool getMenuIsShow() const { return menuIsShow_; }
    virtual void setMenuIsShow(bool v) { menuIsShow_ = v; }

    // Runs the base init() (a level's own init() calls this first); with a name, the atlas is name + ".plist"
    // / name + ".png" (any length); with null no atlas is loaded.
    virtual bool initWithTextureName(const char* name);
    virtual void initScene() = 0;
    // The dialog at once. Only a win is final: once the won dialog is up a
    // second win and any loss are ignored. Every loss adds its own lost dialog,
    // and a win after a loss still shows its dialog and pays. Neither stops the
    // countdown, touches or a level's timers: each level stops those itself.
    // The node and text are the level's own bookkeeping.
    virtual void gameOver(eng::Node* node, const char* text);
    virtual void gameWin(eng::Node* node, const char* text);
    // The text of the table's "section,key" as a new string; null for no key,
    // and null with a log line for a key without its comma.
    virtual eng::String* showStrategyText(eng::Ref* object, const char* sectionAndKey);
    // The touch in design points within topLeft.x..bottomRight.x and
    // bottomRight.y..topLeft.y, edges included.
    virtual bool checkRect(eng::Touch* touch, eng::Vec2 topLeft, eng::Vec2 bottomRight);
    // The touch, in this layer's space, within the node's unscaled content size
    // centred on its position; scale, rotation and anchor are ignored.
    virtual bool checkTouch(eng::Touch* touch, eng::Node* node, float unusedX, float unusedY);

    // ---- the ending a level has started ----------------------------------------
    // What the level's own endings have started, for its rules and its tests:
    // Won from the start of its winning ending (or the won dialog), Lost from the
    // start of a losing one while no win has started. Only win() reads it.
    enum class Outcome { Playing, Won, Lost };
    Outcome getOutcome() const { return outcome_; }
    bool isPlaying() const { return outcome_ == Outcome::Playing; }
    // The winning ending starts: false, and nothing to do, when one already runs
    // or the level is won, so the heart is not filled twice. Stops nothing: the
    // level closes its touch and countdown itself where its rules say.
    bool win();
    // A losing ending starts; every one runs and ends in its own gameOver.
    void lose();
    // What most endings stop first: the touch gate and the countdown.
    void stopTouchAndCountdown();

    void closeTouch() { setIsTouchAvailable(false); }
    void openTouch() { setIsTouchAvailable(true); }

    // The countdown of gameLevelTime + limitTimeExtra seconds; reaching 0 loses.
    void openLimitTime();
    void limitTime(float dt);
    void closeLimitTime();

    void showMenu();
    void hideMenu();

    void restart();
    void gotoNextLevelScene();
    void gotoLevelSelectScene();
    void gotoHomeScene();

    // Seconds a level adds to the configured limit; set before openLimitTime().
    int limitTimeExtra = 0;

protected:
    // ---- helpers the levels share ----------------------------------------
    eng::Vec2 center() const;
    // A sprite of the level atlas into the batch (null when there is no batch).
    eng::Sprite* addActor(const std::string& frameName, const eng::Vec2& position, int z = 0,
                          int tag = eng::Node::kInvalidTag);
    // Messages from "prompt_1".."prompt_<prompts>" of the section and the
    // walkthrough text from "<section>,strategy_1".
    void setupLevel(const std::string& section, int prompts = 2);
    // The text of key in the level's own section of the text table, in the
    // current language (empty outside the table).
    std::string levelText(const std::string& key) const;
    // The radial heart fill: a progress bar over the frame at position in parent
    // (this layer when null), waiting delay, filling to 100 % in fillSeconds,
    // then the given steps, then done. The caller may still set rotation, tag or
    // flip (getSprite()) on the returned bar.
    static constexpr float kHeartFillDelay = 0.8333334f;  // most levels' pause before the fill
    struct HeartFill {
        std::string frame;
        eng::Vec2 position;
        eng::Node* parent = nullptr;
        int z = 0;
        float delay = kHeartFillDelay;
        float fillSeconds = 1.5f;
        std::vector<eng::FiniteTimeAction*> thenSteps = {};
        std::function<void()> done = {};
    };
    eng::ProgressTimer* showHeart(HeartFill fill);
    // Steps for after the fill: shrink to nothing and grow to toScale, seconds
    // each, then hold that long (none for 0).
    static std::vector<eng::FiniteTimeAction*> shrinkAndGrow(float seconds, float toScale, float hold = 0);
    // A beat to 1.2 and back to 0.8 times, 0.3 s a half.
    static std::vector<eng::FiniteTimeAction*> heartbeat(int times = 1);
    // The last step of a level's ending: gameWinAfter / gameOverAfter with the
    // delays of the level's row (none outside the table).
    virtual void gameWinAnimation();
    virtual void gameOverAnimation();
    // gameWin / gameOver with this layer and the text after the delay.
    void gameWinAfter(float delay, const std::string& text);
    void gameOverAfter(float delay, const std::string& text);
    // Single touches at priority 0 without swallowing, removed again on exit.
    void listenForTouches();
    // Seeds the random generator with the clock in whole milliseconds.
    static void seedRandomMilliseconds();
    // Shows a frame of the loaded atlases on the sprite; an unknown name is
    // logged by the cache and leaves the sprite as it is.
    static void showFrame(eng::Sprite* sprite, const std::string& frameName);

private:
    void setUpFromDescription();
    void startFromDescription();

    const LevelDescription* description_ = nullptr;  // null for scenes outside the table
    eng::RefPtr<eng::SpriteBatchNode> actors_;
    eng::RefPtr<eng::Node> menuLayer_;
    eng::RefPtr<eng::Node> panelLayer_;
    eng::RefPtr<eng::Node> pGameWin_;
    bool isTouchAvailable_ = true;
    int levelTag_ = 0;
    eng::RefPtr<eng::String> texturePlistName_;
    eng::RefPtr<eng::String> texturePngName_;
    eng::RefPtr<eng::Array> messages_;
    eng::RefPtr<eng::String> strategyText_;
    bool isGameOver_ = false;
    bool menuIsShow_ = false;
    Outcome outcome_ = Outcome::Playing;

    eng::RefPtr<eng::LabelAtlas> limitTimeLabel_;
    int limitTimeElapsed_ = 0;
    eng::RefPtr<eng::Sprite> limitTimeIcon_;
    int limitTimeTotal_ = 0;
};
