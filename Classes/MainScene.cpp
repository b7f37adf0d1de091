/*
 * Builds the title screen and handles its buttons. init only turns on the keys and checks the ad
 * wall score; the pictures, the share layer and the menu are made in onCreateMenu, when the scene
 * enters. The title, planks and side buttons start just outside the screen and are carried in by
 * actions, which end at offsets from the screen centre. The buttons lead to the level selector,
 * the about screen, the host's feedback and the sound switch.
 */
#include "MainScene.h"

#include "AboutScene.h"
#include "CommonInterface.h"
#include "GameConfig.h"
#include "JniUtil.h"
#include "LevelSelectorScene.h"
#include "ShareLayer.h"
#include "SurfaceLayer.h"
#include "Utils.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"

using namespace eng;

namespace {
constexpr const char* kClick = "common_click3.mp3";
constexpr const char* kMenuMusic = "merrywing3_bg_music.mp3";
}  // namespace

Scene* MainScene::scene() {
    Scene* s = Scene::create();
    if (auto* layer = create()) s->addChild(layer);
    return s;
}

MainScene* MainScene::create() {
    return makeAutoreleased<MainScene>();
}

bool MainScene::init() {
    if (!ElseScene::init()) return false;
    setKeypadEnabled(true);
    CommonInterface::checkAdWallScore();
    return true;
}

void MainScene::setShareLayer(ShareLayer* layer) {
    shareLayer_ = layer;
}

void MainScene::onEnter() {
    ElseScene::onEnter();
    onCreateMenu();
    // Coming back from another screen the menu music is still on: leave it.
    if (!AudioEngine::shared()->isBackgroundMusicPlaying()) VoiceUtil::playBackgroundMusic(kMenuMusic, true);
}

void MainScene::onEnterTransitionDidFinish() {
    ElseScene::onEnterTransitionDidFinish();
    // The banner waits for the end of the transition, unlike in the level selector, where it shows
    // during it.
    CommonInterface::showBannerAD();
}

void MainScene::onCreateMenu() {
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    const Vec2 centre(W / 2, H / 2);
    SpriteBatchNode* batch = getEveryactors();

    // Depth 1000 keeps this layer above the share layer at 100 and the menu at 2.
    addChild(SurfaceLayer::create(), 1000);

    Sprite* bg = Sprite::createWithSpriteFrameName("start_bg.png");
    bg->setPosition(centre);
    batch->addChild(bg, 0);

    Sprite* light = Sprite::createWithSpriteFrameName("lightOn.png");
    light->setPosition(centre + Vec2(0, 242));
    light->setOpacity(0);
    batch->addChild(light);

    Sprite* title = Sprite::createWithSpriteFrameName("start_title.png");
    // Half its own height above the top edge, so the title is just out of sight before it drops.
    title->setPosition(W / 2, H + title->getContentSize().height / 2);
    batch->addChild(title, 0);

    Sprite* leftPlank = Sprite::createWithSpriteFrameName("wood-2.png");
    leftPlank->setPosition(-leftPlank->getContentSize().width / 2, H / 2 - 26);
    batch->addChild(leftPlank, 0);

    Sprite* rightPlank = Sprite::createWithSpriteFrameName("wood-2.png");
    rightPlank->setPosition(W + rightPlank->getContentSize().width / 2, H / 2 + 22);
    batch->addChild(rightPlank, 0);

    ShareLayer* share = ShareLayer::create();
    share->setMode(1);
    setShareLayer(share);
    addChild(share, 100);

    auto* play =
        MenuItemImage::create("play-1.png", "play-2.png", [this](Ref* s) { menuChapterCallback(s); });
    play->setPosition(centre);
    // With no size and no opacity the button cannot be seen until its action below grows it.
    play->setScale(0);
    play->setOpacity(0);

    auto* info = MenuItemImage::create("information-1.png", "information-2.png",
                                       [this](Ref* s) { menuInformationCallback(s); });
    info->setPosition(W + info->getContentSize().width / 2, H / 2 - 55);

    auto* feedback = MenuItemImage::create("feedback-1.png", "feedback-2.png",
                                           [this](Ref* s) { menuFeedbackCallback(s); });
    feedback->setPosition(-feedback->getContentSize().width / 2, H / 2 - 53);

    // The two pictures have no callbacks of their own; the toggle that holds them reports the tap.
    auto* soundOn = MenuItemImage::create("s-music_open.png", "s-music_open.png", nullptr);
    auto* soundOff = MenuItemImage::create("s-music_close.png", "s-music_close.png", nullptr);
    auto* sound =
        MenuItemToggle::create([this](Ref* s) { menuControlMusicCallback(s); }, {soundOn, soundOff});
    // The order of the items above gives the index its meaning: 0 shows sound on, 1 shows it
    // muted. Swapping them would turn the picture against the setting.
    sound->setSelectedIndex(GameConfig::shareConfig()->getIsMute4Effect() ? 1 : 0);
    sound->setPosition(-sound->getContentSize().width / 2, H / 2 + 55);

    Menu* menu = Menu::create(play, info, feedback, sound);
    menu->setPosition(0, 0);
    addChild(menu, 2, 1);

    // The bobbing may start only once the drop has ended, after 7 seconds, because it moves
    // relative to where the title then is.
    title->runAction(
        Sequence::create(EaseElasticOut::create(MoveTo::create(7.0f, centre + Vec2(0, 95)), 0.2f),
                         CallFuncN::create([this](Node* n) { titleMoveForever(n); })));

    // The four run together for one second. 2160 degrees are six full turns, so the button comes
    // to rest upright, 160 below the centre.
    play->runAction(
        Spawn::create(ScaleTo::create(1.0f, 1.0f), FadeIn::create(1.0f), RotateTo::create(1.0f, 2160),
                      EaseElasticInOut::create(MoveTo::create(1.0f, centre + Vec2(0, -160)), 0.3f)));

    // The starting heights need not match the final ones: the left plank starts at H/2 - 26 and
    // settles at H/2 + 22, so it rises as it comes in.
    auto flyIn = [&](Node* n, Vec2 rel) {
        n->runAction(EaseElasticOut::create(MoveTo::create(2.0f, centre + rel), 0.3f));
    };
    flyIn(rightPlank, Vec2(319, 22));
    flyIn(leftPlank, Vec2(-324, 22));
    flyIn(sound, Vec2(-325, 55));
    flyIn(feedback, Vec2(-325, -53));
    flyIn(info, Vec2(324, -55));

    light->runAction(Sequence::create(DelayTime::create(2.0f), FadeIn::create(0.1f), Blink::create(0.3f, 2)));
}

