// Tag 18, the love bento: pan the wide room, open the fridge, put the bento on
// the table spot and tap it; the wine, the fruit and the man lose.
#include "levels/Level_17.h"

#include <cmath>
#include <cstdlib>

#include "game/picture_geometry.h"
#include "level_fixture.h"

namespace {

// The x is half of a 1340 point wide window, so this point and the room points and pan limits
// built on it hold for that width only; the test that varies the width works from its own middle
// instead.
const eng::Vec2 kCentre{670, 320};
// Runs during static initialisation, before a driver or a game exists, so tableSpot() has to give
// its answer without either.
const eng::Vec2 kSpot = Level_17::tableSpot();               // room space
const eng::Vec2 kBentoHome = kCentre + eng::Vec2(805, 135);  // room space
const eng::Vec2 kFridge = kCentre + eng::Vec2(850, 110);     // room space
// Room x at the two pan limits: 920 and 520. They lie 400 apart, which is why ten moves of 40 go
// from one exactly onto the other.
const float kRoomHome = kCentre.x + 250, kRoomLeft = kCentre.x - 150;
// A screen height where strokes touch nothing but the floor.
const float kFloorY = 150;

// Plays one level at a time through start(), which SetUp calls and a test may call again for a
// fresh level. The helpers drive it with real touches and read the outcome from pieces(). They
// build on each other in a fixed order: the fridge is reached after panning, the bento after
// opening the fridge, and the serving tap after the bento is placed and the room is back. An
// ASSERT inside a helper only leaves that helper; the test itself runs on.
class BentoTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    // Replaces the level and refreshes each pointer taken from it, so a piece kept in a test's own
    // variable belongs to the previous level after this call. The clock reading is taken last and
    // is the zero of the dialogue's times.
    void start() {
        level = play<Level_17>(18);
        ASSERT_NE(level, nullptr);
        room = level->pieces().room;
        bento = level->pieces().bento;
        startedAt = driver->time();
    }
    // Uses the room's position at the moment of the call. A screen point worked out before a pan
    // no longer meets the same thing after it, so convert anew once the room has moved.
    eng::Vec2 onScreen(const eng::Vec2& inRoom) const { return room->convertToWorldSpace(inRoom); }
    float roomX() const { return room->getPositionX(); }
    std::string line() const { return level->pieces().dialogue->getString(); }
    static std::string talk(int k) { return Utils::getString("Level_17", "talk_" + std::to_string(k)); }

    // One finger from (x, kFloorY), moved by dx per event `moves` times.
    void stroke(float x, float dx, int moves) {
        eng::Vec2 p{x, kFloorY};
        driver->touch(eng::TouchPhase::Began, {{0, p}});
        for (int i = 0; i < moves; ++i) {
            p.x += dx;
            driver->touch(eng::TouchPhase::Moved, {{0, p}});
            driver->step();
        }
        driver->touch(eng::TouchPhase::Ended, {{0, p}});
        driver->step();
    }
    void panToKitchen() {
        // Ten moves of 40 take the room from 920 to 520. This needs the room at its right limit;
        // from elsewhere the last moves would be refused or fall short.
        stroke(1000, -40, 10);
        ASSERT_FLOAT_EQ(roomX(), kRoomLeft);
    }
    void openFridge() {
        driver->tap(onScreen(kFridge));
        ASSERT_TRUE(level->pieces().fridgeOpen);
    }
    // Takes the bento from the fridge to a room point and lets go there.
    void carryBentoTo(const eng::Vec2& inRoom) { driver->drag(onScreen(kBentoHome), onScreen(inRoom), 12); }
    // Returns with the room at home and touches accepted again, so the caller can tap the table
    // spot at once.
    void placeBento() {
        panToKitchen();
        openFridge();
        carryBentoTo(kSpot);
        ASSERT_TRUE(level->pieces().placed);
        driver->wait(1.05);  // the room pans back
    }
    // Counts in a list the caller has already taken. Taking events uses them up, so a test that
    // looks for two sounds in the same stretch must take the list once and count in it twice.
    static int effectsIn(const std::vector<hp::DriverEvent>& events, const std::string& effect) {
        int n = 0;
        for (const auto& e : events)
            n += e.json.find("\"type\":\"effect\"") != std::string::npos &&
                 e.json.find("\"name\":\"" + effect + "\"") != std::string::npos;
        return n;
    }
    // Null until the heart has been added to the level, so check the result before using it.
    eng::ProgressTimer* heart() const {
        for (auto& c : level->getChildren())
            if (auto* bar = dynamic_cast<eng::ProgressTimer*>(c.get())) return bar;
        return nullptr;
    }

