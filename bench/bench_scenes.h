#pragma once
// The scenes the benchmarks measure, each brought to its busiest moment.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "engine/Engine.h"
#include "hosts/driver/GameDriver.h"

namespace bench {

inline const eng::Vec2 kCentre(670, 320);

// How a scene is brought to its busiest moment, and what keeps it there
// between measured frames (not timed; may be empty).
struct SceneSetup {
    using Step = std::function<void(hp::GameDriver&)>;
    SceneSetup(std::string sceneName, Step reachStep, Step frameStep = {})
        : name(std::move(sceneName)), reach(std::move(reachStep)), beforeFrame(std::move(frameStep)) {}
    std::string name;
    Step reach;
    Step beforeFrame;
};

// Keeps a slide between the main menu and the selector running: when one
// has arrived, the other slides in, as the play and home buttons do it.
inline void keepSliding(hp::GameDriver& d) {
    if (dynamic_cast<eng::TransitionScene*>(d.runningScene())) return;
    eng::Director* director = eng::Director::getInstance();
    if (d.contentClass() == "LevelSelectorScene")
        director->replaceScene(eng::TransitionSlideInT(0.5f, MainScene::scene()));
    else
        director->replaceScene(eng::TransitionSlideInB(0.5f, LevelSelectorScene::scene()));
}

inline std::vector<SceneSetup> scenes() {
    std::vector<SceneSetup> list = {
        {"main menu (fly-in)", [](hp::GameDriver& d) { d.wait(0.5); }},
        {"main menu (idle)", [](hp::GameDriver& d) { d.wait(8); }},
        // Only frames of the slide itself, in and out again.
        {"level selector (slide-in)",
         [](hp::GameDriver& d) {
             d.wait(8);
             d.tap(kCentre + eng::Vec2(0, -160));
             d.wait(0.2);
         },
         keepSliding},
        {"level selector (idle, a cover swaying)",
         [](hp::GameDriver& d) {
             d.wait(8);
             d.tap(kCentre + eng::Vec2(0, -160));
             d.wait(1.5);
         }},
        {"level selector (page snap)",
         [](hp::GameDriver& d) {
             d.wait(8);
             d.tap(kCentre + eng::Vec2(0, -160));
             d.wait(2.5);
             d.drag(kCentre + eng::Vec2(400, 0), kCentre + eng::Vec2(-400, 0), 6);
         }},
    };
    for (int tag = 1; tag <= 24; ++tag)
        list.push_back({"level " + std::to_string(tag), [tag](hp::GameDriver& d) {
                            d.gotoTag(tag);
                            d.wait(2.0);
                        }});
    // The wiping level just won: the wiped picture fading in over the clip
    // of its wiped spots, the heart on its way, snow over all.
    list.push_back({"level 24 (wiped, the picture fading in)", [](hp::GameDriver& d) {
                        d.gotoTag(24);
                        for (float y : {454.0f, 390.0f, 271.0f, 201.0f}) d.drag({460, y}, {820, y}, 11);
                        d.wait(0.3);
                    }});
    list.push_back({"pause dialog over level 1", [](hp::GameDriver& d) {
                        d.gotoTag(1);
                        d.wait(1);
                        d.keyBack();
                    }});
    list.push_back({"won dialog over the fallback level", [](hp::GameDriver& d) {
                        d.gotoTag(0);
                        d.tap(kCentre);
                    }});
    list.push_back({"lost dialog over level 1", [](hp::GameDriver& d) {
                        d.gotoTag(1);
                        d.tap(kCentre + eng::Vec2(8, -41));
                        d.tap(kCentre + eng::Vec2(8, -41));
                        d.wait(2);
                    }});
    list.push_back({"walkthrough dialog over level 1", [](hp::GameDriver& d) {
                        d.gotoTag(1);
                        d.tap(eng::Vec2(450, 590));
                    }});
    return list;
}

}  // namespace bench
