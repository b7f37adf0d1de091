/*
 * Runs one level from its creation to the change of scene. init builds the panel and the overlay
 * and clears the state; onEnter loads the atlas, makes the batch the actors live in and calls
 * initScene; onExit unloads the atlas and ends any pause. win and lose only mark the outcome,
 * while gameWin and gameOver bring up the dialogs, at once or through the delayed variants. The
 * countdown ticks once a second and calls gameOver at 0. With a description_, the atlas, music,
 * texts, touch mode and countdown start come from it.
 */
#include "GameScene.h"

#include <cmath>
#include <cstdint>

#include "CommonInterface.h"
#include "GameConfig.h"
#include "LevelControler.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "ModalLayer.h"
#include "ModalLayer4GameOver.h"
#include "ModalLayer4GameWin.h"
#include "ModalLayer4Menu.h"
#include "PanelLayer.h"
#include "SurfaceLayer.h"
#include "Utils.h"
#include "VoiceUtil.h"

namespace {
// Depths among the level's children: the countdown at 10 lies under the panel, dialogs cover both,
// and the overlay at 1000 stays visible above an open dialog.
constexpr int kPanelDepth = 100;
constexpr int kDialogDepth = 900;
constexpr int kOverlayDepth = 1000;
constexpr int kCountdownDepth = 10;
constexpr int kCoinsPerFirstWin = 10;
constexpr float kLevelMusicVolume = 2.0f;
const char* const kTimeUpText = "Game Over，\n坑爹啊这是!";
// Names the scheduled tick; openLimitTime, limitTime and closeLimitTime must use the same key, or
// the clock could not be stopped.
const char* const kTickKey = "limitTime";

GameConfig* config() {
    return GameConfig::shareConfig();
}
LevelControler* levels() {
    return LevelControler::shareControler();
}
eng::Director* director() {
    return eng::Director::getInstance();
}
}  // namespace

ModalLayer4Menu* GameScene::getMenuLayer() const {
    // The cast is unchecked and rests on the setter, which accepts only this type; the same holds
    // for the two pairs below.
    return static_cast<ModalLayer4Menu*>(menuLayer_.get());
}
void GameScene::setMenuLayer(ModalLayer4Menu* v) {
    menuLayer_ = v;
}
PanelLayer* GameScene::getPanelLayer() const {
    return static_cast<PanelLayer*>(panelLayer_.get());
}
void GameScene::setPanelLayer(PanelLayer* v) {
    panelLayer_ = v;
}
ModalLayer4GameWin* GameScene::getPGameWin() const {
    return static_cast<ModalLayer4GameWin*>(pGameWin_.get());
}
void GameScene::setPGameWin(ModalLayer4GameWin* v) {
    pGameWin_ = v;
}

bool GameScene::initWithTextureName(const char* name) {
    // The base's own init: levels override init() and call this from it.
    if (!GameScene::init()) return false;
    // Has to follow init, which sets both names to null. A name "abc" gives "abc.plist" and
    // "abc.png"; a null name leaves the names as init left them.
    if (name) {
        setTexturePlistName(eng::String::create(std::string(name) + ".plist"));
        setTexturePngName(eng::String::create(std::string(name) + ".png"));
    }
    return true;
}

bool GameScene::init() {
    if (!eng::Layer::init()) return false;
    PanelLayer* panel = PanelLayer::create();
    setPanelLayer(panel);
    addChild(panel, kPanelDepth);
    addChild(SurfaceLayer::create(), kOverlayDepth);

    setMenuLayer(nullptr);
    setIsTouchAvailable(true);
    setTexturePlistName(nullptr);
    setTexturePngName(nullptr);
    setIsGameOver(false);
    setStrategyText(nullptr);
    setActors(nullptr);
    setMenuIsShow(false);
    setPGameWin(nullptr);
    limitTimeExtra = 0;
    setMessages(eng::Array::create());

    // Seeded with whole seconds, so two levels made within the same second start from the same
    // seed; seedRandomMilliseconds gives a finer one.
    eng::seedRandom48(static_cast<long>(eng::Clock::nowSeconds()));
    setKeypadEnabled(true);
    CommonInterface::checkAdWallScore();
    // Comes last because the resets above would wipe the names it sets. A countdown opened from
    // here still sees limitTimeExtra at 0.
    if (description_) setUpFromDescription();
    return true;
}

