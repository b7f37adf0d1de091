#pragma once
// Tag 5, the disc drive: a press that starts on the drive's eject corner and
// is let go on the drive opens it, and a tap on the open drive shows the
// heart. The power switch, or paging the photos until the battery dies, shuts
// the computer down. The toy can be dragged and springs home.
#include <array>
#include <string>

#include "GameScene.h"

class Level_4 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    void blinkComputer();
    void closeComputer();

    eng::Sprite* getPhoto() const { return photo_; }
    eng::Sprite* getDrive() const { return drive_; }
    eng::Sprite* getSwitch() const { return switch_; }
    eng::Sprite* getBatteryLow() const { return batteryLow_; }
    eng::Sprite* getBatteryEmpty() const { return batteryEmpty_; }
    eng::Sprite* getToy() const { return toy_; }
    eng::Sprite* getHeart() const { return heart_; }
    int getPhotoIndex() const { return photoIndex_; }
    const eng::Vec2& getToyHome() const { return toyHome_; }

    // Marks in the drive's and the toy's user-data words.
    enum DriveState : intptr_t { kDriveClosed = 1, kDrivePressed = 2, kDriveOpen = 3 };
    enum ToyState : intptr_t { kToyResting = 1, kToyHeld = 2 };
    static constexpr int kBlankPhoto = 3;

private:
    void pressSwitch();
    void turnPage();
    void runOutOfBattery();
    void showHeart();
    bool onDriveQuarter(eng::Touch* touch) const;

    eng::RefPtr<eng::Sprite> photo_, drive_, switch_, batteryLow_, batteryEmpty_, toy_, heart_;
    const std::array<const char*, 4> photoFrames_{"photo_1.png", "photo_2.png", "photo_3.png", "yellow.png"};
    int photoIndex_ = 0;
    eng::Vec2 toyHome_;
};
