#pragma once
// The scenes the benchmarks measure, each brought to its busiest moment.
#include <functional>
#include <string>
#include <vector>

#include "hosts/driver/GameDriver.h"

namespace bench {

inline const eng::Vec2 kCentre(670, 320);

// How a scene is brought to its busiest moment.
struct SceneSetup {
    std::string name;
    std::function<void(hp::GameDriver&)> reach;
};

inline std::vector<SceneSetup> scenes() {
    std::vector<SceneSetup> list = {
        {"main menu (fly-in)", [](hp::GameDriver& d) { d.wait(0.5); }},
        {"main menu (idle)", [](hp::GameDriver& d) { d.wait(8); }},
        {"level selector (slide-in)",
         [](hp::GameDriver& d) {
             d.wait(8);
             d.tap(kCentre + eng::Vec2(0, -160));
             d.wait(0.2);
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
