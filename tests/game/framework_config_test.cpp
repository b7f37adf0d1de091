/*
 * Checks what the config and the level controller keep between runs, what they fall back to, and
 * the rules they derive from it. Tests that need an earlier run write keys into the settings,
 * flush them to the file and restart, so that both objects read the file anew. Purging the
 * settings serves the opposite direction: it shows that a change made through the config reached
 * the file. The last tests check the advert rule and the tables from level tag to scene and cover.
 */
#include <climits>

#include "engine/scene/Scene.h"
#include "framework_support.h"

TEST_F(FrameworkTest, FirstStartStoresTheStartingCoinsAndWalkthroughAtOnce) {
    EXPECT_EQ(config()->getScore(), 250);
    EXPECT_EQ(config()->getStrategyLeft(), 1);
    EXPECT_FALSE(config()->getIsMute4Effect());
    EXPECT_FALSE(config()->getIsMute4BackgroundMusic());
    EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 2);
    EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), 2);

    settings().purge();  // read back what reached the file
    EXPECT_EQ(settings().getIntegerForKey("key_score", 0), 250);
    EXPECT_EQ(settings().getIntegerForKey("key_strategy_left", 0), 1);
}

TEST_F(FrameworkTest, StoredMinus999IsMissingAndARestartKeepsStoredValues) {
    // The value -999 marks a missing number, so the coins fall back to 250, while the 7
    // walkthroughs stored beside it are kept.
    settings().setIntegerForKey("key_score", -999);
    settings().setIntegerForKey("key_strategy_left", 7);
    settings().setBoolForKey("key_b_effect", true);
    settings().setIntegerForKey("key_last_level", 9);
    settings().flush();
    restart();
    EXPECT_EQ(config()->getScore(), 250);
    EXPECT_EQ(config()->getStrategyLeft(), 7);
    EXPECT_TRUE(config()->getIsMute4Effect());
    EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), 9);

    // Coins may go below zero: 250 - 300 is stored and read back as -50, with no clamping.
    config()->addScore(-300);
    config()->setIsHidden(true);
    config()->setADFrequency(2);  // memory only
    LevelControler::shareControler()->setCurrentLevelTag(5);
    restart();
    EXPECT_EQ(config()->getScore(), -50);
    EXPECT_TRUE(config()->getIsHidden());
    EXPECT_EQ(config()->getADFrequency(), 5);
    EXPECT_TRUE(config()->getIsHiddenAD());
    // The pending -300 belongs to the run that made it; after a restart the overlay has nothing to
    // show.
    EXPECT_EQ(config()->getScoreChange(), 0);
    EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 5);
}

TEST_F(FrameworkTest, StoredTagsOutsideTheGameAreReadAsTheFirstStartOnes) {
    // Tags 0 to 25 are accepted. The list holds the nearest values outside, -1 and 26, and the
    // extremes of int, and for each one both keys must fall back to 2.
    for (int bad : {INT_MIN, -50, -1, 26, 99999, INT_MAX}) {
        SCOPED_TRACE(bad);
        settings().setIntegerForKey("key_current_level", bad);
        settings().setIntegerForKey("key_last_level", bad);
        settings().flush();
        restart();
        EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 2);
        EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), 2);
    }
    // Both ends of the accepted range are kept as stored.
    for (int good : {0, 25}) {
        settings().setIntegerForKey("key_last_level", good);
        settings().flush();
        restart();
        EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), good);
    }
}

// Adding returns the new total and also collects the difference for the overlay. From 49 coins,
// -50 gives -1 and +10 gives 9, leaving -40 pending; walkthroughs go 1, 3, 2 and leave +1. Setters
// replace and store the total but leave the pending amounts alone.
TEST_F(FrameworkTest, AddsFeedThePendingChangesAndSettersDoNot) {
    settings().setIntegerForKey("key_score", 49);
    settings().flush();
    restart();
    EXPECT_EQ(config()->addScore(-50), -1);
    EXPECT_EQ(config()->addScore(10), 9);
    EXPECT_EQ(config()->getScoreChange(), -40);
    EXPECT_EQ(config()->addStrategy(2), 3);
    EXPECT_EQ(config()->addStrategy(-1), 2);
    EXPECT_EQ(config()->getStrategyLeftChange(), 1);

    config()->setScore(500);
    config()->setStrategyLeft(4);
    EXPECT_EQ(config()->getScoreChange(), -40);
    EXPECT_EQ(config()->getStrategyLeftChange(), 1);
    settings().purge();
    EXPECT_EQ(settings().getIntegerForKey("key_score", 0), 500);
    EXPECT_EQ(settings().getIntegerForKey("key_strategy_left", 0), 4);
}