void GameScene::setUpFromDescription() {
    const std::string atlas = description_->atlas;
    setTexturePlistName(eng::String::create(atlas + ".plist"));
    setTexturePngName(eng::String::create(atlas + ".png"));
    setLevelTag(description_->tag);
    if (description_->countdown == LevelDescription::Countdown::FromCreation) openLimitTime();
}

// Runs after the batch is made and before initScene, which therefore finds the level's texts
// already loaded.
void GameScene::startFromDescription() {
    VoiceUtil::playBackgroundMusic(description_->music, true);
    VoiceUtil::setBackgroundMusicVolume(kLevelMusicVolume);
    if (description_->countdown == LevelDescription::Countdown::FromEntry) openLimitTime();
    setupLevel(description_->section);
}

void GameScene::onEnter() {
    // Sets of fingers arrive through the layer's own receiver, registered as it enters.
    if (description_ && description_->touches == LevelDescription::Touches::Sets) setTouchEnabled(true);
    eng::Layer::onEnter();
    // The frames go into the cache before initScene, because addActor looks its pictures up there
    // by name.
    if (getTexturePlistName())
        eng::SpriteFrameCache::shared().addSpriteFramesWithFile(getTexturePlistName()->getString());
    if (getTexturePngName()) {
        eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(getTexturePngName()->getString(), 29);
        setActors(batch);
        addChild(batch);
    }
    if (description_) startFromDescription();
    initScene();
    // Read after initScene, so a tag set there still counts. gameWin later compares this value
    // with the last level's tag.
    levels()->setCurrentLevelTag(getLevelTag());
    CommonInterface::hideBannerAD();
    if (description_ && description_->touches == LevelDescription::Touches::Single) listenForTouches();
}

void GameScene::onExit() {
    // Levels that listened for touches stop before anything is torn down.
    removeTouchHandler();
    eng::Layer::onExit();
    // The batch leaves before the sweep of unused textures below, since a texture it still holds
    // would count as used.
    if (getTexturePlistName()) {
        eng::SpriteFrameCache::shared().removeSpriteFramesFromFile(getTexturePlistName()->getString());
        if (getActors()) removeChild(getActors(), true);
    }
    // What was decoded ahead for the next screen is not wasted on the way there.
    eng::TextureCache::shared().removeUnusedTextures(levels()->getPicturesDecodedAhead());

    // Whatever paused the game (a dialog) must not outlive the level.
    director()->resume();
    // The flag lives in the shared GameConfig; left set, it would make the next level refuse
    // touches in onTouchBegan.
    config()->setIsPause(false);
    VoiceUtil::resumeBackgroundMusic();
    VoiceUtil::resumeAllEffect();
    VoiceUtil::stopBackgroundMusic(true);
    VoiceUtil::stopAllEffect();
}

bool GameScene::onTouchBegan(eng::Touch*) {
    if (config()->getIsPause()) return false;
    return getIsTouchAvailable();
}

void GameScene::keyBackClicked() {
    // A message over the level (a notice) is answered first, as its OK would.
    if (ModalLayer::offerBackKey(getParent())) return;
    // Back works as a switch: it closes an open menu and otherwise opens one, but not after the
    // game has ended. The menu key below only opens.
    if (getMenuIsShow())
        hideMenu();
    else if (!getIsGameOver())
        showMenu();
}

void GameScene::keyMenuClicked() {
    if (!getMenuIsShow() && !getIsGameOver()) showMenu();
}

// Splits at the first comma and looks the text up: "abc,strategy_1" asks for key strategy_1 in
// section abc, and further commas stay in the key. Null gives null without a log line; a text
// without a comma is logged and gives null.
eng::String* GameScene::showStrategyText(eng::Ref*, const char* sectionAndKey) {
    if (!sectionAndKey) return nullptr;
    std::string text(sectionAndKey);
    auto comma = text.find(',');
    if (comma == std::string::npos) {
        ENG_LOGE("walkthrough text \"%s\": expected \"section,key\"", sectionAndKey);
        return nullptr;
    }
    return eng::String::create(Utils::getString(text.substr(0, comma), text.substr(comma + 1)));
}

// Tests the touch's own location, not one converted to this layer as checkTouch does. y grows
// upwards, so topLeft has the larger y, and the edges count as inside: with (100, 300) and (200,
// 250), a touch at (150, 250) hits and one at (150, 301) misses.
bool GameScene::checkRect(eng::Touch* touch, eng::Vec2 topLeft, eng::Vec2 bottomRight) {
    if (!touch) return false;
    const eng::Vec2& p = touch->getLocation();
    return topLeft.x <= p.x && p.x <= bottomRight.x && bottomRight.y <= p.y && p.y <= topLeft.y;
}