void MainScene::titleMoveForever(Node* sprite) {
    // Clears what runs on the sprite, so a second call would replace the loop and not add to it.
    sprite->stopAllActions();
    // Five down and five up cancel out, so the title does not drift however long the loop runs.
    sprite->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1.0f, Vec2(0, -5)), MoveBy::create(1.0f, Vec2(0, 5)))));
}

void MainScene::menuChapterCallback(Ref*) {
    VoiceUtil::playEffect(kClick);
    Director::getInstance()->replaceScene(TransitionSlideInB(0.5f, LevelSelectorScene::scene()));
}

void MainScene::menuInformationCallback(Ref*) {
    VoiceUtil::playEffect(kClick);
    Director::getInstance()->replaceScene(AboutScene::scene());
}

void MainScene::menuFeedbackCallback(Ref*) {
    VoiceUtil::playEffect(kClick);
    CommonInterface::feedback();
}

void MainScene::menuControlMusicCallback(Ref*) {
    GameConfig* config = GameConfig::shareConfig();
    // The effect flag alone decides the direction, and both flags are then set alike, so music and
    // effects are switched together even if they differed before.
    if (config->getIsMute4Effect()) {
        config->setIsMute4BackgroundMusic(false);
        config->setIsMute4Effect(false);
        // Switching sound on also resumes the director and clears the pause flag; muting touches
        // neither.
        Director::getInstance()->resume();
        config->setIsPause(false);
        VoiceUtil::resumeBackgroundMusic();
        VoiceUtil::resumeAllEffect();
    } else {
        config->setIsMute4BackgroundMusic(true);
        config->setIsMute4Effect(true);
        VoiceUtil::pauseBackgroundMusic();
        VoiceUtil::pauseAllEffect();
    }
    // Heard only when sound has just been switched on.
    VoiceUtil::playEffect(kClick);
}

// The back key does not end the game itself: it asks the host for an exit dialog. With no bridge
// installed the request is dropped and the screen stays as it is.
void MainScene::keyBackClicked() {
    JniUtil::showTipDialog(Utils::getString("Common", "exit_title"), Utils::getString("Common", "exit_msg"),
                           true);
}
