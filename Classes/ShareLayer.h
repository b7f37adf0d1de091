#pragma once
#include "ElseScene.h"

// The share button and its fan of share targets; mode 1 on the main menu, 2 in a level.
class ShareLayer : public ElseScene {
public:
    static ShareLayer* create();
    bool init() override;
    std::string getClassName() const override { return "ShareLayer"; }
    void setMode(int mode) { mode_ = mode; }
    int getMode() const { return mode_; }

private:
    int mode_ = 1;
};