// Takes the node's position as its centre and its content size as it is, so scale and rotation do
// not count. The position must be in this layer's space. A node at (200, 100) of 80 by 40 is hit
// from x 160 to 240 and y 80 to 120.
bool GameScene::checkTouch(eng::Touch* touch, eng::Node* node, float, float) {
    if (!touch || !node) return false;
    eng::Vec2 p = convertTouchToNodeSpace(touch);
    const eng::Vec2& c = node->getPosition();
    const eng::Size& s = node->getContentSize();
    return c.x - s.width / 2 <= p.x && p.x <= c.x + s.width / 2 && c.y - s.height / 2 <= p.y &&
           p.y <= c.y + s.height / 2;
}

// True for the first call only, so a caller can start its winning steps on true without running
// them twice. A level already marked lost can still turn to won; lose, in contrast, changes
// nothing but a level still being played.
bool GameScene::win() {
    if (outcome_ == Outcome::Won || getPGameWin()) return false;
    outcome_ = Outcome::Won;
    return true;
}

void GameScene::lose() {
    if (outcome_ == Outcome::Playing) outcome_ = Outcome::Lost;
}

void GameScene::stopTouchAndCountdown() {
    closeTouch();
    closeLimitTime();
}

void GameScene::gameWin(eng::Node*, const char*) {
    // The dialog doubles as the mark that the win was handled, so coins and progress are not
    // counted again by a second call.
    if (getPGameWin()) return;
    outcome_ = Outcome::Won;
    VoiceUtil::stopBackgroundMusic(true);
    unscheduleUpdate();
    ModalLayer4GameWin* dialog = ModalLayer4GameWin::create();
    setPGameWin(dialog);
    addChild(dialog, kDialogDepth);
    LevelControler* ctl = levels();
    // Only the furthest level pays. With both tags at 7, the last one is set to 8 and 10 coins are
    // added; winning 7 again then compares 7 with 8 and adds nothing.
    if (ctl->getCurrentLevelTag() == ctl->getLastLevelTag()) {
        ctl->setLastLevelTag(ctl->getCurrentLevelTag() + 1);
        config()->addScore(kCoinsPerFirstWin);
        CommonInterface::statisticalPassLevel();
    }
    // Next opens it without a wait for its pictures.
    ctl->prefetchSceneByTag(getLevelTag() + 1);
    setIsGameOver(true);
}

void GameScene::gameOver(eng::Node*, const char*) {
    // gameWin does not stop the tick, so a clock reaching 0 behind the win dialog ends here
    // instead of showing a loss over it.
    if (getPGameWin()) return;
    lose();
    addChild(ModalLayer4GameOver::create(), kDialogDepth);
    VoiceUtil::stopBackgroundMusic(true);
    unscheduleUpdate();
    setIsGameOver(true);
}

// Starts the clock, replacing a label and icon from an earlier call. Time recorded as used is
// taken off once: with a limit of 30, no extra and 12 used, the label shows 18 and counting goes
// on from 12. The record is then cleared, so the next clock starts full.
void GameScene::openLimitTime() {
    limitTimeTotal_ = config()->getGameLevelTime() + limitTimeExtra;
    int used = config()->getRecordGameLevelTime();
    int shown = std::max(0, limitTimeTotal_ - used);
    if (limitTimeLabel_) limitTimeLabel_->removeFromParent();
    if (limitTimeIcon_) limitTimeIcon_->removeFromParent();
    // The label draws digits from a strip that begins at '0', which has no place for a minus sign;
    // the lower bound of 0 above keeps one from coming up.
    limitTimeLabel_ = eng::LabelAtlas::create(std::to_string(shown), "num.png", 25, 40, '0');
    limitTimeLabel_->setTag(limitTimeTotal_);
    limitTimeElapsed_ = used;
    config()->setRecordGameLevelTime(0);
    schedule(
        kTickKey, [this](float dt) { limitTime(dt); }, 1.0f);
    addChild(limitTimeLabel_, kCountdownDepth);
    limitTimeLabel_->setScale(1.0f);
    limitTimeIcon_ = eng::Sprite::createWithSpriteFrameName("time_font.png");
    addChild(limitTimeIcon_, kCountdownDepth);
    placeCountdown();
}

// Works from the current window size, so it can be called again after that changes. At 1340 by 640
// the digits stand at (201, 489) and the icon at (141, 510).
void GameScene::placeCountdown() {
    if (!limitTimeLabel_) return;
    const eng::Size win = director()->getWinSize();
    limitTimeLabel_->setPosition(0.15f * win.width, win.height - 151);
    limitTimeIcon_->setPosition(0.15f * win.width - 60, win.height - 130);
}

