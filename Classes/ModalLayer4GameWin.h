#pragma once
// The won dialog: level selector, restart and next.
#include "ModalLayer.h"

class ModalLayer4GameWin : public ModalLayer {
public:
    static ModalLayer4GameWin* create();
    void onCreateMenu() override;

    void gotoLevelSelectSceneCallback(eng::Ref* sender);
    void restart(eng::Ref* sender);
    void toNext(eng::Ref* sender);

private:
    // A skipped level's silence ends with any button of this dialog.
    void beforeLeaving();
};
