// Touch routing, timers, and what Director::pause() freezes.
#include <string>
#include <vector>

#include "engine/EngineFixture.h"

using namespace eng;

namespace {

// Shared by every handler in this file, so expected logs check the order across handlers as well
// as what each one heard. A test that reads it has to start from an empty log.
std::vector<std::string> gLog;

// A targeted handler that logs each callback under its name and answers onTouchBegan with
// `claims`. It also keeps each begun touch's identity, since finger ids can repeat.
struct Handler : TargetedTouchDelegate {
    Handler(std::string n, bool claim) : name(std::move(n)), claims(claim) {}
    bool onTouchBegan(Touch* t) override {
        gLog.push_back(name + " began " + std::to_string(t->getID()));
        began.push_back(t->identity());
        // Runs after the log entry but before `claims` is returned, so a callback can read the log
        // and still change this touch's answer.
        if (onBegan) onBegan();
        return claims;
    }
    void onTouchMoved(Touch* t) override { gLog.push_back(name + " moved " + std::to_string(t->getID())); }
    void onTouchEnded(Touch* t) override { gLog.push_back(name + " ended " + std::to_string(t->getID())); }
    void onTouchCancelled(Touch* t) override {
        gLog.push_back(name + " cancelled " + std::to_string(t->getID()));
    }
    std::string name;
    bool claims;
    std::function<void()> onBegan;
    std::vector<TouchIdentity> began;
};

// Logs how many touches came in the set, not their ids, so "multi began 1" means one touch. Moves
// are not logged, which is why no expected list has a "multi moved" line.
struct MultiHandler : StandardTouchDelegate {
    void onTouchesBegan(const TouchSet& s) override {
        gLog.push_back("multi began " + std::to_string(s.size()));
    }
    void onTouchesEnded(const TouchSet& s) override {
        gLog.push_back("multi ended " + std::to_string(s.size()));
    }
    void onTouchesCancelled(const TouchSet& s) override {
        gLog.push_back("multi cancelled " + std::to_string(s.size()));
    }
};

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first: it sets `director`, from which the dispatcher is taken
        // below.
        EngineTest::SetUp();
        gLog.clear();
        dispatcher = director->getTouchDispatcher();
    }
    void tap(int id) {
        touch(TouchPhase::Began, id, 10, 10);
        touch(TouchPhase::Moved, id, 12, 10);
        touch(TouchPhase::Ended, id, 12, 10);
    }
    TouchDispatcher* dispatcher = nullptr;
};

// Registered as late (10), first (-5), early (0), second (-5) and heard as -5, -5, 0, 10, with the
// tie going to the one added earlier. All four decline, so none keeps the touch from the next.
TEST_F(TouchTest, LowerPriorityNumbersGoFirstAndEqualOnesInArrivalOrder) {
    Handler late("late", false), early("early", false), first("first", false), second("second", false);
    dispatcher->addTargetedDelegate(&late, 10, false);
    dispatcher->addTargetedDelegate(&first, -5, false);
    dispatcher->addTargetedDelegate(&early, 0, false);
    dispatcher->addTargetedDelegate(&second, -5, false);
    touch(TouchPhase::Began, 1, 0, 0);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"first began 1", "second began 1", "early began 1", "late began 1"}));
}

TEST_F(TouchTest, ATouchBelongsToTheHandlersThatClaimedIt) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows;
        std::vector<std::string> expected;
    };
    // Swallowing needs a claim. In the first case front does both, so back and multi hear nothing.
    // In the last, front has the swallow flag but declines: the touch goes on to the others, and
    // front gets no move or end. Multi is logged after both targeted handlers although its
    // priority, -20, is the lowest number.
    const Case cases[] = {
        {"swallowed", true, true, {"front began 1", "front moved 1", "front ended 1"}},
        {"claimed, passed on",
         true,
         false,
         {"front began 1", "back began 1", "multi began 1", "front moved 1", "back moved 1", "front ended 1",
          "back ended 1", "multi ended 1"}},
        {"declined",
         false,
         true,
         {"front began 1", "back began 1", "multi began 1", "back moved 1", "back ended 1", "multi ended 1"}},
    };
    for (const Case& c : cases) {
        // The last round's handlers were locals of the loop body and no longer exist, so their
        // registrations must go before another touch is sent.
        dispatcher->removeAllDelegates();
        gLog.clear();
        Handler front("front", c.frontClaims), back("back", true);
        MultiHandler multi;
        dispatcher->addTargetedDelegate(&front, -10, c.frontSwallows);
        dispatcher->addTargetedDelegate(&back, 0, false);
        // Standard handlers see what no targeted handler swallowed.
        dispatcher->addStandardDelegate(&multi, -20);
        tap(1);
        std::vector<std::string> expected = c.expected;
        EXPECT_EQ(gLog, expected) << c.name;
    }
}

