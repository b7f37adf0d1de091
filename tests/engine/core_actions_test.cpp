// Action timing, eases, paths and frame animations on the 60 fps virtual clock.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"

using namespace eng;

namespace {

// Adds nodes to the running scene and counts frames for the tests below. At 60 fps a duration in
// seconds times 60 gives the frame it should end on.
class ActionTest : public EngineTest {
protected:
    Node* addNode(Vec2 at = Vec2()) {
        Node* n = Node::create();
        n->setPosition(at);
        scene->addChild(n);
        return n;
    }
    // Steps until fn() turns true; returns the frame number it turned true on
    // (1-based), or -1 after `limit` frames.
    int frameWhen(const std::function<bool()>& fn, int limit = 2000) {
        // The condition is tested after a step, so one that already holds still costs a frame and
        // returns 1. Counting starts at this call, not at the start of the test.
        for (int f = 1; f <= limit; ++f) {
            director->step(kFrame);
            if (fn()) return f;
        }
        return -1;
    }
};

TEST_F(ActionTest, SequenceOfMoveDelayAndCallFiresOnItsFrame) {
    Node* n = addNode();
    int firedAt = -1;
    int frame = 0;
    // The callback reads the loop's own counter by reference, so firedAt is the frame being
    // stepped: (0.5 + 0.25) * 60 = 45.
    n->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(60, 0)), DelayTime::create(0.25f),
                                  CallFunc::create([&] { firedAt = frame; })));
    for (frame = 1; frame <= 60; ++frame) {
        director->step(kFrame);
        if (frame == 30) {
            EXPECT_FLOAT_EQ(n->getPositionX(), 60.0f);
        }
        if (frame == 15) {
            EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3);
        }
    }
    EXPECT_EQ(firedAt, 45);  // 0.75 s
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverKeepsItsPeriodOverAThousandFrames) {
    Node* n = addNode();
    std::vector<int> passes;
    int frame = 0;
    // Two thirds of a second per pass: 40 frames.
    n->runAction(RepeatForever::create(Sequence::create(RotateBy::create(1.0f / 3, 120),
                                                        RotateBy::create(1.0f / 3, -120),
                                                        CallFunc::create([&] { passes.push_back(frame); }))));
    for (frame = 1; frame <= 1000; ++frame) {
        director->step(kFrame);
        // Frame 1000 closes pass 25 with both turns cancelled out. Frame 980 is 24 * 40 + 20, the
        // end of that pass's first turn, hence 120.
        if (frame == 1000) {
            EXPECT_NEAR(n->getRotation(), 0.0f, 0.5f);
        }
        if (frame == 980) {
            EXPECT_NEAR(n->getRotation(), 120.0f, 0.5f);
        }
    }
    ASSERT_EQ(passes.size(), 25u);
    // The tolerance does not grow with i: losing 0.1 frame a pass would be 2.5 frames off by the
    // 25th and fail.
    for (std::size_t i = 0; i < passes.size(); ++i)
        EXPECT_NEAR(passes[i], 40 * static_cast<int>(i + 1), 1) << i;
    EXPECT_EQ(passes.back(), 1000);
}

TEST_F(ActionTest, RepeatRunsItsActionNTimesThenEnds) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
    // A pass is 0.1 s or 6 frames, so the third call is due on frame 18 and frame 17 must still
    // show two.
    frames(17);
    EXPECT_EQ(calls, 2);
    frames(1);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30.0f);
    frames(30);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestAction) {
    Node* n = addNode();
    bool done = false;
    auto* spawn = Spawn::create(MoveBy::create(0.5f, Vec2(50, 0)), RotateBy::create(1.0f, 90));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    n->runAction(Sequence::create(spawn, CallFunc::create([&] { done = true; })));
    // Halfway, the move is complete and the turn is at 45 of 90, so the sequence must still be
    // waiting.
    frames(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
    EXPECT_NEAR(n->getRotation(), 45.0f, 0.01f);
    EXPECT_FALSE(done);
    EXPECT_EQ(frameWhen([&] { return done; }), 30);
    EXPECT_FLOAT_EQ(n->getRotation(), 90.0f);
}

TEST_F(ActionTest, StoppedSequenceDoesNotCallBack) {
    Node* n = addNode();
    bool called = false;
    n->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { called = true; })));
    // The delay needs 12 frames. Stopping after 5 and running 30 more goes well past the point
    // where the call would have come.
    frames(5);
    n->stopAllActions();
    frames(30);
    EXPECT_FALSE(called);
}

// ---- eases -------------------------------------------------------------------

struct EaseCase {
    const char* name;
    std::function<float(float)> f;
};

