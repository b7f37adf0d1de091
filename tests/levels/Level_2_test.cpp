// Tag 19, typing: I, love, you in turn fill 27 places and win; the plug, the
// coffee and the countdown lose.
#include "levels/Level_2.h"

#include "level_fixture.h"

namespace {

// The key, plug and coffee points below, like the expected sprite positions in the tests, are
// offsets from this point, so taps and positions share one set of coordinates.
const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kKeyI = kCentre + eng::Vec2(-171, -240);
const eng::Vec2 kKeyLove = kCentre + eng::Vec2(0, -240);
const eng::Vec2 kKeyYou = kCentre + eng::Vec2(171, -240);
const eng::Vec2 kPlug = kCentre + eng::Vec2(380, -5);
const eng::Vec2 kCoffee = kCentre + eng::Vec2(-362, -150);
// The order is the one the level demands, so the number of words typed so far, modulo 3, picks the
// next key: after 4 words, 4 % 3 = 1 gives love. kWordFrames must keep the same order.
const eng::Vec2 kWords[] = {kKeyI, kKeyLove, kKeyYou};
const char* const kWordFrames[] = {"I.png", "love.png", "you.png"};

// Each test plays a new level through the driver's touches and clock, then compares the level's
// own counter, pieces().typed, with the word sprites found among its actors.
class TypingTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    // Kept apart from SetUp so that a loop can begin again within one test. It replaces level, so
    // pointers taken from the earlier level's pieces must not be used afterwards.
    void start() {
        level = play<Level_2>(19);
        ASSERT_NE(level, nullptr);
    }
    // Counts by displayed frame, independently of the level's counter. The keys show frames such
    // as I_1.png and are therefore not mistaken for typed words.
    int typed(const char* frame) const { return showing(level->getActors(), frame); }
    int allTyped() const { return typed("I.png") + typed("love.png") + typed("you.png"); }
    // Reads the counter again before each tap, so it goes on correctly from any point in the
    // phrase. On a new level four taps are I, love, you, I.
    void typeWords(int n) {
        for (int i = 0; i < n; ++i) driver->tap(kWords[level->pieces().typed % 3]);
    }
    // A key is up only if its frame and its user data agree: the _1 frame goes with 1 and the _2
    // frame with 2.
    bool keysUp() const {
        const Level_2::Pieces& p = level->pieces();
        return p.keyI->isFrameDisplayed("I_1.png") && p.keyLove->isFrameDisplayed("love_1.png") &&
               p.keyYou->isFrameDisplayed("you_1.png") && p.keyI->getUserData() == 1 &&
               p.keyLove->getUserData() == 1 && p.keyYou->getUserData() == 1;
    }

    Level_2* level = nullptr;
};

TEST_F(TypingTest, NineTimesILoveYouFillsTheHeartAndWinsAsTheWalkthroughSays) {
    ASSERT_NE(countdown(level), nullptr);
    EXPECT_EQ(countdown(level)->getString(), "30");
    // Press and release are sent separately to show that the press alone adds nothing. The 27
    // rounds make nine passes over the three keys.
    for (int n = 0; n < Level_2::kWords; ++n) {
        const eng::Vec2 key = kWords[n % 3];
        driver->touch(eng::TouchPhase::Began, {{0, key}});
        EXPECT_EQ(allTyped(), n) << "a word is typed when the key is released";
        driver->touch(eng::TouchPhase::Ended, {{0, key}});
        ASSERT_EQ(allTyped(), n + 1) << n;
        // effects() counts afresh on each call, which is why every round expects 1. The last word
        // is left out so that its click is still there for takeEvents() below.
        if (n + 1 < Level_2::kWords) {
            EXPECT_EQ(effects("type_type.mp3"), 1);
        }
        driver->step();
    }
    // The words sit on their places, in order, and the last one is "you".
    int atPlace = 0;
    // Relies on the children being stored in typing order. Actors with none of the three frames do
    // not advance atPlace; the word at place 4, for instance, has to be love, since 4 % 3 = 1.
    for (auto& c : level->getActors()->getChildren()) {
        auto* s = sprite(c.get());
        for (int k = 0; k < 3; ++k)
            if (s->isFrameDisplayed(kWordFrames[k])) {
                EXPECT_EQ(k, atPlace % 3);
                EXPECT_EQ(s->getPosition(), level->pieces().places[atPlace]) << atPlace;
                ++atPlace;
            }
    }
    EXPECT_EQ(atPlace, 27);
    EXPECT_EQ(level->pieces().places[0], kCentre + eng::Vec2(-92, 159));
    EXPECT_EQ(level->pieces().places[26], kCentre + eng::Vec2(-12, -31));
    auto events = driver->takeEvents();
    ASSERT_GE(events.size(), 2u);  // the last word's click, then the cheer
    EXPECT_NE(events[0].json.find("type_type.mp3"), std::string::npos);
    EXPECT_NE(events[1].json.find("common_cheer.mp3"), std::string::npos);
    EXPECT_FALSE(level->getIsTouchAvailable());
    ASSERT_NE(level->pieces().heart, nullptr);
    EXPECT_EQ(level->pieces().heart->getPosition(), kCentre + eng::Vec2(-14, 54));
    // Kept to show at the end that the countdown did not move during the winning sequence.
    std::string shown = countdown(level)->getString();

    driver->tap(kKeyI);  // decided: nothing types any more
    EXPECT_EQ(allTyped(), 27);
    // 0.8333334 + 3 + 0.8 + 0.8 + 2 s.
    driver->wait(7.3);
    // The parts add up to about 7.43 s, so 7.3 s is just too early and 7.5 s is just past the end.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_EQ(countdown(level)->getString(), shown) << "the countdown stopped at the win";
}

