/*
 * Runs the title menu and follows its buttons to the about screen, the level selector and the
 * host. Tests start the scene with run(), wait 2.1 s for the buttons to reach their places, find
 * an item by the frame it shows and tap it. Results are read from the running scene, the shared
 * config, the audio log and the recorded host requests. The logs are emptied just before an action
 * where start-up entries would blur the result.
 */
#include "AboutScene.h"
#include "CommonInterface.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "ShareLayer.h"
#include "menus_fixture.h"

using namespace eng;

namespace {
const Vec2 kCentre(670, 320);

// Returns the first toggle in the menu, which is the child with tag 1; that child must exist.
MenuItemToggle* soundSwitch(Node* mainScene) {
    for (const auto& c : mainScene->getChildByTag(1)->getChildren())
        if (auto* t = dynamic_cast<MenuItemToggle*>(c.get())) return t;
    return nullptr;
}
// Matches on the frame shown at the moment, so a toggle is found under the picture of its present
// state. Null if no item shows it.
MenuItem* itemShowing(Node* mainScene, const std::string& frame) {
    for (const auto& c : mainScene->getChildByTag(1)->getChildren())
        if (auto* i = dynamic_cast<MenuItem*>(c.get()); i && i->currentFrameName() == frame) return i;
    return nullptr;
}
}  // namespace

TEST_F(MenusTest, TitleDropsInSevenSecondsThenBobsFivePointsEveryTwo) {
    run(MainScene::scene());
    Node* title = findFrame(content(), "start_title.png");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(title->getPositionY(), 640);  // starts above the top edge
    // The drop ends at 7 s, 95 above the centre. From there the title is 5 lower after one second
    // and back up after two, which the next checks sample twice.
    seconds(7.0);
    EXPECT_NEAR(title->getPositionX(), kCentre.x, 0.01);
    EXPECT_NEAR(title->getPositionY(), kCentre.y + 95, 0.1);  // within a frame of bobbing
    seconds(1.0);
    EXPECT_NEAR(title->getPositionY(), kCentre.y + 90, 0.1);
    seconds(1.0);
    EXPECT_NEAR(title->getPositionY(), kCentre.y + 95, 0.1);
    seconds(1.0);
    EXPECT_NEAR(title->getPositionY(), kCentre.y + 90, 0.1);
}

TEST_F(MenusTest, ButtonsFlyToTheirPlacesAndMusicStartsOnce) {
    run(MainScene::scene());
    EXPECT_EQ(audio.musicFile(), "merrywing3_bg_music.mp3");
    // Slightly over two seconds, so the fly-in has ended before positions are compared.
    seconds(2.1);
    Node* menu = content();
    struct Case {
        const char* frame;
        Vec2 at;
    } cases[] = {{"play-1.png", kCentre + Vec2(0, -160)},
                 {"feedback-1.png", kCentre + Vec2(-325, -53)},
                 {"information-1.png", kCentre + Vec2(324, -55)},
                 {"s-music_open.png", kCentre + Vec2(-325, 55)}};
    for (const auto& c : cases) {
        MenuItem* item = itemShowing(menu, c.frame);
        ASSERT_NE(item, nullptr) << c.frame;
        EXPECT_NEAR(item->getPositionX(), c.at.x, 0.5) << c.frame;
        EXPECT_NEAR(item->getPositionY(), c.at.y, 0.5) << c.frame;
    }
    // Coming back to the menu with the music on leaves it alone.
    audio.clear();
    director->replaceScene(MainScene::scene());
    frames(2);
    EXPECT_EQ(countOp(AudioOp::PlayMusic), 0);
}

