// Tag 12, three envelopes: after the caption one envelope is chosen, opened in
// the middle and unfolded by four swipes; the right one wins, a wrong one loses.
#include "levels/Level_21.h"

#include <algorithm>
#include <set>

#include "level_fixture.h"

namespace {

const eng::Vec2 kMiddle{670, 320};

// The envelopes are shuffled on loading, so tests find them by tag through placeOf and not by a
// fixed place. Calling start() again gives a new level, and letters taken from the earlier one
// must be looked up again.
class EnvelopesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_21>(12);
        ASSERT_NE(level, nullptr);
    }
    // Touches are refused until the caption is over; the extra 0.05 s takes the test just past
    // that moment.
    void afterCaption() { driver->wait(Level_21::kCaptionSeconds + 0.05); }
    // Takes the first LabelAtlas among the level's children as the countdown; the text is empty if
    // there is none.
    std::string clockText() const {
        for (auto& c : level->getChildren())
            if (auto* label = dynamic_cast<eng::LabelAtlas*>(c.get())) return label->getString();
        return "";
    }
    eng::Vec2 placeOf(int tag) const { return level->getLetter(tag)->getPosition(); }
    void swipe(eng::Vec2 by, eng::Vec2 from = kMiddle) { driver->drag(from, from + by, 4); }

    Level_21* level = nullptr;
};