TEST_F(TypingTest, OnlyTheWordWhoseTurnItIsTypesAndOnlyWhenReleasedOnItsKey) {
    // The rows run on one level without a restart, so typedAfter is a running total and each row
    // depends on those before it.
    struct Press {
        eng::Vec2 down, up;
        int typedAfter;
    } presses[] = {
        {kKeyLove, kKeyLove, 0},  // love before I
        {kKeyYou, kKeyYou, 0},
        {kKeyI, kKeyLove, 0},  // slid off the key
        {kKeyI, kCentre, 0},
        {kKeyI, kKeyI, 1},
        {kKeyI, kKeyI, 1},  // I again
        {kKeyYou, kKeyYou, 1},
        {kKeyLove, kKeyLove + eng::Vec2(74, 41), 2},  // the key's corner still counts
        {kKeyYou, kKeyYou + eng::Vec2(76, 0), 2},     // just beside it does not
        {kKeyYou, kKeyYou, 3},
        {kKeyI, kKeyI, 4},  // and round again
    };
    for (const auto& p : presses) {
        driver->touch(eng::TouchPhase::Began, {{0, p.down}});
        driver->step();
        driver->touch(eng::TouchPhase::Moved, {{0, p.up}});
        driver->touch(eng::TouchPhase::Ended, {{0, p.up}});
        driver->step();
        EXPECT_EQ(level->pieces().typed, p.typedAfter);
        EXPECT_EQ(allTyped(), p.typedAfter);
        EXPECT_TRUE(keysUp()) << "every release raises the keys";
    }
    // The four accepted presses were I, love, you, I, hence two of the first word and one of each
    // other.
    EXPECT_EQ(typed("I.png"), 2);
    EXPECT_EQ(typed("love.png"), 1);
    EXPECT_EQ(typed("you.png"), 1);
}

TEST_F(TypingTest, APressedKeyShowsItsDownFrameUntilReleased) {
    driver->touch(eng::TouchPhase::Began, {{0, kKeyLove}});
    // It is I's turn here, yet love still goes down: the pressed look does not depend on whose
    // turn it is.
    EXPECT_TRUE(level->pieces().keyLove->isFrameDisplayed("love_2.png"));
    EXPECT_EQ(level->pieces().keyLove->getUserData(), 2);
    EXPECT_TRUE(level->pieces().keyI->isFrameDisplayed("I_1.png"));
    driver->touch(eng::TouchPhase::Ended, {{0, kKeyLove}});
    EXPECT_TRUE(keysUp());
}

// The window cancels a press when it loses focus: nothing is typed, and the
// key must not stay drawn down until some later release.
TEST_F(TypingTest, ACancelledPressTypesNothingAndLiftsItsKey) {
    driver->touch(eng::TouchPhase::Began, {{0, kKeyI}});
    ASSERT_TRUE(level->pieces().keyI->isFrameDisplayed("I_2.png"));
    driver->touch(eng::TouchPhase::Cancelled, {{0, kKeyI}});
    EXPECT_TRUE(keysUp());
    EXPECT_EQ(allTyped(), 0);
    EXPECT_EQ(level->pieces().typed, 0);
}