TEST_F(MenusTest, SoundSwitchFromEitherStartState) {
    struct Case {
        bool startMuted;
        unsigned shownIndex;
        bool mutedAfter;
        bool clickHeard;
        // Muted start: index 1 is shown, the tap selects 0, sound returns, and the click is heard
        // as the music resumes. Start with sound: 0 becomes 1, and the click is already silenced
        // by the mute it causes.
        AudioOp musicOp;
    } cases[] = {{true, 1, false, true, AudioOp::ResumeMusic}, {false, 0, true, false, AudioOp::PauseMusic}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startMuted ? "start muted" : "start with sound");
        // Removes the previous case's scene, since run() starts a first scene. The mute flags are
        // set before the new scene is built, as it picks its shown index from them.
        director->reset();
        GameConfig::shareConfig()->setIsMute4Effect(c.startMuted);
        GameConfig::shareConfig()->setIsMute4BackgroundMusic(c.startMuted);
        run(MainScene::scene());
        seconds(2.1);
        MenuItemToggle* sw = soundSwitch(content());
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ(sw->getSelectedIndex(), c.shownIndex);
        // Used here to empty the whole audio log, including music events from start-up.
        takeEffects();
        tapNode(sw);
        EXPECT_EQ(sw->getSelectedIndex(), 1 - c.shownIndex);
        EXPECT_EQ(GameConfig::shareConfig()->getIsMute4Effect(), c.mutedAfter);
        EXPECT_EQ(GameConfig::shareConfig()->getIsMute4BackgroundMusic(), c.mutedAfter);
        // Has to come before takeEffects(), which would erase the music event being counted.
        EXPECT_EQ(countOp(c.musicOp), 1);
        auto effects = takeEffects();
        EXPECT_EQ(effects.size(), c.clickHeard ? 1u : 0u);
        if (c.clickHeard) {
            EXPECT_EQ(effects[0], "common_click3.mp3");
        }
    }
}

TEST_F(MenusTest, FeedbackAndTheExitQuestion) {
    run(MainScene::scene());
    seconds(2.1);
    // Discards requests sent while the menu started, leaving the tap's own request to compare.
    takeRequests();
    tapNode(itemShowing(content(), "feedback-1.png"));
    EXPECT_EQ(takeRequests(),
              std::vector<std::string>{R"({"group":"inside", "func":"feedback", "attr":{}})"});

    director->getInputBroadcaster()->backKey();
    // The bridge records the question without answering it, so the game stays on the menu and the
    // test can go on.
    ASSERT_EQ(bridge->tips.size(), 1u);
    EXPECT_EQ(bridge->tips[0].title, "提示");
    EXPECT_EQ(bridge->tips[0].message, "你确定要退出游戏？");
    EXPECT_TRUE(bridge->tips[0].flag);
    director->getInputBroadcaster()->menuKey();
    // Still the one tip from the back key: the menu key asks nothing and leaves the scene as it
    // was.
    EXPECT_EQ(bridge->tips.size(), 1u);
    EXPECT_EQ(content()->getClassName(), "MainScene");
}

TEST_F(MenusTest, AboutScreenAndBackByButtonOrKey) {
    run(MainScene::scene());
    seconds(2.1);
    tapNode(itemShowing(content(), "information-1.png"));
    frames(1);
    ASSERT_NE(contentAs<AboutScene>(), nullptr);  // at once, no transition
    EXPECT_NE(findFrame(content(), "word-about.png"), nullptr);

    director->getInputBroadcaster()->backKey();
    frames(1);
    ASSERT_NE(contentAs<MainScene>(), nullptr);

    // The menu was built anew, so its buttons fly in again and need the same wait before a tap can
    // hit them.
    seconds(2.1);
    tapNode(itemShowing(content(), "information-1.png"));
    frames(1);
    ASSERT_NE(contentAs<AboutScene>(), nullptr);
    // Drops the click of the information button, so that the list below holds the back button's
    // click alone.
    takeEffects();
    // The frame belongs to a sprite inside the button; its parent is the node to tap.
    Node* back = findFrame(content(), "back-1.png")->getParent();
    tapNode(back);
    frames(1);
    EXPECT_NE(contentAs<MainScene>(), nullptr);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"common_click3.mp3"});
}

TEST_F(MenusTest, PlaySlidesTheSelectorInFromTheBottom) {
    run(MainScene::scene());
    seconds(2.1);
    tapNode(itemShowing(content(), "play-1.png"));
    frames(1);
    auto* transition = dynamic_cast<TransitionScene*>(director->getRunningScene());
    ASSERT_NE(transition, nullptr);
    // After 36 frames the slide is over and the running scene is the selector itself, no longer
    // the transition around it.
    seconds(0.6);
    EXPECT_NE(contentAs<LevelSelectorScene>(), nullptr);
}
