// heartpuzzle-soak: every scene under a seeded storm of input on the virtual
// clock, checking the game's invariants after every action.
//
//   heartpuzzle-soak [--seconds S] [--seed N] [--only NAME] [--no-render]
//
// Scenes: the main menu, the about screen, the selector, every level tag 1..24,
// the ending (25), the fallback level, and the pause, won, lost and walkthrough
// dialogs over the fallback level. Each gets S virtual seconds (default 5);
// when the storm leaves the scene (a button took it elsewhere) it is entered
// again. Exit status 1 on any broken invariant.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AboutScene.h"
#include "GameConfig.h"
#include "GameScene.h"
#include "LevelControler.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "ModalLayer.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"

namespace {

// Builds a table of scenarios, each with a way in and a test of still being there, and plays them
// one after another on one driver. A single storm object draws random actions from one seeded
// generator, sends them through the driver and compares coins and furthest tag with the values
// seen at the previous check. Those values live in the game's shared config and level controller,
// so progress made in one scenario carries into the next. The driver must exist before the storm
// object and outlive it, because the storm object hooks a probe into the touch dispatcher.
// Failures are counted, not thrown, and decide the exit status.
constexpr float kW = 1340, kH = 640;

// Sits at the level layers' priority, registered before any of them, and so
// sees every touch that gets past the dialogs and menus.
class Probe : public eng::TargetedTouchDelegate {
public:
    int began = 0;
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
};

// Looks at direct children only and compares the exact class name, so a dialog nested deeper is
// not counted.
int countChildrenOfClass(const eng::Node* node, const std::string& cls) {
    int n = 0;
    for (auto& c : node->getChildren()) n += c->getClassName() == cls;
    return n;
}

// Depth-first search that includes the root and stops at the first match. A null root gives false,
// so callers can pass the running scene unchecked.
bool anyNode(const eng::Node* node, const std::function<bool(const eng::Node*)>& pred) {
    if (!node) return false;
    if (pred(node)) return true;
    for (auto& c : node->getChildren())
        if (anyNode(c, pred)) return true;
    return false;
}

// enter is called again whenever the storm has strayed, so it must work from any scene and with
// any dialog open. inPlace is asked after each action.
struct Scenario {
    std::string name;
    std::function<void(hp::GameDriver&)> enter;
    std::function<bool(hp::GameDriver&)> inPlace;
};

// A node of the class that is in the tree but not running does not count as shown.
bool showing(hp::GameDriver& d, const std::string& cls) {
    return anyNode(d.runningScene(),
                   [&](const eng::Node* n) { return n->getClassName() == cls && n->isRunning(); });
}

// The frame after the request lets the new scene run before the entry check and the first inPlace
// test look at it.
void replaceWith(hp::GameDriver& d, eng::Scene* scene) {
    eng::Director::getInstance()->replaceScene(scene);
    d.step();
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> all;
    auto byClass = [](std::string cls) {
        return [cls](hp::GameDriver& d) { return d.contentClass() == cls; };
    };
    all.push_back(
        {"main", [](hp::GameDriver& d) { replaceWith(d, MainScene::scene()); }, byClass("MainScene")});
    all.push_back(
        {"about", [](hp::GameDriver& d) { replaceWith(d, AboutScene::scene()); }, byClass("AboutScene")});
    all.push_back({"selector", [](hp::GameDriver& d) { replaceWith(d, LevelSelectorScene::scene()); },
                   byClass("LevelSelectorScene")});
    for (int tag = 1; tag <= 24; ++tag) {
        // The class is whatever the controller builds for the tag, so levels
        // that land later are soaked without an edit here.
        auto cls = std::make_shared<std::string>();
        // Both functions share one string: enter writes the class at each entry, inPlace reads it,
        // so enter has to run first. The shared pointer keeps the string alive after the loop
        // turn. Only the class is compared, so moving to another tag played by the same class
        // still counts as being in place.
        all.push_back({"level " + std::to_string(tag),
                       [tag, cls](hp::GameDriver& d) {
                           d.gotoTag(tag);
                           *cls = d.contentClass();
                       },
                       [cls](hp::GameDriver& d) { return d.contentClass() == *cls; }});
    }
    all.push_back({"ending 25",
                   [](hp::GameDriver& d) {
                       // Tag 25 ends up in the selector, so that is the class inPlace looks for
                       // after these two frames.
                       d.gotoTag(25);
                       d.step(2);
                   },
                   byClass("LevelSelectorScene")});
    all.push_back({"fallback", [](hp::GameDriver& d) { d.gotoTag(0); }, byClass("GameSceneTemplate")});
    // Each entry reloads tag 0 before opening the dialog, so a level already won or lost by the
    // storm does not stop the dialog from coming up again.
    auto onFallback = [](std::function<void(hp::GameDriver&)> open) {
        return [open](hp::GameDriver& d) {
            d.gotoTag(0);
            open(d);
        };
    };
    all.push_back({"dialog pause", onFallback([](hp::GameDriver& d) {
                       d.keyMenu();
                       d.step();
                   }),
                   [](hp::GameDriver& d) { return showing(d, "ModalLayer4Menu"); }});
    all.push_back({"dialog won", onFallback([](hp::GameDriver& d) {
                       d.tap({670, 320});
                   }),
                   [](hp::GameDriver& d) { return showing(d, "ModalLayer4GameWin"); }});
    // The loss is called directly on the level. If the content is not a level nothing opens,
    // inPlace stays false and the scenario is entered again later.
    all.push_back({"dialog lost", onFallback([](hp::GameDriver& d) {
                       if (auto* level = dynamic_cast<GameScene*>(d.content()))
                           level->gameOver(nullptr, "soak");
                       d.step();
                   }),
                   [](hp::GameDriver& d) { return showing(d, "ModalLayer4GameOver"); }});
    all.push_back({"dialog walkthrough", onFallback([](hp::GameDriver& d) {
                       d.tap({450, 590});
                   }),
                   [](hp::GameDriver& d) { return showing(d, "RaidersLayer"); }});
    return all;
}

class Soak {
public:
    Soak(hp::GameDriver& d, uint32_t seed) : d_(d), rng_(seed) {
        // The dispatcher gets a pointer to a member, so the destructor has to take it out again.
        // Registering here, before any scenario is entered, puts the probe ahead of the level
        // layers of the same priority.
        eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&probe_, 0, false);
        snapshot();
    }
    ~Soak() { eng::Director::getInstance()->getTouchDispatcher()->removeDelegate(&probe_); }