TEST_F(TouchTest, CancelGoesToTheClaimerAndRetiresTheTouch) {
    Handler a("a", true);
    dispatcher->addTargetedDelegate(&a, 0, true);
    touch(TouchPhase::Began, 1, 0, 0);
    touch(TouchPhase::Cancelled, 1, 0, 0);
    // Adds no log line, because the cancel already ended touch 1. Finger 2 is then still down when
    // cancelAll runs, which accounts for "a cancelled 2".
    touch(TouchPhase::Moved, 1, 5, 5);  // the finger is gone: ignored
    touch(TouchPhase::Began, 2, 0, 0);
    dispatcher->cancelAll();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a began 1", "a cancelled 1", "a began 2", "a cancelled 2"}));
    EXPECT_EQ(dispatcher->activeTouchCount(), 0u);
}

// A host that loses a finger's end and begins the same id again: the old
// touch is cancelled for everyone who has it, then a new one begins; the
// handler that refused the old one hears nothing of it.
TEST_F(TouchTest, AFingerThatBeginsAgainCancelsItsOldTouchFirst) {
    Handler claimer("claimer", true), refuser("refuser", false);
    MultiHandler multi;
    dispatcher->addTargetedDelegate(&claimer, 0, false);
    dispatcher->addTargetedDelegate(&refuser, 1, false);
    dispatcher->addStandardDelegate(&multi, 2);
    touch(TouchPhase::Began, 1, 0, 0);
    touch(TouchPhase::Began, 1, 5, 5);
    touch(TouchPhase::Ended, 1, 5, 5);
    EXPECT_EQ(gLog, (std::vector<std::string>{"claimer began 1", "refuser began 1", "multi began 1",
                                              "claimer cancelled 1", "multi cancelled 1", "claimer began 1",
                                              "refuser began 1", "multi began 1", "claimer ended 1",
                                              "multi ended 1"}));
    // Stops the test here if a begin is missing, since the lines below index both entries.
    ASSERT_EQ(claimer.began.size(), 2u);
    EXPECT_TRUE(claimer.began[0] && claimer.began[1]);
    // Both touches carry finger id 1, so only the identity can tell the new one from the cancelled
    // one.
    EXPECT_NE(claimer.began[0], claimer.began[1]) << "two touches, one identity";
    EXPECT_EQ(dispatcher->activeTouchCount(), 0u);
}

TEST_F(TouchTest, TwoFingersAreRoutedSeparately) {
    Handler left("left", true), right("right", true);
    // The handler logs before calling this. At finger 1 the log holds one entry, so left claims
    // it; at finger 2 it holds two, so left declines and the touch reaches right. Each end then
    // goes only to its claimer, even though left comes first in priority.
    left.onBegan = [&] { left.claims = gLog.size() == 1; };  // only the first touch
    dispatcher->addTargetedDelegate(&left, 0, true);
    dispatcher->addTargetedDelegate(&right, 1, true);
    touch(TouchPhase::Began, 1, 0, 0);
    touch(TouchPhase::Began, 2, 0, 0);
    touch(TouchPhase::Ended, 2, 0, 0);
    touch(TouchPhase::Ended, 1, 0, 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"left began 1", "left began 2", "right began 2",
                                              "right ended 2", "left ended 1"}));
}