void GameScene::limitTime(float) {
    if (!limitTimeLabel_) return;
    limitTimeLabel_->setOpacity(255);
    if (limitTimeIcon_) limitTimeIcon_->setOpacity(255);
    ++limitTimeElapsed_;
    // Time already used may exceed the limit; the clock then stops at 0 at once.
    int remaining = std::max(0, limitTimeTotal_ - limitTimeElapsed_);
    limitTimeLabel_->setTag(remaining);
    limitTimeLabel_->setString(std::to_string(remaining));
    if (remaining == 0) {
        // Stopped before the dialog comes up, so no further tick can call gameOver again.
        unschedule(kTickKey);
        gameOver(nullptr, kTimeUpText);
    } else if (remaining == 10) {
        // Thirty pulses of 1.6 seconds last 48 seconds, longer than the 10 that remain, so the
        // digits pulse to the end. Only a tick landing on 10 starts them: a clock opened at 10
        // goes straight to 9 and does not pulse.
        limitTimeLabel_->runAction(eng::Repeat::create(
            eng::Sequence::create(eng::ScaleTo::create(0.8f, 1.3f), eng::ScaleTo::create(0.8f, 1.0f)), 30));
    }
}

// Stops the tick only; the label and icon stay, showing the last count.
void GameScene::closeLimitTime() {
    unschedule(kTickKey);
}

void GameScene::showMenu() {
    if (!getMenuLayer()) {
        ModalLayer4Menu* dialog = ModalLayer4Menu::create();
        dialog->setPosition(0, 0);
        setMenuLayer(dialog);
    }
    // A call while the dialog already shows must not add it a second time.
    if (!getMenuLayer()->getParent()) addChild(getMenuLayer(), kDialogDepth);
    director()->pause();
    // Set besides pausing the director, because onTouchBegan and the return from the background
    // look at this flag.
    config()->setIsPause(true);
    VoiceUtil::pauseBackgroundMusic();
    VoiceUtil::pauseAllEffect();
    setAccelerometerEnabled(false);
    setMenuIsShow(true);
}

void GameScene::hideMenu() {
    // The dialog is dropped, not kept, so the next showMenu makes a new one. Without a dialog the
    // lines below still run and end the pause.
    if (ModalLayer4Menu* dialog = getMenuLayer()) {
        removeChild(dialog, true);
        setMenuLayer(nullptr);
    }
    setAccelerometerEnabled(true);
    director()->resume();
    config()->setIsPause(false);
    VoiceUtil::resumeBackgroundMusic();
    VoiceUtil::resumeAllEffect();
    setMenuIsShow(false);
}

void GameScene::restart() {
    levels()->runSceneByTag(getLevelTag());
}

void GameScene::gotoNextLevelScene() {
    // Counted from this level's own tag and not checked against the number of levels; a tag past
    // the end is for LevelControler to handle.
    int next = getLevelTag() + 1;
    levels()->setCurrentLevelTag(next);
    levels()->runSceneByTag(next);
}

void GameScene::gotoLevelSelectScene() {
    VoiceUtil::playEffect("common_click3.mp3");
    director()->replaceScene(LevelSelectorScene::scene());
}

void GameScene::gotoHomeScene() {
    director()->replaceScene(MainScene::scene());
}

// ---- helpers ----------------------------------------------------------------

eng::Vec2 GameScene::center() const {
    eng::Size win = director()->getWinSize();
    return {win.width / 2, win.height / 2};
}

// Needs the batch that onEnter makes, and gives null before that or in a level without a picture
// name. The frame has to come from the batch's own picture, as a batch draws from one texture.
eng::Sprite* GameScene::addActor(const std::string& frameName, const eng::Vec2& position, int z, int tag) {
    if (!getActors()) return nullptr;
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frameName);
    sprite->setPosition(position);
    getActors()->addChild(sprite, z, tag);
    return sprite;
}

std::string GameScene::levelText(const std::string& key) const {
    return description_ ? Utils::getString(description_->section, key) : std::string();
}

// Prompts are numbered from 1: with prompts at 2, prompt_1 and prompt_2 are read. They are
// appended to the messages, so a second call adds to the list instead of replacing it.
void GameScene::setupLevel(const std::string& section, int prompts) {
    for (int i = 1; i <= prompts; ++i)
        getMessages()->addObject(
            eng::String::create(Utils::getString(section, "prompt_" + std::to_string(i))));
    setStrategyText(showStrategyText(this, (section + ",strategy_1").c_str()));
}