    int failures() const { return failures_; }
    long actions() const { return actions_; }

    void run(const Scenario& s, double seconds) {
        scene_ = s.name;
        double start = d_.time();
        s.enter(d_);
        check("entering");
        double leftAt = -1;
        // The failure count runs over the whole soak. Once it reaches 20, the scenarios that
        // follow are still entered and checked but get no storm.
        while (d_.time() - start < seconds && failures_ < 20) {
            act();
            if (!s.inPlace(d_)) {
                // leftAt holds the time the scene was first seen to be gone, and -1 while it is in
                // place. Left at 2.0, it is entered again after the first action that ends later
                // than 3.0; coming back by itself before that clears the mark.
                if (leftAt < 0) leftAt = d_.time();
                // Give whatever it went to a moment of storm too, then come back.
                if (d_.time() - leftAt > 1.0) {
                    // Fingers still down are lifted before the scene changes, so the new one does
                    // not start with touches begun in the old.
                    releaseFingers();
                    s.enter(d_);
                    check("entering again");
                    leftAt = -1;
                }
            } else {
                leftAt = -1;
            }
        }
        releaseFingers();
        // An action can leave the game in the background; the next scenario must not start there.
        if (backgrounded_) {
            d_.foreground();
            backgrounded_ = false;
            check("foreground");
        }
    }

private:
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }

    eng::Vec2 somewhere() {
        // Buttons of the panel and the dialogs get a good share of the taps.
        static const eng::Vec2 kSpots[] = {
            {230, 590}, {340, 590}, {450, 590}, {1270, 585}, {670, 187}, {865, 465}, {817, 187}, {523, 187},
            {532, 212}, {670, 212}, {808, 212}, {587, 212},  {753, 212}, {544, 198}, {885, 475}, {670, 320}};
        // About a third of the points fall within 15 units of a listed spot. Of the rest, 3 in 100
        // may lie up to 200 units outside the screen.
        if (chance(0.35)) {
            eng::Vec2 p = kSpots[pick(0, static_cast<int>(std::size(kSpots)) - 1)];
            return p + eng::Vec2(static_cast<float>(uniform(-15, 15)), static_cast<float>(uniform(-15, 15)));
        }
        if (chance(0.03))
            return {static_cast<float>(uniform(-200, kW + 200)), static_cast<float>(uniform(-200, kH + 200))};
        return {static_cast<float>(uniform(0, kW)), static_cast<float>(uniform(0, kH))};
    }

    bool dialogShown() {
        return anyNode(d_.runningScene(), [](const eng::Node* n) {
            return n->isRunning() && dynamic_cast<const ModalLayer*>(n);
        });
    }

    // One touch event, with the check that nothing got past a dialog shown
    // before it.
    void touch(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& fingers) {
        // Read before the event is sent, because the touch itself may open or close a dialog. A
        // tap that opens one may rightly reach the level.
        bool covered = dialogShown();
        int before = probe_.began;
        d_.touch(phase, fingers);
        if (phase == eng::TouchPhase::Began && covered && probe_.began != before)
            fail("a touch reached the level layers while a dialog was shown");
        check("touch");
    }

    void releaseFingers() {
        if (fingers_.empty()) return;
        std::vector<std::pair<int, eng::Vec2>> all;
        // The release points are drawn afresh, so a finger may lift far from where it was last
        // seen.
        for (int id : fingers_) all.push_back({id, somewhere()});
        touch(chance(0.5) ? eng::TouchPhase::Ended : eng::TouchPhase::Cancelled, all);
        fingers_.clear();
    }

    void step(int frames) {
        // Checking after each single frame ties a broken rule to the frame that broke it and keeps
        // two wins from falling between two checks.
        for (int i = 0; i < frames; ++i) {
            d_.step();
            check("frame");
        }
    }

    void act() {
        ++actions_;
        // The bounds below are running totals out of 100: 28 taps, 10 drags, 10 finger sets, 2
        // stray events, 10 tilts, 4 shakes, 3 back keys, 2 menu keys, 2 background switches, 5
        // host calls and 24 plain waits.
        int what = pick(0, 99);
        if (what < 28) {  // tap
            eng::Vec2 p = somewhere();
            // Taps use ids 100 to 103, drags 7, finger sets 1 to 4 and stray events 20 to 30, so a
            // tap never reuses the id of a finger left down.
            int id = 100 + pick(0, 3);
            touch(eng::TouchPhase::Began, {{id, p}});
            step(pick(0, 6));
            touch(eng::TouchPhase::Ended, {{id, p}});
            step(1);
        } else if (what < 38) {  // drag
            eng::Vec2 a = somewhere(), b = somewhere();
            int moves = pick(1, 20);
            touch(eng::TouchPhase::Began, {{7, a}});
            // Counting from 1 makes the last move land on b. With 4 moves from x 100 to x 500 the
            // finger passes 200, 300, 400 and 500, then lifts there.
            for (int i = 1; i <= moves; ++i) {
                touch(eng::TouchPhase::Moved, {{7, a + (b - a) * (static_cast<float>(i) / moves)}});
                step(1);
            }
            touch(chance(0.9) ? eng::TouchPhase::Ended : eng::TouchPhase::Cancelled, {{7, b}});
            step(1);
        } else if (what < 48) {  // several fingers: pinch, spread, odd sets
            int n = pick(2, 4);
            std::vector<std::pair<int, eng::Vec2>> set;
            for (int i = 0; i < n; ++i) {
                set.push_back({i + 1, somewhere()});
                // Held ids are recorded so that a later release can lift them. A set left down
                // earlier may share ids with this one, and those then begin a second time.
                fingers_.insert(i + 1);
            }
            touch(eng::TouchPhase::Began, set);
            int moves = pick(1, 12);
            eng::Vec2 c(kW / 2, kH / 2);
            float f = chance(0.5) ? 0.9f : 1.1f;
            for (int m = 0; m < moves; ++m) {
                // Each move scales the distance to the screen centre. A finger at x 870 is 200
                // from the centre at 670; two pinch moves make that 180, then 162. Spreading
                // multiplies by 1.1 and can carry fingers off the screen.
                for (auto& [id, p] : set) p = c + (p - c) * f;
                touch(eng::TouchPhase::Moved, set);
                step(1);
            }
            if (chance(0.3)) {  // one finger lifts first
                touch(eng::TouchPhase::Ended, {set.back()});
                // Taken out of both sets, so neither the common release below nor releaseFingers
                // ends this finger again.
                fingers_.erase(set.back().first);
                set.pop_back();
                step(1);
            }
            // In the other 15 of 100 cases the fingers stay down and later actions run with them
            // held.
            if (chance(0.85)) {
                touch(eng::TouchPhase::Ended, set);
                for (auto& [id, p] : set) fingers_.erase(id);
            }
            step(1);
        } else if (what < 50) {  // events for fingers that are not down
            touch(chance(0.5) ? eng::TouchPhase::Moved : eng::TouchPhase::Ended,
                  {{pick(20, 30), somewhere()}});
        } else if (what < 60) {  // a tilt sample
            d_.accel(uniform(-1.2, 1.2), uniform(-1.2, 1.2), uniform(-1.2, 1.2));
            check("accel");
            step(pick(0, 3));
        } else if (what < 64) {  // a hard shake
            int n = pick(4, 20);
            for (int i = 0; i < n; ++i) {
                // The sign flips with every sample and the size is at least 2, beyond the 1.2
                // limit of a tilt, so x swings hard from side to side.
                double s = (i % 2 ? 1 : -1) * uniform(2, 4);
                d_.accel(s, uniform(-3, 3), s * 0.5);
                check("shake");
                step(1);
            }
        } else if (what < 67) {
            d_.keyBack();
            check("back key");
            step(1);
        } else if (what < 69) {
            d_.keyMenu();
            check("menu key");
            step(1);
        } else if (what < 71) {
            // The flag keeps a second background call from following the first without a
            // foreground between them.
            if (!backgrounded_) {
                d_.background();
                backgrounded_ = true;
                check("background");
                step(pick(0, 30));
            }
            // One time in ten the game stays in the background, and the following actions reach it
            // there until this branch or the end of the run brings it back.
            if (chance(0.9)) {
                d_.foreground();
                backgrounded_ = false;
                check("foreground");
            }
        } else if (what < 76) {
            host();
        } else {
            step(pick(1, 20));
        }
    }

    void host() {
        static const char* kNames[] = {"setADFrequency", "setIsHidden",        "setIsHiddenAD",
                                       "setIsKTPLAY",    "setShareAddCoinPic", "addShareScore"};
        std::string name = kNames[pick(0, 5)];
        long value = name == "addShareScore" ? pick(-5, 40) : pick(-2, 10);
        // The reward must be counted before the check below: 37 coins not noted here would look
        // like 37 coins from nowhere. A negative value is expected to lower the coins by the same
        // amount.
        if (name == "addShareScore") shared_ += value;
        if (!d_.hostCall(name, value)) fail("host callback " + name + " unknown");
        check("host " + name);
    }

    void snapshot() {
        score_ = GameConfig::shareConfig()->getScore();
        last_ = LevelControler::shareControler()->getLastLevelTag();
        shared_ = 0;
    }

    // Only reports and counts, so one check can print several broken rules and the storm goes on.
    void fail(const std::string& what) {
        ++failures_;
        std::fprintf(stderr, "soak [%s] t=%.3f frame %llu: %s\n", scene_.c_str(), d_.time(),
                     static_cast<unsigned long long>(d_.frame()), what.c_str());
    }

    void check(const std::string& after) {
        int score = GameConfig::shareConfig()->getScore();
        int last = LevelControler::shareControler()->getLastLevelTag();
        // 25 is allowed because winning level 24 moves the furthest tag on to the ending.
        if (last < 2 || last > 25) fail(after + ": furthest tag " + std::to_string(last) + " outside 2..25");
        if (last < last_)
            fail(after + ": furthest tag fell from " + std::to_string(last_) + " to " + std::to_string(last));
        // A win opens one level, and checks run after every action and frame, so a larger step
        // means a win was counted twice or a level was skipped over.
        if (last > last_ + 1) fail(after + ": furthest tag jumped from " + std::to_string(last_));
        // What is left after the first-win pay and the share rewards must be
        // spending on tips (50) and skips (100).
        int rest = score - score_ - 10 * (last - last_) - shared_;
        // From 250 coins and furthest tag 2, a skip of that level leaves 160 coins and tag 3: 160
        // - 250 - 10 = -100, which passes. Paid twice it would leave 170 and a rest of -90, no
        // multiple of 50. A positive rest means coins nobody paid out.
        if (rest > 0 || rest % 50 != 0)
            fail(after + ": coins went from " + std::to_string(score_) + " to " + std::to_string(score) +
                 " (furthest +" + std::to_string(last - last_) + ", shares " + std::to_string(shared_) + ")");
        if (eng::Node* c = d_.content()) {
            if (countChildrenOfClass(c, "ModalLayer4GameWin") > 1) fail(after + ": level won twice");
        }
        // The baseline moves on even after a failure, so one wrong change is reported once and not
        // again at every later frame.
        score_ = score;
        last_ = last;
        shared_ = 0;
    }

    hp::GameDriver& d_;
    std::mt19937 rng_;
    Probe probe_;
    // Ids from finger sets that have begun and not yet been lifted; taps and drags lift their own
    // finger and are not kept here.
    std::set<int> fingers_;
    std::string scene_;
    bool backgrounded_ = false;
    // Coins and furthest tag as of the last check, not as of the start of the scenario.
    int score_ = 0, last_ = 0;
    long shared_ = 0;
    int failures_ = 0;
    long actions_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    uint32_t seed = 1;
    std::string only;
    bool render = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value matches no branch and ends in the usage text with status
        // 2.
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--no-render")
            render = false;
        else {
            std::fprintf(stderr,
                         "usage: heartpuzzle-soak [--seconds S] [--seed N] [--only NAME] [--no-render]\n");
            return 2;
        }
    }
    eng::setMinimumLogLevel(eng::LogLevel::Error);
    // Missing pictures of levels not drawn yet log on every build; keep the
    // output to the soak's own lines.
    eng::setLogSink([](eng::LogLevel, const std::string&) {});

    int failures = 0;
    long actions = 0;
    std::printf("%-20s %10s %8s %8s %9s\n", "scene", "virtual s", "actions", "frames", "failures");
    {
        hp::DriverOptions options;
        options.render = render;
        hp::GameDriver driver(options);
        // Declared after the driver, so it is destroyed first and removes its probe while the
        // driver still exists.
        Soak soak(driver, seed);
        for (const Scenario& s : scenarios()) {
            // The name must match in full, as in "level 7". Skipped scenes draw no random numbers,
            // so a later scene run alone gets other input than in a full run with the same seed.
            if (!only.empty() && s.name != only) continue;
            // Clock and counters run on across scenarios, so each row prints the difference from
            // these starting values.
            double t0 = driver.time();
            uint64_t f0 = driver.frame();
            long a0 = soak.actions();
            int e0 = soak.failures();
            soak.run(s, seconds);
            std::printf("%-20s %10.1f %8ld %8llu %9d\n", s.name.c_str(), driver.time() - t0,
                        soak.actions() - a0, static_cast<unsigned long long>(driver.frame() - f0),
                        soak.failures() - e0);
            std::fflush(stdout);
        }
        // Copied out because the storm object ends with this block, while the exit status is
        // decided after it.
        failures = soak.failures();
        actions = soak.actions();
        std::printf("total: %.1f virtual s, %ld actions, %d failures, seed %u\n", driver.time(), actions,
                    failures, seed);
    }
    // Done after the block, so lines logged while the driver is torn down are still dropped.
    eng::setLogSink(nullptr);
    return failures ? 1 : 0;
}
