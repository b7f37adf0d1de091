// The scroll view: dragging, animated offsets, inertia and settling.
#include <vector>

#include "engine/EngineFixture.h"

using namespace eng;

namespace {

// Drives a horizontal scroll view through simulated touches and stepped frames, then checks where
// its content offset ends up. SetUp gives each test a fresh view whose content is three windows
// wide, so the offset runs from 0 at the first page to minus two window widths at the last.
// Touches alone move the content while a finger is down; gliding, settling and animated offsets
// advance only when frames are run. That is why a test can read the exact offset right after a
// release and run frames afterwards. Frame counts assume 60 frames a second.
class ScrollViewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        win = director->getWinSize();
        view = ScrollView::create();
        view->setDirection(ScrollView::Direction::Horizontal);
        view->getContainer()->setContentSize(Size(win.width * 3, win.height));
        scene->addChild(view);
    }
    // A drag from `from` by `by`, in `steps` moves, one per frame.
    void drag(Vec2 from, Vec2 by, int steps, bool release = true) {
        // Finger id 1 is used throughout, so a test that passes release as false must end or
        // cancel that same id itself.
        touch(TouchPhase::Began, 1, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division from being done in integers, which would give 0 for
            // every move but the last.
            Vec2 p = from + by * (static_cast<float>(i) / steps);
            touch(TouchPhase::Moved, 1, p.x, p.y);
            frames(1);
        }
        if (release) touch(TouchPhase::Ended, 1, from.x + by.x, from.y + by.y);
    }
    Size win;
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerAlongItsDirection) {
    struct Case {
        ScrollView::Direction direction;
        Vec2 expected;
    };
    const Case cases[] = {
        {ScrollView::Direction::Horizontal, {-200, 0}},
        {ScrollView::Direction::Vertical, {0, -30}},
        {ScrollView::Direction::Both, {-200, -30}},
    };
    // The same slanted drag runs for each direction, and the component the direction does not
    // allow must stay at exactly 0.
    for (const Case& c : cases) {
        view->getContainer()->setContentSize(Size(win.width * 3, win.height * 3));
        view->setContentOffset(Vec2(0, 0));
        view->setDirection(c.direction);
        // The finger stays down, since the dragging flags checked below describe a touch still in
        // progress. It rests at (400, 270), where the cancel is sent.
        drag(Vec2(600, 300), Vec2(-200, -30), 10, false);
        EXPECT_EQ(view->getContentOffset(), c.expected);
        EXPECT_TRUE(view->isDragging());
        EXPECT_TRUE(view->isTouchMoved());
        touch(TouchPhase::Cancelled, 1, 400, 270);
        // Stops whatever movement the cancelled touch left scheduled, so it cannot shift the next
        // case's offset.
        view->unscheduleAllSelectors();
        frames(20);
    }
}

TEST_F(ScrollViewTest, AShakyTapDoesNotScroll) {
    touch(TouchPhase::Began, 1, 600, 300);
    // A move of 3 across and 2 up or down is small enough to count as a tap, so neither the offset
    // nor the moved flag may change.
    touch(TouchPhase::Moved, 1, 603, 302);
    touch(TouchPhase::Ended, 1, 603, 302);
    EXPECT_EQ(view->getContentOffset(), Vec2());
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_FALSE(view->isDecelerating());
}

TEST_F(ScrollViewTest, ClaimsOnlyTouchesThatBeginInsideItsView) {
    view->setViewSize(Size(400, 300));
    view->setPosition(Vec2(100, 100));
    struct Other : TargetedTouchDelegate {
        bool onTouchBegan(Touch*) override {
            ++began;
            return true;
        }
        int began = 0;
    } other;
    director->getTouchDispatcher()->addTargetedDelegate(&other, 10, true);
    // Starts left of and below the view's corner at (100, 100), so only the other delegate may
    // react.
    drag(Vec2(50, 50), Vec2(100, 0), 5);
    EXPECT_EQ(view->getContentOffset(), Vec2());
    EXPECT_EQ(other.began, 1);
    drag(Vec2(150, 150), Vec2(100, 0), 5);
    EXPECT_EQ(other.began, 2);  // the view does not swallow
    // Dragging right from offset 0 pulls past the first page's edge, so only the direction is
    // checked, not the distance.
    EXPECT_GT(view->getContentOffset().x, 0);
}

TEST_F(ScrollViewTest, AnimatedOffsetsArriveOnTime) {
    view->setContentOffset(Vec2(-500, 0), true);
    EXPECT_TRUE(view->isAnimatingOffset());
    frames(4);
    float mid = view->getContentOffset().x;
    EXPECT_LT(mid, 0);
    EXPECT_GT(mid, -500);
    // 4 + 5 frames make 9, and 9 / 60 is 0.15 s, by which time the offset must be exact and the
    // animating flag cleared.
    frames(5);  // 0.15 s
    EXPECT_EQ(view->getContentOffset(), Vec2(-500, 0));
    EXPECT_FALSE(view->isAnimatingOffset());

    // 1340 / 2500 is 0.536 s, or 32.16 frames: after 32 frames the content is still short of the
    // target, and the 33rd must land on it exactly.
    view->setContentOffsetInDuration(Vec2(-1340, 0), 1340.0f / 2500);
    frames(32);
    EXPECT_NE(view->getContentOffset().x, -1340.0f);
    frames(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(-1340, 0));

    // Setting an offset at once stops an animation on its way.
    view->setContentOffset(Vec2(-100, 0), true);
    view->setContentOffset(Vec2(-200, 0));
    // Long enough for the abandoned animation to have reached -100, had it survived.
    frames(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(-200, 0));
}

