// The level base through the engine loop: the end of a level and what it
// stores, the countdown, the pause gate, leaving, navigation, the fallback and
// ending scenes.
#include "GameSceneTemplate.h"
#include "ModalLayer4GameWin.h"
#include "ModalLayer4Menu.h"
#include "play_fixture.h"

using namespace play;

// Paying depends on the level being the furthest one: level 3 with last tag 3 opens tag 4, adds 10
// coins and sends one pass request. The first win is final, so the later win and loss calls add no
// dialog, coins or tag.
TEST_F(PlayTest, WinningTheFurthestLevelOpensTheNextTagAndPaysOnce) {
    levels()->setLastLevelTag(3);
    auto* level = run(TestLevel::create(3));
    ASSERT_EQ(levels()->getCurrentLevelTag(), 3);
    int coins = config()->getScore();

    tap(TestLevel::kWinSpot);
    ASSERT_NE(level->getPGameWin(), nullptr);
    EXPECT_TRUE(level->getIsGameOver());
    EXPECT_EQ(levels()->getLastLevelTag(), 4);
    EXPECT_EQ(config()->getScore(), coins + 10);
    // The coin overlay has taken the pending +10 for its flight.
    EXPECT_EQ(config()->getScoreChange(), 0);
    EXPECT_EQ(requestsWith("pass"), 1);
    EXPECT_NE(std::find(bridge->requests.begin(), bridge->requests.end(),
                        R"({"group":"umeng", "func":"pass", "attr":{"tag":3}})"),
              bridge->requests.end());
    EXPECT_EQ(audio.musicState(), eng::RecordingAudioEngine::MusicState::Stopped);

    // A second win call, and a loss after the win, change nothing.
    level->gameWin(nullptr, "again");
    level->gameOver(nullptr, "late");
    step();
    EXPECT_EQ(countChildren(level, "ModalLayer4GameWin"), 1);
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 0);
    EXPECT_EQ(config()->getScore(), coins + 10);
    EXPECT_EQ(levels()->getLastLevelTag(), 4);
}

// Tag 3 is below the furthest tag 7, so the win dialog still comes up, but the coins and the
// furthest tag stay as they were and no pass request goes out.
TEST_F(PlayTest, ReplayingAnEarlierLevelPaysNothing) {
    levels()->setLastLevelTag(7);
    auto* level = run(TestLevel::create(3));
    int coins = config()->getScore();
    tap(TestLevel::kWinSpot);
    EXPECT_NE(level->getPGameWin(), nullptr);
    EXPECT_EQ(config()->getScore(), coins);
    EXPECT_EQ(levels()->getLastLevelTag(), 7);
    EXPECT_EQ(requestsWith("pass"), 0);
}

// A loss is not final as a win is: each gameOver() adds its own dialog, and gameWin() runs even
// though getIsGameOver() is already true. Level 2 is the furthest here, so that late win still
// opens tag 3 and pays 10.
TEST_F(PlayTest, LossesStackDialogsAndAWinAfterALossStillRuns) {
    levels()->setLastLevelTag(2);
    auto* level = run(TestLevel::create(2));
    level->gameOver(nullptr, "first");
    level->gameOver(nullptr, "second");
    step();
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 2);
    EXPECT_TRUE(level->getIsGameOver());
    // Deciding leaves the touch gate to the level.
    EXPECT_TRUE(level->getIsTouchAvailable());

    int coins = config()->getScore();
    level->gameWin(nullptr, "after all");
    step();
    EXPECT_NE(level->getPGameWin(), nullptr);
    EXPECT_EQ(levels()->getLastLevelTag(), 3);
    EXPECT_EQ(config()->getScore(), coins + 10);
}

