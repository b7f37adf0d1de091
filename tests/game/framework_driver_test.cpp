/*
 * Checks the exact JSON the driver returns for the node tree, the recorded events and the game
 * state, using a small scene built by hand and one call each to the host and the sound code.
 */
#include "CommonInterface.h"
#include "VoiceUtil.h"
#include "framework_support.h"

TEST_F(FrameworkTest, DriverJsonEscapesAndRecordsInOrder) {
    auto* scene = eng::Scene::create();
    auto* layer = eng::Layer::create();
    scene->addChild(layer);
    auto* label = eng::LabelTTF::create("say \"hi\"\\\n", "fzktjt.ttf", 20);
    label->setPosition(100, 50);
    layer->addChild(label, 3, 7);
    eng::Director::getInstance()->runWithScene(scene);
    // Discards what starting the scene recorded, so the later list holds just the two calls below.
    driver->takeEvents();

    const std::string tree = driver->treeJson();
    EXPECT_NE(tree.find(R"("class":"LabelTTF","tag":7,"z":3,)"), std::string::npos) << tree;
    EXPECT_NE(tree.find(R"("text":"say \"hi\"\\\n")"), std::string::npos) << tree;
    EXPECT_NE(tree.find(R"("pos":[100,50])"), std::string::npos) << tree;

    CommonInterface::checkAdWallScore();
    VoiceUtil::playEffect("click.mp3", false);
    const std::string events = driver->eventsJson();
    EXPECT_EQ(
        events,
        R"({"ok":true,"events":[{"t":0,"type":"host","text":"{\"group\":\"ad\", \"func\":\"checkAdWallScore\", \"attr\":{}}"},)"
        R"({"t":0,"type":"effect","name":"click.mp3","loop":false}]})");
    // Reading the events empties the list.
    EXPECT_EQ(driver->eventsJson(), R"({"ok":true,"events":[]})");

    // The scene is named by its content node, here a plain Layer.
    EXPECT_EQ(
        driver->stateJson(),
        R"({"ok":true,"state":{"score":250,"strategyLeft":1,"currentLevelTag":2,"lastLevelTag":2,"isPause":false,)"
        R"("muted":false,"levelStrategy":1,"scene":"Layer"}})");
}