TEST_F(TypingTest, PullingThePlugOrSpillingTheCoffeeSwitchesTheComputerOff) {
    struct Case {
        eng::Vec2 at;
        const char* effect;
        double untilOff;  // seconds from the tap to the switch-off: its frames, then the wait
    } cases[] = {{kPlug, "type_button_out.mp3", 0.09 + 0.5}, {kCoffee, "type_break.mp3", 0.18 + 1.3}};
    for (const auto& c : cases) {
        start();
        typeWords(4);
        std::string shown = countdown(level)->getString();
        // The effect and the touch lock are checked before the finger lifts, because these two
        // objects act on the press, unlike the keys.
        driver->touch(eng::TouchPhase::Began, {{0, c.at}});
        EXPECT_EQ(effects(c.effect), 1);
        EXPECT_FALSE(level->getIsTouchAvailable());
        driver->touch(eng::TouchPhase::Ended, {{0, c.at}});

        // Four words are typed, so this taps love, the key that would type the fifth word if the
        // keys still worked.
        driver->tap(kWords[level->pieces().typed % 3]);
        EXPECT_EQ(level->pieces().typed, 4) << "the keys are dead";
        // The switch-off is bracketed by 0.05 s on either side: for the plug, due at 0.59 s, the
        // looks come at 0.54 s and 0.64 s.
        driver->wait(c.untilOff - 0.05);
        EXPECT_EQ(effects("type_PC_close.mp3"), 0);
        driver->wait(0.1);
        EXPECT_EQ(effects("type_PC_close.mp3"), 1);
        EXPECT_EQ(showing(level->getActors(), "black.png"), 1);
        ASSERT_NE(level->pieces().screenLine, nullptr);

        driver->wait(0.75);  // the line: 0.2 s, a 0.2 s fade, 0.5 s
        EXPECT_EQ(lost(level), 0);
        // The line takes 0.9 s from the switch-off. The check above came at about 0.05 + 0.75 =
        // 0.80 s, and this wait takes it to 0.95 s.
        driver->wait(0.15);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        EXPECT_EQ(level->pieces().screenLine->getOpacity(), 0);
        EXPECT_EQ(countdown(level)->getString(), shown) << "the countdown stopped";
    }
}

TEST_F(TypingTest, ThePulledPlugAndTheSpilledCupShowWhatHappened) {
    driver->tap(kPlug);
    driver->step();
    EXPECT_TRUE(level->pieces().plug->isFrameDisplayed("plug_1.png"));
    EXPECT_EQ(level->pieces().plug->getPosition(), kCentre + eng::Vec2(414, -8));
    EXPECT_EQ(level->pieces().plug->getUserData(), 2);

    // The pulled plug has already decided the first level, so the coffee needs a new one.
    start();
    driver->tap(kCoffee);
    EXPECT_EQ(level->pieces().coffee->getPosition(), kCentre + eng::Vec2(-340, -186));
    driver->wait(0.3);
    EXPECT_TRUE(level->pieces().coffee->isFrameDisplayed("coffee_01.png"));
    EXPECT_EQ(effects("box_light.mp3"), 1);
    auto smoke = driver->findNodesShowingFrame("cigarette.png");
    auto smoke1 = driver->findNodesShowingFrame("cigarette1.png");
    // The smoke may be showing either of two frames at this moment, so both are searched and
    // exactly one sprite must turn up between them.
    ASSERT_EQ(smoke.size() + smoke1.size(), 1u);
    eng::Node* puff = smoke.empty() ? smoke1.front() : smoke.front();
    EXPECT_EQ(puff->getPosition(), kCentre + eng::Vec2(-8, -180));
    driver->wait(0.3);
    EXPECT_EQ(puff->getOpacity(), 255);
}

TEST_F(TypingTest, RunningOutOfTimeLoses) {
    // Five of the 27 words leave the win far off, so only the countdown can end this level.
    typeWords(5);
    driver->wait(29.0);
    EXPECT_EQ(countdown(level)->getString(), "1");
    EXPECT_EQ(lost(level), 0);
    // The loss is due as the display reaches 0, with no switch-off sequence to wait for as after
    // the plug or the coffee.
    driver->wait(1.0);
    EXPECT_EQ(countdown(level)->getString(), "0");
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

}  // namespace