// gameWin() does not stop the clock: from 30 it stands at 5 after 20 + 5 seconds and at 0 after
// 31. Running out would normally lose the level, but the earlier win turns that away and leaves
// one win dialog.
TEST_F(PlayTest, TheCountdownRunsOnThroughAWinAndItsLossIsIgnored) {
    auto* level = run(TestLevel::create(2, 0, true));
    eng::LabelAtlas* label = level->countdown();
    ASSERT_NE(label, nullptr);
    wait(20.0);
    level->gameWin(nullptr, "skip");
    wait(5.0);
    EXPECT_EQ(label->getString(), "5");
    wait(6.0);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 0);
    EXPECT_EQ(countChildren(level, "ModalLayer4GameWin"), 1);
}

// The bomb's test box reaches 50 points each way from its centre, so an offset of 49 is one point
// inside both edges.
TEST_F(PlayTest, TheBombLosesThroughCheckTouch) {
    auto* level = run(TestLevel::create(2));
    tap(TestLevel::kLoseSpot + eng::Vec2(49, -49));  // inside, near the corner
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 1);
    EXPECT_EQ(level->getPGameWin(), nullptr);
}

// The bomb's box stays 100 x 100 whatever its scale: (1050, 250) is on the edge and counts, (1051,
// 200) does not, though at scale 2 the picture reaches x = 1100. checkRect() takes the top left
// and bottom right corners, and the corners themselves count.
TEST_F(PlayTest, CheckTouchUsesTheUnscaledSizeAndCheckRectIncludesItsEdges) {
    auto* level = run(TestLevel::create(2));
    level->bomb()->setScale(2.0f);
    struct Case {
        eng::Vec2 p;
        bool inBomb;
        bool inRect;
    } cases[] = {
        {{1000, 200}, true, false},  {{1050, 250}, true, false}, {{1051, 200}, false, false},
        {{1080, 200}, false, false},  // inside the scaled picture, outside the test
        {{0, 400}, false, true},     {{400, 0}, false, true},    {{401, 200}, false, false},
    };
    for (const auto& c : cases) {
        eng::RefPtr<eng::Touch> t = eng::Touch::create(9, c.p);
        EXPECT_EQ(level->checkTouch(t, level->bomb(), 0, 0), c.inBomb) << c.p.x << "," << c.p.y;
        EXPECT_EQ(level->checkRect(t, {0, 400}, {400, 0}), c.inRect) << c.p.x << "," << c.p.y;
    }
    eng::RefPtr<eng::Touch> t = eng::Touch::create(9, {1000, 200});
    EXPECT_FALSE(level->checkTouch(t, nullptr, 0, 0));
}

// The clock starts at 30 and writes the seconds left into the label's text and its tag. After 19 s
// it shows 11 and is still; the tick to 10 starts the pulse; at 30 s it reaches 0 and the level is
// lost, once, with no negative numbers after it.
TEST_F(PlayTest, CountdownTicksPulsesAtTenAndLosesShowingZero) {
    auto* level = run(TestLevel::create(2, 0, true));
    eng::LabelAtlas* label = level->countdown();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "30");
    wait(1.0);
    EXPECT_EQ(label->getString(), "29");
    EXPECT_EQ(label->getTag(), 29);
    wait(18.0);
    EXPECT_EQ(label->getString(), "11");
    EXPECT_EQ(label->numberOfRunningActions(), 0u);
    wait(1.0);
    EXPECT_EQ(label->getString(), "10");
    EXPECT_EQ(label->numberOfRunningActions(), 1u);
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 0);
    wait(10.0);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 1);
    wait(3.0);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 1);
}

// The second argument of create() is added to the base of 30, giving 38. closeLimitTime() after 2
// s freezes the label at 36; running on, it would show 31 at the end.
TEST_F(PlayTest, CountdownAddsTheLevelsExtraAndStopsWhenClosed) {
    auto* level = run(TestLevel::create(2, 8, true));
    eng::LabelAtlas* label = level->countdown();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "38");
    wait(2.0);
    level->closeLimitTime();
    wait(5.0);
    EXPECT_EQ(label->getString(), "36");
}

