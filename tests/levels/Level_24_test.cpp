// Tag 22, the proposal: a downward swipe in the middle band makes the boy
// kneel, a tap on him then wins; a tap on the girl before the win loses.
#include "levels/Level_24.h"

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kGirl = kCentre + eng::Vec2(-75, -104);
const eng::Vec2 kBoyStanding = kCentre + eng::Vec2(68, -90);
const eng::Vec2 kBoyKneeling = kCentre + eng::Vec2(68, -100);
// Above both figures, so a swipe from here touches neither.
const eng::Vec2 kSwipeFrom = kCentre + eng::Vec2(0, 240);
const eng::Vec2 kSwipeTo = kSwipeFrom - eng::Vec2(0, 220);

class ProposalTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_24>(22);
        ASSERT_NE(level, nullptr);
    }
    // Past the opening lines: touches are accepted from 1.6 s on.
    void afterOpening() { driver->wait(1.7); }
    std::string line() const { return level->pieces().dialogue->getString(); }
    static std::string talk(int k) { return Utils::getString("Level_24", "talk_" + std::to_string(k)); }

    Level_24* level = nullptr;
};

TEST_F(ProposalTest, SwipingDownThenTappingTheBoyWinsAsTheWalkthroughSays) {
    EXPECT_EQ(line(), talk(0));
    afterOpening();
    EXPECT_EQ(line(), talk(1));

    driver->drag(kSwipeFrom, kSwipeTo);
    ASSERT_TRUE(level->pieces().knelt);
    EXPECT_EQ(effects("waw_click.mp3"), 1);
    EXPECT_TRUE(level->pieces().boy->isFrameDisplayed("boy24_2.png"));
    EXPECT_TRUE(level->pieces().girl->isFrameDisplayed("girl24_2.png"));
    EXPECT_EQ(level->pieces().boy->getPosition(), kBoyKneeling);

    driver->tap(kBoyKneeling);
    ASSERT_TRUE(isDecided(level));
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(level->pieces().boy->getPosition(), kCentre + eng::Vec2(11, -120));
    // The girl says yes (two poses of 0.64 s after 0.1 s), then the rocket goes up.
    driver->wait(1.45);
    EXPECT_TRUE(level->pieces().girl->isFrameDisplayed("girl24_4.png"));
    EXPECT_EQ(driver->findNodesShowingFrame("firework24_up.png").size(), 1u);
    EXPECT_EQ(effects("fireworks.mp3"), 1);
    // 1.2 s later the burst shows and plays its six frames three times (2.88 s).
    driver->wait(1.15);
    auto bursts = driver->findNodesShowingFrame("firework24_1.png");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_TRUE(bursts[0]->isVisible());
    driver->wait(2.8);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.4);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    // The win leaves the dialogue running to its end.
    EXPECT_EQ(line(), talk(3));
}

TEST_F(ProposalTest, TappingTheGirlMakesHerRunAwayStandingOrKneeling) {
    struct Case {
        bool kneel;
        eng::Vec2 sadMark;  // in the boy's own space
    } cases[] = {{false, {29, 141}}, {true, {33, 117}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kneel ? "kneeling" : "standing");
        start();
        afterOpening();
        if (c.kneel) {
            driver->drag(kSwipeFrom, kSwipeTo);
            ASSERT_TRUE(level->pieces().knelt);
        }
        effects("waw_click.mp3");

        driver->tap(kGirl);
        ASSERT_TRUE(isDecided(level));
        EXPECT_FALSE(level->getIsTouchAvailable());
        EXPECT_EQ(line(), talk(4));
        auto marks = driver->findNodesShowingFrame("sad24.png");
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0]->getParent(), level->pieces().boy);
        EXPECT_EQ(marks[0]->getPosition(), c.sadMark);

        // She runs half the window to the left at 400 points a second.
        driver->wait(1.0);
        EXPECT_TRUE(level->pieces().girl->getPosition().x < kGirl.x - 300);
        driver->wait(0.7);
        EXPECT_EQ(lost(level), 0);
        driver->wait(0.2);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        // The dialogue was stopped: line 2 never replaces the tears.
        driver->wait(2.0);
        EXPECT_EQ(line(), talk(4));
    }
}

TEST_F(ProposalTest, OnlyADownwardSwipeOfTwoHundredPointsWithinTheBandKneels) {
    const float left = kCentre.x - 175, right = kCentre.x + 168;
    struct Case {
        const char* what;
        eng::Vec2 from, to;
        bool kneels;
    } cases[] = {
        {"exactly 200 down", {670, 560}, {670, 360}, true},
        {"199 down", {670, 560}, {670, 361}, false},
        {"upward", {670, 330}, {670, 600}, false},
        {"sideways", {560, 560}, {800, 560}, false},
        {"on the band's edges", {left, 500}, {right, 300}, true},
        {"starting left of the band", {left - 1, 500}, {670, 300}, false},
        {"ending right of the band", {670, 560}, {right + 1, 340}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        afterOpening();
        driver->drag(c.from, c.to);
        EXPECT_EQ(level->pieces().knelt, c.kneels);
        EXPECT_EQ(level->pieces().boy->getPosition(), c.kneels ? kBoyKneeling : kBoyStanding);
        if (!c.kneels) {
            // The next touch can start a new swipe.
            driver->drag(kSwipeFrom, kSwipeTo);
            EXPECT_TRUE(level->pieces().knelt);
        }
        EXPECT_FALSE(isDecided(level));
    }
}

TEST_F(ProposalTest, TouchesBeforeTheGirlAsksAndBoyTapsBeforeKneelingDoNothing) {
    driver->wait(1.5);
    driver->tap(kGirl);
    driver->drag(kSwipeFrom, kSwipeTo);
    EXPECT_FALSE(isDecided(level));
    EXPECT_FALSE(level->pieces().knelt);

    driver->wait(0.2);
    driver->tap(kBoyStanding);
    EXPECT_FALSE(isDecided(level));
    EXPECT_EQ(effects("waw_click.mp3"), 0);
    driver->wait(6.0);
    EXPECT_EQ(won(level) + lost(level), 0);
}

}  // namespace