// Additions and removals made during a dispatch act differently. `added` misses touch 1, but
// `removed`, which was next in line, is skipped at once. On touch 2 `added` comes first, its -100
// being ahead of the adder's 0.
TEST_F(TouchTest, HandlersAddedDuringDispatchWaitForTheNextTouch) {
    Handler adder("adder", true), added("added", true), removed("removed", true);
    adder.onBegan = [&] {
        dispatcher->addTargetedDelegate(&added, -100, false);
        dispatcher->removeDelegate(&removed);
    };
    dispatcher->addTargetedDelegate(&adder, 0, false);
    dispatcher->addTargetedDelegate(&removed, 1, false);
    touch(TouchPhase::Began, 1, 0, 0);
    touch(TouchPhase::Ended, 1, 0, 0);
    // Without this, touch 2 would add and remove the same handlers a second time.
    adder.onBegan = nullptr;
    touch(TouchPhase::Began, 2, 0, 0);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"adder began 1", "adder ended 1", "added began 2", "adder began 2"}));
}

// ---- timers ------------------------------------------------------------------------

using TimerTest = EngineTest;

TEST_F(TimerTest, ScheduleFiresOnItsFrames) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<int> every, limited, once;
    int frame = 0;
    n->schedule(
        "every", [&](float) { every.push_back(frame); }, 0.5f);
    n->schedule(
        "limited", [&](float) { limited.push_back(frame); }, 0.25f, 2, 1.0f);
    n->scheduleOnce(
        "once", [&](float) { once.push_back(frame); }, 0.25f);
    // The lambdas capture the loop counter by reference, so each records the frame it fired on. At
    // 60 steps a second, 0.5 s is 30 frames and 0.25 s is 15. "limited" waits 1.0 s (frame 60),
    // then repeats twice, 15 frames apart: 75 and 90.
    for (frame = 1; frame <= 150; ++frame) director->step(kFrame);
    EXPECT_EQ(every, (std::vector<int>{30, 60, 90, 120, 150}));
    EXPECT_EQ(limited, (std::vector<int>{60, 75, 90}));  // after the delay, then two repeats
    EXPECT_EQ(once, (std::vector<int>{15}));
    EXPECT_FALSE(n->isScheduled("once"));
    EXPECT_FALSE(n->isScheduled("limited"));
}

TEST_F(TimerTest, UnscheduleStopsATimerEvenFromItsOwnCallBack) {
    Node* n = Node::create();
    scene->addChild(n);
    int count = 0, updates = 0;
    n->schedule("self", [&](float) {
        // With no interval given the timer fires every frame, so it removes itself on the third,
        // and the other seven of the ten frames must leave `count` at 3.
        if (++count == 3) n->unschedule("self");
    });
    struct Updater : Node {
        int* updates = nullptr;
        void update(float dt) override {
            EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
            ++*updates;
        }
    };
    auto* u = makeAutoreleased<Updater>();
    u->updates = &updates;
    scene->addChild(u);
    u->scheduleUpdate();
    frames(10);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(updates, 10);
    // Also stops the per-frame update begun by scheduleUpdate, so five more frames leave `updates`
    // at 10.
    u->unscheduleAllSelectors();
    frames(5);
    EXPECT_EQ(updates, 10);
}

TEST_F(TimerTest, PauseFreezesTimersAndActionsWhileTouchesStillArrive) {
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    n->schedule("tick", [&](float) { ++ticks; });
    // 60 points in one second is 1 point per frame, so the x position counts the frames the action
    // has run.
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    Handler h("h", true);
    director->getTouchDispatcher()->addTargetedDelegate(&h, 0, true);
    // This fixture is plain EngineTest, whose SetUp does not empty the log, so entries from
    // earlier tests could remain.
    gLog.clear();
    frames(10);
    director->pause();
    frames(30);
    // 40 frames have been stepped, but only the 10 before the pause count for the timer and the
    // move.
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3);
    touch(TouchPhase::Began, 1, 0, 0);
    touch(TouchPhase::Ended, 1, 0, 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"h began 1", "h ended 1"}));
    director->resume();
    frames(10);
    // 10 frames before the pause and 10 after make 20 ticks and 20 points. Catching up on the
    // paused time would have given 50.
    EXPECT_EQ(ticks, 20);
    EXPECT_NEAR(n->getPositionX(), 20.0f, 1e-3);
}

}  // namespace