TEST_F(EnvelopesTest, OpeningTheGoldSealedLetterAndSwipingFourTimesWinsAsTheWalkthroughSays) {
    afterCaption();
    driver->tap(placeOf(Level_21::kRightTag));
    EXPECT_EQ(effects("letter_click.mp3"), 1);
    eng::Sprite* letter = level->pieces().openedLetter;
    ASSERT_EQ(letter, level->getLetter(Level_21::kRightTag));
    EXPECT_EQ(letter->getPosition(), kMiddle);
    EXPECT_EQ(letter->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(letter->getScale(), 1.0f);
    EXPECT_TRUE(letter->isFrameDisplayed("spreadout_3_right.png"));

    // An opened letter stands at stage 2. Each swipe that counts shows the picture of the current
    // stage and then adds one, so the first shows picture 2 and the fourth picture 5, leaving
    // unfoldStage at 6.
    for (int stage = 2; stage <= 5; ++stage) {
        swipe({0, 80});
        EXPECT_TRUE(letter->isFrameDisplayed("spreadout_right_" + std::to_string(stage) + ".png")) << stage;
    }
    EXPECT_EQ(effects("letter_open.mp3"), 4);
    EXPECT_EQ(level->pieces().unfoldStage, 6);
    // The countdown has stopped where it was.
    std::string shown = clockText();
    // The delays add up to 4.73 s, so 4.6 s is just too short for the win and 4.8 s is enough.
    driver->wait(4.6);
    EXPECT_EQ(won(level), 0);
    EXPECT_EQ(clockText(), shown);
    driver->wait(0.2);  // 0.8333 + 1.5 + 0.5 + 0.5 + 0.6 s of heart, then 0.8 s
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(EnvelopesTest, UnfoldingEitherWrongLetterLosesWithAFight) {
    for (int tag : {0, 1}) {
        start();
        afterCaption();
        driver->tap(placeOf(tag));
        eng::Sprite* letter = level->pieces().openedLetter;
        ASSERT_EQ(letter, level->getLetter(tag)) << tag;
        EXPECT_TRUE(letter->isFrameDisplayed(tag == 0 ? "spreadout_1_wrong.png" : "spreadout_2_wrong.png"));
        for (int i = 0; i < 4; ++i) swipe({-60, 0});
        EXPECT_TRUE(letter->isFrameDisplayed("spreadout_wrong_5.png")) << tag;
        // Asking for one sound forgets the others as well. The four letter_open sounds made so far
        // are gone after this, so the zero expected below concerns the fifth swipe alone.
        EXPECT_EQ(effects("beaten.mp3"), 1) << tag;
        EXPECT_EQ(driver->findNodesShowingFrame("couple21_3.png").size(), 1u) << tag;
        swipe({-60, 0});  // touch is off: nothing more
        EXPECT_EQ(effects("letter_open.mp3"), 0) << tag;
        driver->wait(2.0);
        EXPECT_EQ(lost(level), 0) << tag;
        driver->wait(0.15);  // 2.0 s, then 0.2 s
        EXPECT_EQ(lost(level), 1) << tag;
        EXPECT_EQ(won(level), 0) << tag;
    }
}

TEST_F(EnvelopesTest, TheCountdownLosesAndASwipeFinishedAfterwardsStillWins) {
    afterCaption();
    driver->tap(placeOf(Level_21::kRightTag));
    for (int i = 0; i < 3; ++i) swipe({0, 80});
    // The last swipe is under way when the clock runs out.
    driver->touch(eng::TouchPhase::Began, {{0, kMiddle}});
    // The limit of 1800 frames, 30 s at 60 frames a second, keeps the loop from hanging if the
    // clock never runs out; the assertion then reports it.
    int frames = 0;
    while (lost(level) == 0 && frames++ < 30 * 60) driver->step();
    ASSERT_EQ(lost(level), 1);
    EXPECT_EQ(clockText(), "0");
    // No move is sent between the two events, so the swipe is measured at release from where the
    // finger came down. The loss stops neither this swipe nor the win that follows, and both
    // results are counted once.
    driver->touch(eng::TouchPhase::Ended, {{0, kMiddle + eng::Vec2(0, 80)}});
    driver->wait(6.0);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_TRUE(level->pieces().openedLetter->isFrameDisplayed("spreadout_right_5.png"));
}

TEST_F(EnvelopesTest, AFingerGlidesUpTheOpenedLetterWhereASwipeCountsUntilItIsUnfolded) {
    for (int tag : {Level_21::kRightTag, 0}) {
        SCOPED_TRACE(tag);
        start();
        afterCaption();
        driver->tap(placeOf(tag));
        // The level lets go of the cue after the last swipe. This reference keeps it alive, so
        // that its parent can still be asked for at the end.
        eng::RefPtr<eng::Node> cue(level->swipeCue());  // looked at once removed
        ASSERT_NE(cue, nullptr);
        ASSERT_EQ(cue->getChildren().size(), 2u);  // the chevrons, the finger
        eng::Node* finger = cue->getChildren()[1].get();
        // Over one stroke and a bit, the finger shows and moves up, then starts again.
        float low = 1e9f, high = -1e9f;
        int shown = 0;
        // Samples 2 s frame by frame. The finger's place is converted through its parent because
        // it moves inside the cue, and a frame counts as shown when the opacity is above 128,
        // about half.
        for (int frame = 0; frame < 120; ++frame) {
            driver->wait(1.0 / 60);
            const float y = finger->getParent()->convertToWorldSpace(finger->getPosition()).y;
            low = std::min(low, y);
            high = std::max(high, y);
            shown += finger->getOpacity() > 128;
        }
        EXPECT_GT(high - low, 60.0f);
        EXPECT_GT(shown, 20);
        // A stroke along the cue's path counts: the cue shows a swipe that works.
        const eng::Vec2 from =
            cue->convertToWorldSpace(cue->getChildren()[0]->getPosition()) + eng::Vec2(0, -40);
        // Starting 40 below the chevrons and going 80 up centres the stroke on them. These three
        // swipes leave stages 3, 4 and 5 with the same cue; the fourth, after the loop, unfolds
        // the letter and removes it.
        for (int stage = 2; stage <= 4; ++stage) {
            swipe({0, 80}, from);
            EXPECT_EQ(level->pieces().unfoldStage, stage + 1);
            EXPECT_EQ(level->swipeCue(), cue.get()) << "still wanted at stage " << stage;
        }
        swipe({0, 80}, from);
        EXPECT_EQ(level->swipeCue(), nullptr);
        EXPECT_EQ(cue->getParent(), nullptr) << "the unfolded letter is left to be read";
    }
}

// The first tap comes about 1 s in and is refused; the second, at about 1.9 s, is accepted, so the
// caption must end between them.
TEST_F(EnvelopesTest, TouchesDuringTheCaptionAreRefused) {
    driver->wait(1.0);
    driver->tap(placeOf(Level_21::kRightTag));
    EXPECT_FALSE(level->pieces().chosen);
    driver->wait(0.9);
    driver->tap(placeOf(Level_21::kRightTag));
    EXPECT_TRUE(level->pieces().chosen);
}

TEST_F(EnvelopesTest, OnceOneIsChosenTheOthersStayWhereTheyAre) {
    afterCaption();
    eng::Vec2 first = placeOf(0);
    driver->tap(placeOf(1));
    effects("");
    driver->tap(first);
    EXPECT_EQ(level->pieces().openedLetter, level->getLetter(1));
    EXPECT_EQ(level->pieces().chosenTag, 1);
    EXPECT_EQ(placeOf(0), first);
    EXPECT_EQ(effects("letter_click.mp3"), 0);
}

TEST_F(EnvelopesTest, ASwipeCountsFrom45PointsInEitherDirection) {
    // Each axis is judged by itself: (44, 44) is about 62 points long and still does not count,
    // while 45 along one axis does, whatever its sign.
    struct Case {
        eng::Vec2 by;
        bool counts;
    } cases[] = {
        {{44, 44}, false}, {{-44, -44}, false}, {{45, 0}, true}, {{0, -45}, true}, {{-45, 10}, true}};
    for (const auto& c : cases) {
        start();
        afterCaption();
        driver->tap(placeOf(Level_21::kRightTag));
        effects("");
        swipe(c.by);
        EXPECT_EQ(level->pieces().unfoldStage, c.counts ? 3 : 2) << c.by.x << "," << c.by.y;
        EXPECT_EQ(effects("letter_open.mp3"), c.counts ? 1 : 0);
        EXPECT_FALSE(level->pieces().dragging);
    }
}

TEST_F(EnvelopesTest, OnlyTheMiddleOfTheOpenedLetterStartsASwipe) {
    afterCaption();
    driver->tap(placeOf(Level_21::kRightTag));
    const float half = level->pieces().openedLetter->getContentSize().width / 2;
    // The margin is a share of the full width, cut off at both sides. With a width of 200 and a
    // margin of 0.1, swipes would start up to 100 - 20 = 80 from the middle.
    const float reach = half - 2 * half * Level_21::kSwipeMargin;  // from the middle
    struct Case {
        float dx;
        bool starts;
    } cases[] = {{-reach - 1, false}, {reach + 1, false}, {-reach + 1, true}, {reach - 1, true}};
    // Carried through the loop, since one letter serves the four cases: the expected stages are 2,
    // 2, 3 and 4, so the letter is not yet unfolded at the end.
    int stage = 2;
    for (const auto& c : cases) {
        swipe({0, 80}, kMiddle + eng::Vec2(c.dx, 0));
        if (c.starts) ++stage;
        EXPECT_EQ(level->pieces().unfoldStage, stage) << c.dx;
    }
}

TEST_F(EnvelopesTest, TheShuffleFollowsTheClockAndPutsTheRightLetterAnywhere) {
    auto placesAt = [this](double epoch) {
        // The old game is destroyed before the next is built. Until start() runs, level still
        // points into the old one and must not be used.
        driver.reset();
        hp::DriverOptions options;
        options.render = false;
        options.epochSeconds = epoch;
        driver = std::make_unique<hp::GameDriver>(options);
        start();
        std::vector<float> xs;
        for (int tag = 0; tag < 3; ++tag) xs.push_back(placeOf(tag).x);
        return xs;
    };
    EXPECT_EQ(placesAt(1.7e9 + 0.123), placesAt(1.7e9 + 0.123));
    std::set<float> rightPlaces;
    // Tries start times one millisecond apart and stops once the right letter has been seen in
    // three places; the size check makes sure that no two letters share a place.
    for (int ms = 0; ms < 40 && rightPlaces.size() < 3; ++ms) {
        auto xs = placesAt(1.7e9 + ms / 1000.0);
        EXPECT_EQ(std::set<float>(xs.begin(), xs.end()).size(), 3u) << ms;
        rightPlaces.insert(xs[Level_21::kRightTag]);
    }
    EXPECT_EQ(rightPlaces, (std::set<float>{670 - 280, 670, 670 + 280}));
}

}  // namespace
