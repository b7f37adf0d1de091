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
    void initScene() override;
    void movePlacesBy(float dx) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // Marks in the drive's and the toy's user-data words.
    enum DriveState : intptr_t { kDriveClosed = 1, kDrivePressed = 2, kDriveOpen = 3 };
    enum ToyState : intptr_t { kToyResting = 1, kToyHeld = 2 };
    static constexpr int kBlankPhoto = 3;

    // The computer with its photo, drive, power switch and battery, the toy, and the page shown.
    struct Pieces {
        eng::RefPtr<eng::Sprite> photo, drive, powerSwitch, batteryLow, batteryEmpty, toy, heart;
        int photoIndex = 0;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void letGo();
    void pressSwitch();
    void turnPage();
    void runOutOfBattery();
    void blinkComputer();
    void closeComputer();
    void showHeart();
    bool onDriveQuarter(eng::Touch* touch) const;

    Pieces pieces_;
    const std::array<const char*, 4> photoFrames_{"photo_1.png", "photo_2.png", "photo_3.png", "yellow.png"};
    eng::Vec2 toyHome_;
};