eng::ProgressTimer* GameScene::showHeart(HeartFill fill) {
    eng::ProgressTimer* heart =
        eng::ProgressTimer::create(eng::Sprite::createWithSpriteFrameName(fill.frame));
    heart->setType(eng::ProgressTimer::Type::Radial);
    heart->setPercentage(0);
    // In the space of fill.parent, or of the level itself where that is null.
    heart->setPosition(fill.position);
    (fill.parent ? fill.parent : this)->addChild(heart, fill.z);

    // The steps run one after another: with a delay of 0.5 and fillSeconds of 2, the heart is full
    // after 2.5 seconds, then thenSteps play, and done comes last. A delay of 0 or a missing done
    // adds no step.
    std::vector<eng::FiniteTimeAction*> steps;
    if (fill.delay > 0) steps.push_back(eng::DelayTime::create(fill.delay));
    steps.push_back(eng::ProgressTo::create(fill.fillSeconds, 100));
    steps.insert(steps.end(), fill.thenSteps.begin(), fill.thenSteps.end());
    if (fill.done) steps.push_back(eng::CallFunc::create(std::move(fill.done)));
    heart->runAction(eng::Sequence::createWithVector(steps));
    return heart;
}

// Takes twice seconds plus hold: 0.5 with a hold of 1 lasts 2 seconds. toScale is the final size,
// not a factor on the size at the start.
std::vector<eng::FiniteTimeAction*> GameScene::shrinkAndGrow(float seconds, float toScale, float hold) {
    std::vector<eng::FiniteTimeAction*> steps = {eng::ScaleTo::create(seconds, 0.0f),
                                                 eng::ScaleTo::create(seconds, toScale)};
    if (hold > 0) steps.push_back(eng::DelayTime::create(hold));
    return steps;
}

// Each beat lasts 0.6 seconds, so 3 beats make six steps and 1.8 seconds. The last one ends at
// scale 0.8; a caller wanting full size has to add a step. With times at 0 the list is empty.
std::vector<eng::FiniteTimeAction*> GameScene::heartbeat(int times) {
    std::vector<eng::FiniteTimeAction*> steps;
    for (int i = 0; i < times; ++i) {
        steps.push_back(eng::ScaleTo::create(0.3f, 1.2f));
        steps.push_back(eng::ScaleTo::create(0.3f, 0.8f));
    }
    return steps;
}

// Without a description the dialog is still queued, with no wait and no text. Otherwise the text
// has the "section,key" form that showStrategyText splits.
void GameScene::gameWinAnimation() {
    if (!description_) return gameWinAfter(0, "");
    gameWinAfter(description_->winDialogDelay, std::string(description_->section) + ",win_Text_1");
}

void GameScene::gameOverAnimation() {
    if (!description_) return gameOverAfter(0, "");
    gameOverAfter(description_->loseDialogDelay, std::string(description_->section) + ",over_Text_1");
}

// The text is captured by value, since the caller's string may be gone when the delay ends.
void GameScene::gameWinAfter(float delay, const std::string& text) {
    runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                    eng::CallFunc::create([this, text] { gameWin(this, text.c_str()); })));
}

void GameScene::gameOverAfter(float delay, const std::string& text) {
    runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                    eng::CallFunc::create([this, text] { gameOver(this, text.c_str()); })));
}

// Undone by removeTouchHandler in onExit.
void GameScene::listenForTouches() {
    addTargetedTouchHandler(0, false);
}

void GameScene::showFrame(eng::Sprite* sprite, const std::string& frameName) {
    // Lets callers pass on the null that addActor may have returned.
    if (!sprite) return;
    // A missing frame (logged by the cache) keeps the picture rather than blanking it.
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::shared().spriteFrameByName(frameName))
        sprite->setDisplayFrame(frame);
}

void GameScene::seedRandomMilliseconds() {
    // The seed takes the low 32 bits of the count; cut to them first, it also
    // fits where a long has 32 bits (the web page's), instead of overflowing
    // to the same value at every start.
    const auto ms = static_cast<uint64_t>(std::floor(eng::Clock::nowSeconds() * 1000.0));
    // At 1.7e9 seconds the count is 1,700,000,000,000; its low 32 bits are 3,487,918,080, which
    // read as signed give -807,049,216. A negative seed does no harm, as only the bits matter. On
    // a virtual clock the seed is the same in each run.
    eng::seedRandom48(static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(ms))));
}
