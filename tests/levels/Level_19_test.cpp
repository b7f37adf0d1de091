// Tag 11, pinch to zoom out: two fingers shrink the picture; a touch ending
// while it is small enough wins, a tap on the guide board or the heart sign loses.
#include "levels/Level_19.h"

#include "level_fixture.h"

namespace {

using eng::TouchPhase;
const eng::Vec2 kSea{1100, 500};  // nothing to hit there at any zoom

class ZoomOutTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_19>(11);
        ASSERT_NE(level, nullptr);
        picture = level->pieces().background;
    }
    // Two fingers on the horizontal line through the centre, `apart` points apart.
    static std::vector<std::pair<int, eng::Vec2>> fingers(float apart) {
        return {{0, eng::Vec2(670 - apart / 2, 320)}, {1, eng::Vec2(670 + apart / 2, 320)}};
    }
    void pinch(std::initializer_list<float> distances) {
        auto d = distances.begin();
        driver->touch(TouchPhase::Began, fingers(*d));
        driver->step();
        for (++d; d != distances.end(); ++d) {
            driver->touch(TouchPhase::Moved, fingers(*d));
            driver->step();
        }
    }
    void lift(float apart) {
        driver->touch(TouchPhase::Ended, fingers(apart));
        driver->step();
    }
    eng::Vec2 onScreen(eng::Node* figure) const {
        return picture->convertToWorldSpace(figure->getPosition());
    }

    Level_19* level = nullptr;
    eng::Sprite* picture = nullptr;
};

TEST_F(ZoomOutTest, PinchingThePictureSmallAndLettingGoWinsAsTheWalkthroughSays) {
    EXPECT_FLOAT_EQ(picture->getScale(), 1.23f);
    ASSERT_NE(level->pieces().snow, nullptr);
    driver->wait(1.0);
    EXPECT_GT(level->pieces().snow->getParticleCount(), 0);

    // The boy at the picture's far left is out of sight until zoomed out.
    eng::Vec2 boy = picture->convertToWorldSpace(eng::Vec2(250, 400));
    EXPECT_LT(boy.x, 0);

    pinch({400, 290, 250});
    EXPECT_NEAR(level->pieces().zoom, 250.0f / 400 * 1.23f, 1e-4f);
    EXPECT_FLOAT_EQ(picture->getScale(), level->pieces().zoom);
    EXPECT_GT(picture->convertToWorldSpace(eng::Vec2(250, 400)).x, 0);
    effects("");
    lift(250);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_TRUE(level->pieces().person->isFrameDisplayed("person27_2_1.png"));

    // Touch is off: a further pinch changes nothing.
    pinch({250, 300});
    lift(300);
    EXPECT_NEAR(level->pieces().zoom, 250.0f / 400 * 1.23f, 1e-4f);

    // 0.8333 s, a 1.5 s fill, the plain heart fades in, 0.5 + 0.5 s of scaling, then 0.2 s.
    driver->wait(2.4);
    ASSERT_NE(picture->getChildByTag(Level_19::kHeartTag), nullptr);
    driver->wait(0.95);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.25);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(ZoomOutTest, TappingTheGuideBoardOrTheHeartSignLoses) {
    struct Case {
        const char* what;
        const char* effect;
        const char* shown;
    } cases[] = {{"board", "heart_chair.mp3", "guideBoard_2.png"},
                 {"sign", "common_biu.mp3", "love27_2.png"}};
    for (const auto& c : cases) {
        start();
        eng::Sprite* target =
            std::string(c.what) == "board" ? level->pieces().guideBoard : level->pieces().heartSign;
        eng::Vec2 at = onScreen(target);
        driver->tap(at);
        EXPECT_EQ(effects(c.effect), 1) << c.what;
        EXPECT_TRUE(target->isFrameDisplayed(c.shown)) << c.what;
        // Touch is off from the tap on: zooming out can no longer win.
        pinch({400, 300, 220});
        lift(220);
        EXPECT_FLOAT_EQ(picture->getScale(), 1.23f) << c.what;
        driver->wait(0.8);
        EXPECT_EQ(lost(level), 0) << c.what;
        driver->wait(0.3);  // 0.8 s, then 0.2 s
        EXPECT_EQ(lost(level), 1) << c.what;
        EXPECT_EQ(won(level), 0) << c.what;
    }
    EXPECT_TRUE(level->pieces().guideBoard->isFrameDisplayed("guideBoard_1.png"));
}

