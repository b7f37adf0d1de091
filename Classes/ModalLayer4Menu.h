#pragma once
// The pause dialog: level selector, close, sound switch and home.
#include "ModalLayer.h"

class ModalLayer4Menu : public ModalLayer {
public:
    static ModalLayer4Menu* create();
    void onCreateMenu() override;

    void gotoLevelSelectSceneCallback(eng::Ref* sender);
    void cancelCallback(eng::Ref* sender);
    void closeTheSoundCallback(eng::Ref* sender);
    void gotoHomeSceneCallback(eng::Ref* sender);
};
