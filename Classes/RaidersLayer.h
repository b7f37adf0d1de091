#pragma once
// The walkthrough dialog: spends a walkthrough on the current level and shows
// its text; a level once paid for stays open for ever ("level_strategy" bits).
#include "ModalLayer.h"
#include "engine/render/LabelTTF.h"

class RaidersLayer : public ModalLayer {
public:
    static constexpr const char* kLookedKey = "level_strategy";

    static RaidersLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onCreateMenu() override;

    virtual eng::LabelTTF* getShow_strategy_left() const { return countLabel_; }
    virtual void setShow_strategy_left(eng::LabelTTF* v) { countLabel_ = v; }
    virtual eng::LabelTTF* getShow_Strategy_Text() const { return textLabel_; }
    virtual void setShow_Strategy_Text(eng::LabelTTF* v) { textLabel_ = v; }

    // Tags 0 to 31 have a bit; other tags are never looked and marking them
    // changes nothing.
    static void lookStrategy(int tag);
    static bool isLookStrategy(int tag);

    void menuUse(eng::Ref* sender);
    void menuReject(eng::Ref* sender);
    void menuClose(eng::Ref* sender);

    void setOpenerCode(int code) { openerCode_ = code; }
    int getOpenerCode() const { return openerCode_; }
    // True while the walkthrough text is shown instead of the offer.
    bool isShowingText() const { return showingText_; }

private:
    void showText();
    void showOffer();

    eng::RefPtr<eng::LabelTTF> countLabel_;
    eng::RefPtr<eng::LabelTTF> textLabel_;
    eng::RefPtr<eng::Sprite> offerBackground_, textBackground_, prompt_, character_;
    eng::RefPtr<eng::MenuItemImage> useItem_, backItem_, closeItem_;
    int openerCode_ = 0;
    bool showingText_ = false;
};