// An advert is due when the count of losses is a multiple of the frequency and adverts are neither
// closed nor hidden. With 5, losses 5 and 10 show one and 4 does not. A frequency of zero or less
// turns them off, even for -3 and 6, which would divide evenly.
TEST_F(FrameworkTest, LostDialogAdFrequency) {
    struct Case {
        int frequency;
        bool closed, hidden;
        int lost;
        bool ad;
    } cases[] = {
        {5, false, false, 5, true},  {5, false, false, 10, true},  {5, false, false, 4, false},
        {5, true, false, 5, false},  {5, false, true, 5, false},   {1, false, false, 3, true},
        {0, false, false, 5, false}, {-3, false, false, 6, false},
    };
    for (const auto& c : cases) {
        config()->setADFrequency(c.frequency);
        config()->setIsClosedAD(c.closed);
        config()->setIsHiddenAD(c.hidden);
        EXPECT_EQ(config()->shouldShowAdForLostDialog(c.lost), c.ad)
            << "frequency " << c.frequency << " lost " << c.lost << " closed " << c.closed << " hidden "
            << c.hidden;
    }
}

// The number in a class name is not the level's tag: tag 2 opens Level_1, for instance. Tag 25 is
// the final scene, and tags outside 1 to 25 get the template, so 0 is a valid stored tag without a
// level of its own.
TEST_F(FrameworkTest, SceneForEachKindOfTag) {
    struct Case {
        int tag;
        const char* cls;
    } cases[] = {{1, "Level_14"},          {2, "Level_1"},           {3, "Level_7"},
                 {4, "Level_15"},          {5, "Level_4"},           {6, "Level_6"},
                 {7, "Level_3"},           {8, "Level_11"},          {9, "Level_16"},
                 {10, "Level_10"},         {11, "Level_19"},         {12, "Level_21"},
                 {13, "Level_9"},          {14, "Level_22"},         {15, "Level_20"},
                 {16, "Level_23"},         {17, "Level_13"},         {18, "Level_17"},
                 {19, "Level_2"},          {20, "Level_8"},          {21, "Level_12"},
                 {22, "Level_24"},         {23, "Level_5"},          {24, "Level_18"},
                 {25, "GameSceneFinal"},   {0, "GameSceneTemplate"}, {26, "GameSceneTemplate"},
                 {-4, "GameSceneTemplate"}};
    for (const auto& c : cases) {
        eng::Scene* scene = LevelControler::shareControler()->getSceneByTag(c.tag);
        ASSERT_NE(scene, nullptr) << c.tag;
        ASSERT_EQ(scene->getChildrenCount(), 1u) << c.tag;
        EXPECT_EQ(scene->getChildren().front()->getClassName(), c.cls) << c.tag;
    }
    // Two requests for the same tag build two separate scenes; none is kept for reuse.
    EXPECT_NE(LevelControler::shareControler()->getSceneByTag(3),
              LevelControler::shareControler()->getSceneByTag(3));
}

// Tags 1 to 24 use the picture of their own number, 25 borrows 10.png, and tags outside the range
// fall back to 1.png.
TEST_F(FrameworkTest, CoverForEachTag) {
    struct Case {
        int tag;
        const char* cover;
    } cases[] = {{1, "1.png"}, {2, "2.png"},  {13, "13.png"}, {24, "24.png"}, {25, "10.png"},
                 {0, "1.png"}, {26, "1.png"}, {99, "1.png"},  {-1, "1.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelControler::shareControler()->getSceneCoverByTag(c.tag), c.cover) << c.tag;
}
