#pragma once
// Tag 18, the love bento: he is hungry in a room wider than the screen. Pan
// the room on fast strokes, open the fridge, drag the lunch box onto the table
// spot and tap it: it opens and a big heart fills. Tapping the wine, the fruit
// or the talking man makes him cry.
#include "GameScene.h"

class Level_17 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override { onTouchEnded(touch); }
    void movePlacesBy(float dx) override;

    // The room's fixed reference point and, from it, the table spot (room space).
    static eng::Vec2 reference() { return {568, 320}; }
    static eng::Vec2 tableSpot() { return reference() + eng::Vec2(130, -85); }
    // Where the room stands at first and after the bento is placed, from the window centre.
    static constexpr float kRoomHome = 250;
    // The room's centre may pan from the window centre by these, inclusive.
    static constexpr float kPanLeft = -150, kPanRight = 250;
    // Slower strokes (points per move event) leave the room where it is.
    static constexpr float kPanStroke = 30;
    static constexpr float kPlacedScale = 0.35971224f;
    static constexpr int kDialogueTag = 20;  // the opening dialogue and the man's talking
    static constexpr int kLidTag = 10;

    // The room with what stands in it, and how far the lunch has come.
    struct Pieces {
        eng::RefPtr<eng::Sprite> room, speaker, mouth, wine, fruit, fridge, bento;
        eng::RefPtr<eng::LabelTTF> dialogue;
        bool fridgeOpen = false, placed = false;
        bool dragging = false;
        eng::RefPtr<eng::Node> dragged;  // the room or the bento
    };
    const Pieces& pieces() const { return pieces_; }

private:
    // Shows line index (0..7), "talk_<index + 1>" of the text table (talk_0 opens), and
    // plays its voice instead of the last one.
    void textChange(int index);
    void startDrag(eng::Touch* touch);
    void dropBento();
    void openBento();
    void toggleFridge();
    void cryAnimation();
    void changeWineFrame();
    void changeFruitFrame();
    void showHeart();

    Pieces pieces_;
    eng::RefPtr<eng::Touch> tracked_;
    int talkSound_ = 0;
};