std::vector<EaseCase> allEases() {
    return {
        {"backIn", ease::backIn},
        {"backOut", ease::backOut},
        {"bounceOut", ease::bounceOut},
        {"elasticOut 0.3", [](float t) { return ease::elasticOut(t, 0.3f); }},
        {"elasticOut 0.2", [](float t) { return ease::elasticOut(t, 0.2f); }},
        {"elasticInOut 0.3", [](float t) { return ease::elasticInOut(t, 0.3f); }},
        {"easeOut 2", [](float t) { return ease::easeOut(t, 2.0f); }},
    };
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (auto& e : allEases()) {
        EXPECT_NEAR(e.f(0.0f), 0.0f, 1e-5) << e.name;
        EXPECT_NEAR(e.f(1.0f), 1.0f, 1e-5) << e.name;
    }
}

TEST(Ease, ShapesOfTheCurves) {
    float maxBackOut = 0, minBackIn = 0, maxBounce = 0;
    for (int i = 1; i < 1000; ++i) {
        float t = i / 1000.0f;
        maxBackOut = std::max(maxBackOut, ease::backOut(t));
        minBackIn = std::min(minBackIn, ease::backIn(t));
        maxBounce = std::max(maxBounce, ease::bounceOut(t));
    }
    EXPECT_GT(maxBackOut, 1.05f);  // overshoots, then settles
    EXPECT_LT(maxBackOut, 1.15f);
    EXPECT_LT(minBackIn, -0.05f);                         // pulls back first
    EXPECT_LE(maxBounce, 1.0f + 1e-5f);                   // bounces never pass the end
    EXPECT_NEAR(ease::bounceOut(1 / 2.75f), 1.0f, 1e-4);  // first landing
    EXPECT_NEAR(ease::easeOut(0.25f, 2.0f), 0.5f, 1e-6);
    // The in-out elastic is point-symmetric about its middle.
    EXPECT_NEAR(ease::elasticInOut(0.5f, 0.3f), 0.5f, 1e-5);
    for (float t : {0.1f, 0.3f, 0.45f})
        EXPECT_NEAR(ease::elasticInOut(1 - t, 0.3f), 1 - ease::elasticInOut(t, 0.3f), 1e-4) << t;
}

// elasticOut minus 1 is a decaying sine, so it crosses zero a quarter period in and then every
// half period: 0.075, 0.225, 0.375 for a period of 0.3.
TEST(Ease, ElasticOutSwingsWithItsPeriod) {
    for (float period : {0.2f, 0.3f}) {
        std::vector<float> crossings;
        float prev = ease::elasticOut(0.001f, period) - 1;
        for (int i = 2; i < 10000; ++i) {
            float t = i / 10000.0f;
            float v = ease::elasticOut(t, period) - 1;
            // A crossing is recorded at the first sample after the sign flips, at most about
            // 0.0001 late, well inside the 0.001 tolerance.
            if ((prev < 0) != (v < 0)) crossings.push_back(t);
            prev = v;
        }
        ASSERT_GE(crossings.size(), 3u) << period;
        EXPECT_NEAR(crossings[0], period / 4, 1e-3) << period;
        for (std::size_t i = 1; i < crossings.size(); ++i)
            EXPECT_NEAR(crossings[i] - crossings[i - 1], period / 2, 1e-3) << period << " #" << i;
    }
}