TEST_F(ScrollViewTest, AnAnimationKeepsGoingUnderAStillFinger) {
    view->setContentOffsetInDuration(Vec2(-1000, 0), 0.5f);
    frames(5);
    Vec2 atPress = view->getContentOffset();
    // A press without a move must not halt the animation. It needs 30 frames in all, and 5 + 5 +
    // 30 are run.
    touch(TouchPhase::Began, 1, 600, 300);
    frames(5);
    touch(TouchPhase::Ended, 1, 600, 300);
    EXPECT_LT(view->getContentOffset().x, atPress.x);
    frames(30);
    EXPECT_EQ(view->getContentOffset(), Vec2(-1000, 0));
}

TEST_F(ScrollViewTest, ReleasedContentGlidesUntilUnscheduled) {
    view->setContentOffset(Vec2(-1000, 0));
    drag(Vec2(800, 300), Vec2(-150, 0), 5);  // 30 points a frame
    Vec2 atRelease = view->getContentOffset();
    EXPECT_EQ(atRelease, Vec2(-1150, 0));
    EXPECT_TRUE(view->isDecelerating());
    frames(3);
    Vec2 gliding = view->getContentOffset();
    // Three frames at the release speed of 30 points would cover 90, so more than 50 leaves room
    // for slowing down.
    EXPECT_LT(gliding.x, atRelease.x - 50);
    view->unscheduleAllSelectors();
    frames(30);
    EXPECT_EQ(view->getContentOffset(), gliding);
    EXPECT_FALSE(view->isDecelerating());

    // Left alone, the glide slows down and stops by itself inside the content.
    view->setContentOffset(Vec2(-1000, 0));
    // Ten points a frame, released at -1040. The glide may add less than 600 points, which keeps
    // it well short of the last page at -2680, so no edge is what stops it.
    drag(Vec2(800, 300), Vec2(-40, 0), 4);
    frames(300);
    EXPECT_FALSE(view->isDecelerating());
    float rest = view->getContentOffset().x;
    EXPECT_LT(rest, -1040);
    EXPECT_GT(rest, -1040 - 10 * 60);
    frames(10);
    EXPECT_EQ(view->getContentOffset().x, rest);
}

TEST_F(ScrollViewTest, ContentDraggedPastAnEdgeSettlesBackOnTheEdge) {
    struct Case {
        const char* name;
        Vec2 start, by;
        float edge;
    };
    const Case cases[] = {
        {"past the first page", {0, 0}, {250, 0}, 0},
        {"past the last page", {-2 * 1340, 0}, {-250, 0}, -2 * 1340},
    };
    // No frames run between the release and the first check, so the content is still caught
    // outside its range; the 60 frames after it are the time allowed for settling.
    for (const Case& c : cases) {
        view->setContentOffset(c.start);
        drag(Vec2(600, 300), c.by, 5);
        EXPECT_NE(view->getContentOffset().x, c.edge) << c.name;  // it does go past while dragged
        frames(60);
        EXPECT_EQ(view->getContentOffset().x, c.edge) << c.name;
    }
    view->setBounceable(false);
    view->setContentOffset(Vec2(0, 0));
    drag(Vec2(600, 300), Vec2(250, 0), 5, false);
    EXPECT_EQ(view->getContentOffset(), Vec2());  // held on the edge
    touch(TouchPhase::Ended, 1, 850, 300);
}

// The hooks must be able to replace the normal glide with a page snap. Both recorded offsets start
// at (1, 1), so a hook that is never called fails the checks.
TEST_F(ScrollViewTest, SubclassHooksSeeTheTouchesAndCallThrough) {
    struct Paged : ScrollView {
        bool onTouchBegan(Touch* t) override {
            beganAt = getContentOffset();
            return ScrollView::onTouchBegan(t);
        }
        void onTouchEnded(Touch* t) override {
            ScrollView::onTouchEnded(t);
            endedAt = getContentOffset();
            // Has to follow the base call, because the release handled there is what starts the
            // glide; stopping first would leave it running against the snap.
            unscheduleAllSelectors();
            setContentOffsetInDuration(Vec2(-1340, 0), 0.2f);
        }
        Vec2 beganAt{1, 1}, endedAt{1, 1};
    };
    // Takes the fixture's view out of the scene so that only the subclass handles the drag.
    view->removeFromParent();
    auto* paged = makeAutoreleased<Paged>();
    paged->setDirection(ScrollView::Direction::Horizontal);
    paged->getContainer()->setContentSize(Size(win.width * 2, win.height));
    scene->addChild(paged);
    drag(Vec2(900, 300), Vec2(-300, 0), 6);
    EXPECT_EQ(paged->beganAt, Vec2());
    EXPECT_EQ(paged->endedAt, Vec2(-300, 0));
    EXPECT_FALSE(paged->isDecelerating());
    // 0.2 s is exactly 12 frames, so the snap must have arrived by the last of them.
    frames(12);
    EXPECT_EQ(paged->getContentOffset(), Vec2(-1340, 0));
}

}  // namespace