// Time already used is taken off the limit: 30 - 45 would be -15 and is held at 0. The record goes
// back to 0 as the level starts, so it is spent once, and the loss has come by the end of the
// first second.
TEST_F(PlayTest, CountdownWithMoreTimeUsedThanAllowedEndsAtZero) {
    config()->setRecordGameLevelTime(45);
    auto* level = run(TestLevel::create(2, 0, true));
    EXPECT_EQ(level->countdown()->getString(), "0");
    EXPECT_EQ(config()->getRecordGameLevelTime(), 0);
    wait(1.0);
    EXPECT_EQ(level->countdown()->getString(), "0");
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 1);
    wait(3.0);
    EXPECT_EQ(countChildren(level, "ModalLayer4GameOver"), 1);
}

// Opening the dialog moves four things together: the shown flag, the config's pause flag, the
// director's pause and the music. The back key has to put all four back; the dialog's own close
// button is checked for the shown flag and the director.
TEST_F(PlayTest, BackKeyTogglesThePauseDialogAndMenuKeyOnlyOpensIt) {
    auto* level = run(TestLevel::create(2));
    auto* director = eng::Director::getInstance();

    backKey();
    ASSERT_NE(level->getMenuLayer(), nullptr);
    EXPECT_TRUE(level->getMenuIsShow());
    EXPECT_TRUE(config()->getIsPause());
    EXPECT_TRUE(director->isPaused());
    EXPECT_EQ(audio.musicState(), eng::RecordingAudioEngine::MusicState::Paused);

    menuKey();  // never closes
    EXPECT_TRUE(level->getMenuIsShow());
    EXPECT_EQ(countChildren(level, "ModalLayer4Menu"), 1);

    backKey();
    EXPECT_EQ(level->getMenuLayer(), nullptr);
    EXPECT_FALSE(level->getMenuIsShow());
    EXPECT_FALSE(config()->getIsPause());
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(audio.musicState(), eng::RecordingAudioEngine::MusicState::Playing);
    EXPECT_EQ(countChildren(level, "ModalLayer4Menu"), 0);

    menuKey();
    EXPECT_TRUE(level->getMenuIsShow());
    tap(at::kPauseClose);
    EXPECT_FALSE(level->getMenuIsShow());
    EXPECT_FALSE(director->isPaused());
}

TEST_F(PlayTest, KeysDoNothingOnceTheLevelIsDecided) {
    for (bool won : {true, false}) {
        auto* level = run(TestLevel::create(2));
        tap(won ? TestLevel::kWinSpot : TestLevel::kLoseSpot);
        ASSERT_TRUE(level->getIsGameOver());
        backKey();
        menuKey();
        EXPECT_FALSE(level->getMenuIsShow()) << won;
        EXPECT_EQ(countChildren(level, "ModalLayer4Menu"), 0) << won;
        eng::Director::getInstance()->reset();
    }
}

// Three gates are tried one by one: the pause dialog, the pause flag without a dialog, and the
// level's own touch switch. `claimed` stays at 0 until all are open, so the final 1 also shows
// that refused taps are not delivered later.
TEST_F(PlayTest, TouchesAreRefusedWhilePausedOrSwitchedOff) {
    auto* level = run(TestLevel::create(2));
    eng::RefPtr<eng::Touch> t = eng::Touch::create(9, TestLevel::kWinSpot);

    backKey();  // the pause dialog sets the pause flag
    // Calls the base class directly to see the gate's own answer; the tap below goes through the
    // director, where the dialog could take the touch first.
    EXPECT_FALSE(level->GameScene::onTouchBegan(t));
    tap(TestLevel::kWinSpot);
    EXPECT_EQ(level->claimed, 0);
    EXPECT_EQ(level->getPGameWin(), nullptr);
    backKey();

    config()->setIsPause(true);  // paused without a dialog (coming back from the background)
    tap(TestLevel::kWinSpot);
    EXPECT_EQ(level->claimed, 0);
    config()->setIsPause(false);

    level->closeTouch();
    tap(TestLevel::kWinSpot);
    EXPECT_EQ(level->claimed, 0);
    level->openTouch();
    tap(TestLevel::kWinSpot);
    EXPECT_EQ(level->claimed, 1);
    EXPECT_NE(level->getPGameWin(), nullptr);
}