    Level_17* level = nullptr;
    double startedAt = 0;
    eng::Sprite* room = nullptr;
    eng::Sprite* bento = nullptr;
};

TEST_F(BentoTest, TheRoomFillsTheScreenAtBothPanLimits) {
    EXPECT_FALSE(bento->isVisible());
    EXPECT_EQ(line(), talk(0));
    // Phones up to 20:9 and a little beyond.
    for (int width : {1340, 1440}) {
        SCOPED_TRACE(width);
        hp::DriverOptions options;
        options.render = false;
        options.width = width;
        driver.reset();  // one game at a time
        driver = std::make_unique<hp::GameDriver>(options);
        start();
        // The room's width has to cover the worse of the two limits. For a 1440 window the room
        // stands at 970 or 570: the left edge needs a width of at least 2 x 970 = 1940, the right
        // edge only 2 x (1440 - 570) = 1740.
        const float middle = width / 2.0f, w = room->getContentSize().width;
        EXPECT_FLOAT_EQ(roomX(), middle + 250);
        EXPECT_EQ(room->getPositionY(), kCentre.y);
        // Ten of the twelve moves reach the limit; the other two must leave the room there.
        stroke(width - 200, -40, 12);
        EXPECT_FLOAT_EQ(roomX(), middle - 150);
        for (float x : {middle + 250, middle - 150}) {
            EXPECT_LE(x - w / 2, 0.0f) << x;
            EXPECT_GE(x + w / 2, static_cast<float>(width)) << x;
        }
        // The kitchen end follows the window; at the left limit it is on screen.
        const eng::Vec2 fridge = onScreen(level->pieces().fridge->getPosition());
        EXPECT_EQ(level->pieces().fridge->getPosition(), eng::Vec2(middle + 850, 430));
        EXPECT_GT(fridge.x - 120, 0.0f);
        EXPECT_LT(fridge.x + 120, static_cast<float>(width));
    }
}

TEST_F(BentoTest, PanningOpeningTheFridgeAndServingTheBentoWinsAsTheWalkthroughSays) {
    driver->wait(2.0);
    panToKitchen();
    EXPECT_EQ(effects("touchmove.mp3"), 1);

    openFridge();
    EXPECT_EQ(effects("fan_ice.mp3"), 1);
    EXPECT_TRUE(level->pieces().fridge->isFrameDisplayed("iceBox17_1.png"));
    EXPECT_TRUE(bento->isVisible());

    carryBentoTo(kSpot);
    EXPECT_EQ(effects("fan_move.mp3"), 1);
    ASSERT_TRUE(level->pieces().placed);
    EXPECT_TRUE(bento->isFrameDisplayed("bento17_down.png"));
    EXPECT_EQ(bento->getPosition(), kSpot);
    EXPECT_FLOAT_EQ(bento->getScale(), Level_17::kPlacedScale);
    eng::Node* lid = room->getChildByTag(Level_17::kLidTag);
    ASSERT_NE(lid, nullptr);
    EXPECT_TRUE(sprite(lid)->isFrameDisplayed("bento17_up.png"));
    EXPECT_EQ(lid->getPosition(), kSpot);

    // The room pans back to where both of them see the table.
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(1.05);
    EXPECT_FLOAT_EQ(roomX(), kRoomHome);
    EXPECT_TRUE(level->getIsTouchAvailable());

    // Serving is a second, separate touch on the spot; placing the bento alone does not open it.
    driver->tap(onScreen(kSpot));
    EXPECT_EQ(effects("fan_dan.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(line(), talk(8));
    EXPECT_EQ(lid->getPosition(), kSpot + eng::Vec2(60, -30));
    EXPECT_EQ(lid->getZOrder(), 9);
    EXPECT_EQ(bento->getZOrder(), 10);

    // Nothing loses once the box is opening.
    driver->tap(onScreen(level->pieces().wine->getPosition()));
    EXPECT_EQ(effects("fan_bottle.mp3"), 0);

    driver->wait(1.55);
    // The bento stays a child of the room, so its own position is in room space and must be
    // converted before it can be compared with the middle of the screen.
    EXPECT_EQ(room->convertToWorldSpace(bento->getPosition()), kCentre);
    EXPECT_FLOAT_EQ(bento->getScale(), 1.5f);
    eng::ProgressTimer* bar = heart();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPosition(), kCentre + eng::Vec2(25, 25));
    EXPECT_EQ(effects("common_cheer.mp3"), 1);

    // 0.8333 + 1.5 + 0.5 + 0.5 + 0.6 s of heart, then 1.5 s before the dialog.
    driver->wait(5.25);
    // The times above add up to 5.43 s. This check falls 6.8 s after the serving tap and the next
    // at 7.0 s, so the heart has to start roughly 1.4 to 1.55 s after the tap for both to hold.
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.0f);
    EXPECT_FLOAT_EQ(bar->getScale(), 3.0f);
}