TEST_F(ZoomOutTest, TheFallenBoardLiesWhereItFell) {
    driver->tap(onScreen(level->pieces().guideBoard));
    EXPECT_EQ(level->pieces().guideBoard->getPosition(), eng::Vec2(1000 - 349, 478 - 137));
}

TEST_F(ZoomOutTest, ATouchEndWinsAtTheWinningZoomOrBelowOnly) {
    struct Case {
        float scale;
        bool wins;
    } cases[] = {{0.8368f, true}, {0.8369f, false}, {0.7f, true}, {1.23f, false}};
    for (const auto& c : cases) {
        start();
        picture->setScale(c.scale);  // the edges fall between pinch steps
        driver->tap(kSea);
        driver->wait(4.0);
        EXPECT_EQ(won(level), c.wins ? 1 : 0) << c.scale;
        EXPECT_EQ(lost(level), 0) << c.scale;
    }
}

TEST_F(ZoomOutTest, AFirstMoveAfterFingersCameDownApartOnlyMeasures) {
    // Two separate events: each set holds one touch, so no distance is taken.
    driver->touch(TouchPhase::Began, {{0, eng::Vec2(470, 320)}});
    driver->touch(TouchPhase::Began, {{1, eng::Vec2(870, 320)}});
    driver->step();
    EXPECT_FLOAT_EQ(level->pieces().pinchDistance, 1.0f);
    driver->touch(TouchPhase::Moved, fingers(380));
    EXPECT_FLOAT_EQ(level->pieces().pinchDistance, 380.0f);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.23f);
    driver->touch(TouchPhase::Moved, fingers(304));  // from here the zoom follows
    EXPECT_NEAR(picture->getScale(), 0.8f * 1.23f, 1e-4f);
    driver->touch(TouchPhase::Ended, fingers(304));
    driver->wait(4.0);
    EXPECT_EQ(won(level), 0);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(ZoomOutTest, TheZoomStaysBetweenItsLimits) {
    pinch({300, 360});  // spreading from the start: beyond 1.23
    EXPECT_FLOAT_EQ(picture->getScale(), 1.23f);
    EXPECT_FLOAT_EQ(level->pieces().pinchDistance, 360.0f);
    driver->touch(TouchPhase::Moved, fingers(200));  // 0.683: too small, only measured
    EXPECT_FLOAT_EQ(picture->getScale(), 1.23f);
    driver->touch(TouchPhase::Moved, fingers(120));  // 0.6 * 1.23 = 0.738
    EXPECT_NEAR(picture->getScale(), 0.738f, 1e-4f);
    driver->touch(TouchPhase::Moved, fingers(110));  // 0.6765: refused
    EXPECT_NEAR(picture->getScale(), 0.738f, 1e-4f);
    driver->touch(TouchPhase::Moved, fingers(200));  // 1.3418: refused
    EXPECT_NEAR(picture->getScale(), 0.738f, 1e-4f);
    driver->touch(TouchPhase::Moved, fingers(220));  // back up to 0.8118
    EXPECT_NEAR(picture->getScale(), 0.738f * 1.1f, 1e-4f);
}

TEST_F(ZoomOutTest, ATapOnNothingDoesNothing) {
    driver->tap(kSea);
    driver->wait(3.0);
    EXPECT_EQ(won(level) + lost(level), 0);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.23f);
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
}

}  // namespace