// Home is pressed while the director stands still, so leaving has to lift the director's pause and
// the pause flag, or the menu would come up frozen.
TEST_F(PlayTest, LeavingAPausedLevelRestoresDirectorPauseFlagAndSound) {
    auto* level = run(TestLevel::create(2));
    backKey();
    ASSERT_TRUE(eng::Director::getInstance()->isPaused());
    audio.clear();
    tap(at::kPauseHome);
    step();
    EXPECT_EQ(contentClass(), "MainScene");
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_FALSE(config()->getIsPause());
    // The level's music stopped (releasing it) before the menu started its own.
    bool stoppedAll = false, stoppedMusic = false;
    for (auto& e : audio.events) {
        stoppedAll |= e.op == eng::AudioOp::StopAllEffects;
        stoppedMusic |= e.op == eng::AudioOp::StopMusic && e.loop;
    }
    EXPECT_TRUE(stoppedAll);
    EXPECT_TRUE(stoppedMusic);
    (void)level;
}

// One button switches effects and music together. Closing the dialog normally resumes the music,
// but with the mute on it stays paused until the button is pressed again and the dialog closed.
TEST_F(PlayTest, SoundSwitchInThePauseDialogMutesUntilSwitchedBack) {
    run(TestLevel::create(2));
    backKey();
    tap(at::kPauseSound);
    EXPECT_TRUE(config()->getIsMute4Effect());
    EXPECT_TRUE(config()->getIsMute4BackgroundMusic());
    tap(at::kPauseClose);
    EXPECT_EQ(audio.musicState(), eng::RecordingAudioEngine::MusicState::Paused);

    backKey();
    tap(at::kPauseSound);
    EXPECT_FALSE(config()->getIsMute4Effect());
    tap(at::kPauseClose);
    EXPECT_EQ(audio.musicState(), eng::RecordingAudioEngine::MusicState::Playing);
}

// Winning level 24 raises the furthest tag to 25, whose scene is the ending. The ending enters
// within the tap and stores its own tag 0 as current; a step later it hands over to the selector,
// while the furthest tag stays at 25.
TEST_F(PlayTest, NextFromTheLastLevelPassesTheEndingToTheSelector) {
    levels()->setLastLevelTag(24);
    auto* level = run(TestLevel::create(24));
    tap(TestLevel::kWinSpot);
    ASSERT_NE(level->getPGameWin(), nullptr);
    EXPECT_EQ(levels()->getLastLevelTag(), 25);
    audio.clear();

    tap(at::kWinNext);
    EXPECT_EQ(levels()->getCurrentLevelTag(), 0);  // the ending entered, stored its tag 0
    EXPECT_EQ(contentClass(), "GameSceneFinal");
    EXPECT_EQ(effectsPlayed("common_click3.mp3"), 2);  // the button, then the ending's own
    step();
    EXPECT_EQ(contentClass(), "LevelSelectorScene");
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(eng::UserDefault::shared().getIntegerForKey("key_current_level", -1), 0);
    EXPECT_EQ(levels()->getLastLevelTag(), 25);
}

TEST_F(PlayTest, GoingOnSetsTheNextTagBeforeTheSceneIsBuilt) {
    auto* level = run(TestLevel::create(24));
    // Nothing steps afterwards, so the new scene is built but has not entered: the current tag is
    // still 25, before the ending overwrites it with 0.
    level->gotoNextLevelScene();
    EXPECT_EQ(levels()->getCurrentLevelTag(), 25);
    EXPECT_EQ(eng::Director::getInstance()->getNextScene()->getChildren().front()->getClassName(),
              "GameSceneFinal");
}