TEST_F(BentoTest, TheOpeningDialogueRunsItsLinesWithTheirVoices) {
    struct Case {
        double at;  // seconds since the start
        int index;  // -1: the first line
        const char* voice;
    } cases[] = {{0.95, -1, nullptr},        {1.05, 0, "tv_talk_2.mp3"}, {2.85, 1, "tv_talk_2.mp3"},
                 {3.75, 2, "tv_talk_3.mp3"}, {4.65, 3, "tv_talk_3.mp3"}, {5.55, 4, "tv_talk_3.mp3"},
                 {6.45, 5, "tv_talk_1.mp3"}, {9.0, 5, nullptr}};
    for (const auto& c : cases) {
        // Waits up to a time counted from the start instead of for a fixed span, so rounding to
        // whole frames does not add up over the cases. From 0.95 to 1.05 it waits about 0.1 s.
        driver->wait(startedAt + c.at - driver->time());
        SCOPED_TRACE(c.at);
        EXPECT_EQ(line(), talk(c.index + 1));
        // The count covers the time since the previous one, which is why tv_talk_2.mp3 is expected
        // once at 1.05 and once again at 2.85.
        if (c.voice) {
            EXPECT_EQ(effects(c.voice), 1);
        }
    }
    EXPECT_TRUE(level->getIsTouchAvailable());
}

