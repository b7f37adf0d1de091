#pragma once
// The lost dialog: level selector and restart; every so many of them in a run
// ask the host for a full-screen ad.
#include "ModalLayer.h"

class ModalLayer4GameOver : public ModalLayer {
public:
    static ModalLayer4GameOver* create();
    bool init() override;
    void onCreateMenu() override;

    void gotoLevelSelectSceneCallback(eng::Ref* sender);
    void restart(eng::Ref* sender);

    // Lost dialogs made in this run; a new process starts at 0.
    static int lostDialogCount();
    static void resetLostDialogCount();
};