TEST_F(ActionTest, EasedMovesEndExactlyOnTheirTarget) {
    std::vector<std::pair<const char*, std::function<ActionInterval*(ActionInterval*)>>> wrappers = {
        {"backIn", [](ActionInterval* a) { return EaseBackIn::create(a); }},
        {"backOut", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        {"bounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }},
        {"elasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.3f); }},
        {"elasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.3f); }},
        {"easeOut", [](ActionInterval* a) { return EaseOut::create(a, 2.0f); }},
    };
    for (auto& [name, wrap] : wrappers) {
        Node* n = addNode(Vec2(10, 10));
        n->runAction(wrap(MoveTo::create(0.7f, Vec2(110, -40))));
        // 0.7 s is 42 frames. The comparison is exact, so the last step must land on the target
        // itself, whatever rounding the curve brings.
        frames(42);
        EXPECT_EQ(n->getPosition(), Vec2(110, -40)) << name;
        EXPECT_EQ(n->numberOfRunningActions(), 0u) << name;
    }
    Node* n = addNode();
    n->runAction(EaseBackOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
    frames(45);
    EXPECT_GT(n->getPositionX(), 100.0f);  // past the target on the way in
}

// ---- jumps and curves --------------------------------------------------------

TEST_F(ActionTest, JumpReachesItsHeightMidwayAndLandsOnTheEnd) {
    Node* n = addNode(Vec2(20, 30));
    // One hop of 50: halfway, x is 20 + 50 and y is the start 30 plus the full height.
    n->runAction(JumpBy::create(1.0f, Vec2(100, 0), 50, 1));
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 70.0f, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 80.0f, 1e-3);  // apex
    frames(30);
    EXPECT_EQ(n->getPosition(), Vec2(120, 30));

    Node* twice = addNode();
    // Two hops of half a second each ride on a straight rise to 40. At 0.25 s the line is at 10
    // and the hop adds 20; at 0.5 s the line is at 20 and the hop adds nothing.
    twice->runAction(JumpTo::create(1.0f, Vec2(0, 40), 20, 2));
    frames(15);
    EXPECT_NEAR(twice->getPositionY(), 20.0f + 10.0f, 1e-3);  // first apex over the rising line
    frames(15);
    EXPECT_NEAR(twice->getPositionY(), 20.0f, 1e-3);  // touches the line between the hops
    frames(30);
    EXPECT_EQ(twice->getPosition(), Vec2(0, 40));
}

TEST_F(ActionTest, BezierIsPulledTowardsItsControlPoints) {
    Node* to = addNode();
    // End point first, then the two control points. At the middle the weights are 1/8, 3/8, 3/8,
    // 1/8, so x is 37.5 + 12.5 = 50 and y is 37.5 + 37.5 = 75.
    BezierConfig c{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)};
    to->runAction(BezierTo::create(1.0f, c));
    Node* by = addNode(Vec2(10, 10));
    by->runAction(BezierBy::create(1.0f, c));
    frames(30);
    EXPECT_NEAR(to->getPositionX(), 50.0f, 1e-3);
    EXPECT_NEAR(to->getPositionY(), 75.0f, 1e-3);  // 3/4 of the control height at the middle
    // BezierBy takes the same points as offsets from its start at (10, 10), so a y of 75 becomes
    // 85.
    EXPECT_NEAR(by->getPositionY(), 85.0f, 1e-3);
    frames(30);
    EXPECT_EQ(to->getPosition(), Vec2(100, 0));
    EXPECT_EQ(by->getPosition(), Vec2(110, 10));
}

// ---- frame animations ----------------------------------------------------------

class AnimateTest : public ActionTest {
protected:
    // The base set-up must run first, as it resets the director and creates the scene. Frames need
    // no texture here; their names alone tell them apart.
    void SetUp() override {
        ActionTest::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            frames_.push_back(SpriteFrame::create(nullptr, Rect(0, 0, 10, 10)));
            frames_.back()->setName(name);
        }
    }
    // One character per call even with no frame set, so a gap would show up in the collected
    // string.
    std::string shown(Sprite* s) { return s->getDisplayFrame() ? s->getDisplayFrame()->getName() : "-"; }
    Animation* abc(unsigned loops) {
        // a for 1 unit, b for 2, c for 1; 0.1 s a unit: 6, 12 and 6 frames.
        Animation* anim = Animation::create(0.1f, loops);
        anim->addFrame(frames_[0], 1);
        anim->addFrame(frames_[1], 2);
        anim->addFrame(frames_[2], 1);
        return anim;
    }
    std::vector<RefPtr<SpriteFrame>> frames_;
};

TEST_F(AnimateTest, EachFrameShowsForItsUnitsTimesTheDelay) {
    Sprite* s = Sprite::createEmpty();
    scene->addChild(s);
    s->runAction(Animate::create(abc(2)));
    std::string seen;
    for (int f = 1; f <= 48; ++f) {
        director->step(kFrame);
        seen += shown(s);
    }
    // Step f shows the frame for time f / 60. The change to b falls on step 6, which leaves 5 a; c
    // covers 18 to 23, and step 24 is already the a of pass two. On step 48 no pass follows, so c
    // stays: 23 + 1 + 23 + 1 = 48.
    std::string pass = std::string(5, 'a') + std::string(12, 'b') + std::string(6, 'c');
    // The first step already shows frame 1 of the pass; each pass is 24 frames.
    EXPECT_EQ(seen, pass + "a" + pass + "c");
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RepeatedForEverItWrapsToTheFirstFrame) {
    Sprite* s = Sprite::createEmpty();
    scene->addChild(s);
    s->runAction(RepeatForever::create(Animate::create(abc(1))));
    // 243 steps are 3 into pass eleven, where a shows; 6 more make 9, inside b's range of 6 to 17.
    frames(24 * 10 + 3);  // ten passes and a bit
    EXPECT_EQ(shown(s), "a");
    frames(6);
    EXPECT_EQ(shown(s), "b");
}

}  // namespace