TEST_F(BentoTest, TappingTheWineTheFruitOrTheManMakesHimCry) {
    struct Case {
        const char* what;
        const char* effect;
        float lift;      // of the dialogue label
        double seconds;  // until the lost dialog
    } cases[] = {{"wine", "fan_bottle.mp3", 0, 1.92},
                 {"fruit", "fan_fruit.mp3", 70, 1.92},
                 {"man", "dice_click.mp3", 0, 1.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // At half a second the timed lines are all still to come, the first at about 1 s. The five
        // seconds waited at the end therefore run past the last of them, and one that was not
        // stopped would show.
        driver->wait(0.5);
        const std::string what = c.what;
        eng::Sprite* target = what == "wine"    ? level->pieces().wine
                              : what == "fruit" ? level->pieces().fruit
                                                : level->pieces().speaker;
        // Read before the tap, since the fruit's fall raises the label by 70 and the check is on
        // the difference.
        const float labelY = level->pieces().dialogue->getPositionY();
        const double tapped = driver->time();
        driver->tap(onScreen(target->getPosition()));
        EXPECT_FALSE(level->getIsTouchAvailable());

        driver->wait(0.3);
        const auto events = driver->takeEvents();
        EXPECT_EQ(effectsIn(events, c.effect), 1);
        EXPECT_EQ(effectsIn(events, "toy_cry.mp3"), 1);
        EXPECT_EQ(line(), talk(7));
        EXPECT_FLOAT_EQ(level->pieces().dialogue->getPositionY(), labelY + c.lift);
        const eng::Vec2 r = Level_17::reference();
        if (what == "wine") {
            EXPECT_TRUE(target->isFrameDisplayed("wine_0.png"));
            EXPECT_EQ(target->getPosition(), r + eng::Vec2(-140, -250));
        } else if (what == "fruit") {
            EXPECT_TRUE(target->isFrameDisplayed("fruit17_1.png"));
            EXPECT_EQ(target->getPosition(), r + eng::Vec2(50, -280));
        }
        const eng::Sprite* man = level->pieces().speaker;
        // Either crying frame will do, so the check does not hang on which one is up 0.3 s after
        // the tap.
        EXPECT_TRUE(man->isFrameDisplayed("cry17_1.png") || man->isFrameDisplayed("cry17_2.png"));

        // Brackets the dialog to within 0.05 s on either side, counted from the tap: for 1.92 s it
        // must be absent at about 1.87 and there at about 1.97.
        driver->wait(tapped + c.seconds - driver->time() - 0.05);
        EXPECT_EQ(lost(level), 0);
        driver->wait(0.1);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
        // The opening dialogue was stopped: no later line replaces the tears.
        driver->wait(5.0);
        EXPECT_EQ(line(), talk(7));
        EXPECT_EQ(lost(level), 1);
    }
}

TEST_F(BentoTest, OnlyFastStrokesPanTheRoomAndNeverPastItsLimits) {
    // A move that would pass a limit is refused whole, not cut short. With steps of 45 from 920,
    // eight moves reach 560; the ninth would give 515, below 520, so the room stays at 560.
    struct Case {
        const char* what;
        float dx;
        int moves;
        float endX;
    } cases[] = {
        {"slow strokes", -29, 10, kRoomHome},
        {"one stroke of exactly 30", -30, 1, kRoomHome - 30},
        {"right from the right limit", 40, 3, kRoomHome},
        {"left onto the left limit", -40, 10, kRoomLeft},
        {"left beyond the left limit", -40, 14, kRoomLeft},
        {"a stroke that would cross the limit", -45, 9, kRoomHome - 8 * 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        stroke(1200, c.dx, c.moves);
        EXPECT_FLOAT_EQ(roomX(), c.endX);
        EXPECT_FALSE(level->pieces().dragging);
    }
    // And back to the right limit, no further.
    stroke(300, 45, 14);
    EXPECT_FLOAT_EQ(roomX(), kRoomHome);
}

TEST_F(BentoTest, ABentoLandsWithinHalfItsSizeOfTheTableSpot) {
    // Measured while the bento still shows its closed picture, because placing it changes the
    // frame. The limits are inclusive and apply to each axis by itself: a corner at (-hw, hh)
    // lands, one point further on either axis does not.
    const eng::Size size = bento->getContentSize();
    const float hw = size.width / 2, hh = size.height / 2;
    struct Case {
        eng::Vec2 offset;
        bool lands;
    } cases[] = {{{hw, 0}, true},      {{-hw, hh}, true},    {{0, -hh}, true},
                 {{hw + 1, 0}, false}, {{0, hh + 1}, false}, {{-hw - 1, -hh - 1}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        start();
        panToKitchen();
        openFridge();
        carryBentoTo(kSpot + c.offset);
        EXPECT_EQ(effects("fan_move.mp3"), 1);
        EXPECT_EQ(level->pieces().placed, c.lands);
        EXPECT_EQ(room->getChildByTag(Level_17::kLidTag) != nullptr, c.lands);
        if (c.lands) {
            EXPECT_EQ(bento->getPosition(), kSpot);
        } else {
            EXPECT_TRUE(bento->isFrameDisplayed("bento17.png"));
            // A missed bento eases home within 0.45 s, and the room stays in the kitchen, as only
            // a placed bento sends it back.
            driver->wait(0.45);
            EXPECT_EQ(bento->getPosition(), kBentoHome);
            EXPECT_FLOAT_EQ(roomX(), kRoomLeft);
        }
    }
}

TEST_F(BentoTest, TheFridgeShowsTheBentoOnlyWhileOpenUntilItIsPlaced) {
    panToKitchen();
    // Closed, the bento in it cannot be taken: the touch drags the room (at its limit).
    driver->drag(onScreen(kBentoHome), onScreen(kSpot), 12);
    EXPECT_EQ(bento->getPosition(), kBentoHome);
    EXPECT_FALSE(level->pieces().fridgeOpen);

    openFridge();
    // Dropped off the spot, it is on its way back when the fridge closes.
    carryBentoTo(kSpot + eng::Vec2(0, 200));
    ASSERT_GT(bento->numberOfRunningActions(), 0u);
    driver->tap(onScreen(kFridge) + eng::Vec2(0, 150));
    EXPECT_FALSE(level->pieces().fridgeOpen);
    EXPECT_TRUE(level->pieces().fridge->isFrameDisplayed("iceBox17_0.png"));
    EXPECT_FALSE(bento->isVisible());
    // One sound for opening and one for closing, as nothing has been counted since the test began.
    EXPECT_EQ(effects("fan_ice.mp3"), 2);

    openFridge();
    EXPECT_TRUE(bento->isVisible());
    // Lets the bento finish its way home first; while it is easing back it cannot be taken and the
    // carry would fail.
    driver->wait(0.5);
    carryBentoTo(kSpot);
    ASSERT_TRUE(level->pieces().placed);
    driver->wait(1.05);
    // Placing the bento panned the room home, so the fridge has to be brought into view again.
    stroke(1000, -40, 10);
    driver->tap(onScreen(kFridge));
    EXPECT_FALSE(level->pieces().fridgeOpen);
    EXPECT_TRUE(bento->isVisible());
}

TEST_F(BentoTest, ABentoEasingBackCannotBeTakenUntilItIsHome) {
    panToKitchen();
    openFridge();
    carryBentoTo(kSpot + eng::Vec2(200, 0));
    // Five frames are under a tenth of a second, well inside the return, so the bento is neither
    // at the drop point nor at home.
    driver->step(5);
    const eng::Vec2 onItsWay = bento->getPosition();
    ASSERT_NE(onItsWay, kBentoHome);
    driver->drag(onScreen(onItsWay), onScreen(kSpot), 12);
    EXPECT_FALSE(level->pieces().placed);
    driver->wait(0.5);
    EXPECT_EQ(bento->getPosition(), kBentoHome);

    carryBentoTo(kSpot);
    EXPECT_TRUE(level->pieces().placed);
}

TEST_F(BentoTest, TouchesAreRefusedWhileTheRoomPansBack) {
    panToKitchen();
    openFridge();
    carryBentoTo(kSpot);
    driver->step(10);
    driver->tap(onScreen(kSpot));
    EXPECT_EQ(effects("fan_dan.mp3"), 0);
    // A refused touch must leave no drag behind, or the next tap would be taken for a second
    // finger and ignored.
    EXPECT_FALSE(level->pieces().dragging);
    driver->wait(1.0);

    driver->tap(onScreen(kSpot));
    EXPECT_EQ(effects("fan_dan.mp3"), 1);
    driver->wait(7.0);
    EXPECT_EQ(won(level), 1);
}

// A second finger is taken and ignored while one drags; lifting it must not
// end the first finger's drag and leave the bento hanging in the air.
TEST_F(BentoTest, ASecondFingerNeitherActsNorEndsTheDrag) {
    panToKitchen();
    openFridge();
    const eng::Vec2 from = onScreen(kBentoHome), over = onScreen(kSpot + eng::Vec2(0, 150));
    driver->touch(eng::TouchPhase::Began, {{0, from}});
    driver->touch(eng::TouchPhase::Moved, {{0, over}});
    driver->step();
    ASSERT_EQ(level->pieces().dragged, bento);

    const eng::Vec2 fruit = onScreen(level->pieces().fruit->getPosition());
    // A tap on a fruit outside the screen would prove nothing, so its place is checked first.
    ASSERT_GT(fruit.x, 0.0f);
    driver->touch(eng::TouchPhase::Began, {{1, fruit}});
    driver->step();
    driver->touch(eng::TouchPhase::Ended, {{1, fruit}});
    driver->step();
    EXPECT_EQ(effects("fan_fruit.mp3"), 0);
    EXPECT_TRUE(level->pieces().dragging);

    driver->touch(eng::TouchPhase::Moved, {{0, onScreen(kSpot)}});
    driver->step();
    driver->touch(eng::TouchPhase::Ended, {{0, onScreen(kSpot)}});
    driver->step();
    EXPECT_TRUE(level->pieces().placed);
    EXPECT_FALSE(level->pieces().dragging);
    // Longer than the 1.92 s a touched fruit needs to lose, so a loss set off by the second finger
    // would have shown by now.
    driver->wait(3.0);
    EXPECT_EQ(lost(level), 0);
}

// The talk is printed low across the screen, over the room: wherever the room
// is panned and in either language, each line reads on the cloth or on the
// runner, not on the bare floor.
class BentoTalkTest : public BentoTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Does not call the base SetUp: the language has to be in the options the driver is created
    // with. start() is then called here, as the base would have done.
    void SetUp() override {
        hp::DriverOptions options;
        options.render = false;
        options.language = GetParam();
        driver = std::make_unique<hp::GameDriver>(options);
        start();
    }
    // Compares the three low bytes one by one and leaves out the top one, the alpha. A difference
    // of 8 still counts as alike: 0x40 and 0x48 match, 0x40 and 0x49 do not.
    static bool alike(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 8)
                return false;
        return true;
    }
    // The share of the line's ink over texels of the room matching its bare
    // floor, read on the same row at the room's far end.
    double inkOnTheFloor() const {
        const eng::Sprite* label = level->pieces().dialogue;
        const geometry::ScreenRect ink = geometry::solidOf(label);
        const float farEnd = room->getContentSize().width - 1;
        int inked = 0, onFloor = 0;
        for (double y = ink.y0 + 0.5; y < ink.y1; y += 2)
            for (double x = ink.x0 + 0.5; x < ink.x1; x += 2) {
                const eng::Vec2 p(static_cast<float>(x), static_cast<float>(y));
                if ((geometry::texelUnder(label, p) >> 24) < 128) continue;
                ++inked;
                const eng::Vec2 floor =
                    room->convertToWorldSpace(eng::Vec2(farEnd, room->convertToNodeSpace(p).y));
                onFloor += alike(geometry::texelUnder(room, p), geometry::texelUnder(room, floor));
            }
        return inked ? static_cast<double>(onFloor) / inked : 1.0;
    }
    // Plays on, noting each new line that lies on the floor.
    void readFor(double seconds, const std::string& where) {
        for (int frame = 0; frame < std::lround(seconds * 60); ++frame) {
            driver->step();
            if (line() == shown) continue;
            shown = line();
            if (const double share = inkOnTheFloor(); share > 0.02)
                onTheFloor.push_back(where + ": \"" + shown + "\" " + std::to_string(share));
        }
    }
    std::string shown;
    std::vector<std::string> onTheFloor;
};

TEST_P(BentoTalkTest, EveryLineReadsOnTheClothOrTheRunnerWhereverTheRoomIs) {
    readFor(7.0, "at rest");

    start();
    // The new level opens with text the earlier run may have left here, and a line equal to it
    // would be skipped.
    shown.clear();
    readFor(2.0, "at rest");
    panToKitchen();
    // Some two seconds were spent before the pan, so these five run past the last timed line at
    // about 6.4 s.
    readFor(5.0, "in the kitchen");
    // The fruit's fall lifts the talk for the man's last line.
    driver->tap(onScreen(level->pieces().fruit->getPosition()));
    readFor(1.0, "in the kitchen, lifted");
    EXPECT_EQ(line(), talk(7));

    start();
    shown.clear();
    placeBento();
    driver->tap(onScreen(kSpot));
    readFor(0.5, "served");
    EXPECT_EQ(line(), talk(8));

    // Lines are gathered through all the runs and reported together, so one failure names each bad
    // line with its place and share.
    std::string list;
    for (const std::string& s : onTheFloor) list += "\n  " + s;
    EXPECT_TRUE(onTheFloor.empty()) << "lines printed on the floor:" << list;
}

INSTANTIATE_TEST_SUITE_P(Languages, BentoTalkTest, ::testing::Values("zh", "en"));

}  // namespace
