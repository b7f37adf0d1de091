/*
 * Checks the order, replacement and removal rules of notification delivery, and that a host
 * installed through Host::setShared() receives the message boxes. Callbacks append to one list in
 * the fixture, so a single comparison shows both who ran and in which order. The shared host
 * outlives a test, so the host test has to put the default back itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Objects.h"
#include "engine/platform/Host.h"
#include "engine/platform/NotificationCenter.h"

using namespace eng;

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (void* t : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&c)})
            center.removeAllObservers(t);
    }
    NotificationCenter center;
    // The values are not used: each int only lends its address as an observer's identity.
    int a = 0, b = 0, c = 0;
    std::vector<std::string> calls;
};

TEST_F(NotificationTest, DeliversByNameInOrderWithTheObject) {
    RefPtr<String> payload = String::create("hello");
    std::string seen;
    center.addObserver(&a, "event_come_to_foreground", [&](Ref* o) {
        calls.push_back("a");
        if (auto* s = dynamic_cast<String*>(o)) seen = s->getString();
    });
    center.addObserver(&b, "event_come_to_foreground", [&](Ref*) { calls.push_back("b"); });
    center.addObserver(&c, "other", [&](Ref*) { calls.push_back("c"); });
    center.postNotification("event_come_to_foreground", payload);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen, "hello");

    center.addObserver(&a, "event_come_to_foreground", [&](Ref*) { calls.push_back("a2"); });
    calls.clear();
    center.postNotification("event_come_to_foreground");
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b"})) << "re-adding replaces, keeping the place";
    // The pool is shared by the whole process, so it is emptied here rather than keeping the
    // payload into the next test.
    AutoreleasePool::shared().drain();
}

TEST_F(NotificationTest, RemovalDuringPostIsSafeAndTakesEffectAtOnce) {
    // a removes itself and b; b must not run; c (another name for a) stays.
    center.addObserver(&a, "n", [&](Ref*) {
        calls.push_back("a");
        // The callback removes itself while it is running, then goes on using what it captured.
        // The centre must therefore keep the function object alive until it returns.
        center.removeObserver(&a, "n");
        center.removeAllObservers(&b);
        center.addObserver(&c, "n", [&](Ref*) { calls.push_back("c"); });
    });
    center.addObserver(&b, "n", [&](Ref*) { calls.push_back("b"); });
    center.postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"})) << "added during the post: not called by it";

    calls.clear();
    center.postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(NotificationTest, TheObjectOutlivesAnObserverThatDropsIt) {
    RefPtr<String> holder = String::create("x");
    AutoreleasePool::shared().drain();  // only holder keeps it now
    std::string seenBySecond;
    // Drops the test's last reference in the middle of the post. Without a reference of the post's
    // own, the next observer would read a destroyed string.
    center.addObserver(&a, "n", [&](Ref*) { holder = nullptr; });
    center.addObserver(&b, "n", [&](Ref* o) { seenBySecond = static_cast<String*>(o)->getString(); });
    center.postNotification("n", holder.get());
    EXPECT_EQ(seenBySecond, "x");
}

TEST(RecordingHostTest, RecordsMessageBoxesOverTheDefaultThatKeepsNone) {
    ASSERT_NE(dynamic_cast<LoggingHost*>(Host::shared()), nullptr);
    ASSERT_EQ(dynamic_cast<RecordingHost*>(Host::shared()), nullptr);
    RecordingHost host;
    Host::setShared(&host);
    Host::shared()->messageBox("Not enough coins", "Tip");
    Host::shared()->messageBox("Quit?", "");
    EXPECT_EQ(host.messages(),
              (std::vector<RecordingHost::MessageBox>{{"Not enough coins", "Tip"}, {"Quit?", ""}}));
    // host is a local, so it must stop being the shared one before it goes out of scope, or later
    // calls would reach a dead object.
    Host::setShared(nullptr);
    EXPECT_NE(Host::shared(), &host);
}

}  // namespace