// Restarting tag 30 yields GameSceneTemplate, the same class that tag 0 gives. The win dialog's
// buttons must clear the pass flag, which is set by hand just before the press; the lost dialog's
// buttons are not held to that, so the flag is cleared by hand before the next case.
TEST_F(PlayTest, WonAndLostDialogButtonsLeadWhereTheySay) {
    struct Case {
        bool win;
        eng::Vec2 button;
        const char* next;
    } cases[] = {
        {true, at::kWinSelector, "LevelSelectorScene"},
        {true, at::kWinRestart, "GameSceneTemplate"},
        {false, at::kLostSelector, "LevelSelectorScene"},
        {false, at::kLostRestart, "GameSceneTemplate"},
    };
    for (const auto& c : cases) {
        run(TestLevel::create(30));
        tap(c.win ? TestLevel::kWinSpot : TestLevel::kLoseSpot);
        config()->setIsPass(true);
        tap(c.button);
        step();
        EXPECT_EQ(contentClass(), c.next) << c.next;
        if (c.win) {
            EXPECT_FALSE(config()->getIsPass());
        }
        config()->setIsPass(false);
        eng::Director::getInstance()->reset();
    }
}

// The same point (600, 300) is tapped behind the pause dialog and again after it closes, so the
// pause alone makes the difference between no win and a win.
TEST_F(PlayTest, FallbackLevelWinsOnTheFirstUnblockedTapOnly) {
    eng::Scene* scene = levels()->getSceneByTag(0);
    eng::Director::getInstance()->runWithScene(scene);
    step();
    auto* level = dynamic_cast<GameSceneTemplate*>(content());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLevelTag(), 0);
    EXPECT_EQ(levels()->getCurrentLevelTag(), 0);

    backKey();
    tap({600, 300});  // behind the pause dialog, on none of its buttons
    EXPECT_EQ(level->getPGameWin(), nullptr);
    backKey();

    tap({600, 300});
    EXPECT_NE(level->getPGameWin(), nullptr);
}

// A spec is a table name and a key, split at the comma into the two arguments of
// Utils::getString(); a null spec or one without a comma gives null. The 86-character table name
// and the 100-character atlas name check that neither is cut to a fixed length.
TEST_F(PlayTest, StrategyTextSpecsAndAtlasNamesOfAnyLength) {
    auto* level = run(TestLevel::create(2));
    eng::RefPtr<eng::String> text = level->showStrategyText(nullptr, "Level_14,strategy_1");
    ASSERT_NE(text.get(), nullptr);
    EXPECT_EQ(text->getString(), Utils::getString("Level_14", "strategy_1"));
    EXPECT_EQ(level->showStrategyText(nullptr, nullptr), nullptr);
    EXPECT_EQ(level->showStrategyText(nullptr, "Level_14 strategy_1"), nullptr);
    std::string longSpec = "Level_" + std::string(80, 'x') + ",strategy_1";
    eng::RefPtr<eng::String> longText = level->showStrategyText(nullptr, longSpec.c_str());
    ASSERT_NE(longText.get(), nullptr);
    EXPECT_EQ(longText->getString(), Utils::getString("Level_" + std::string(80, 'x'), "strategy_1"));

    // The test level filled its tips and walkthrough text through setupLevel.
    ASSERT_EQ(level->getMessages()->count(), 2u);
    EXPECT_EQ(static_cast<eng::String*>(level->getMessages()->objectAtIndex(1))->getString(),
              Utils::getString("Level_Test", "prompt_2"));
    EXPECT_EQ(level->getStrategyText()->getString(), Utils::getString("Level_Test", "strategy_1"));

    std::string longName(100, 'a');
    // Initialised but never run, so no scene holds it and the RefPtr is what keeps it alive.
    eng::RefPtr<TestLevel> other = TestLevel::create(2);
    ASSERT_TRUE(other->initWithTextureName(longName.c_str()));
    EXPECT_EQ(other->getTexturePlistName()->getString(), longName + ".plist");
    EXPECT_EQ(other->getTexturePngName()->getString(), longName + ".png");
}
