#pragma once
// The one settings object: coins, walkthroughs, switches, host flags, the
// level time limit, pending gains for the coin overlay, the more-versions list.
// The properties may be read and written from any thread (the host's callbacks
// write from their own); the more-versions list is the engine thread's.
#include "engine/base/Objects.h"

#define HP_PROPERTY(type, name)         \
public:                                 \
    virtual type get##name() const;     \
    virtual void set##name(type value); \
                                        \
private:                                \
    type name##_{};

class GameConfig : public eng::Ref {
public:
    static GameConfig* shareConfig();
    bool init();

    HP_PROPERTY(bool, IsPause)
    HP_PROPERTY(bool, IsMute4Effect)
    HP_PROPERTY(bool, IsMute4BackgroundMusic)
    HP_PROPERTY(int, Score)
    HP_PROPERTY(int, ADFrequency)
    HP_PROPERTY(int, GameLevelTime)
    HP_PROPERTY(int, RecordGameLevelTime)
public:
    virtual eng::Array* getMoreVersion() const;
    virtual void setMoreVersion(eng::Array* list);
    HP_PROPERTY(bool, IsClosedAD)
    HP_PROPERTY(bool, IsDownloadFinishNewGame)
    HP_PROPERTY(bool, IsCoinPacks)
    HP_PROPERTY(int, ShareAddCoinPic)
    HP_PROPERTY(int, StrategyLeft)
    HP_PROPERTY(int, StrategyLeftChange)
    HP_PROPERTY(bool, IsOtherMoreGame)
    HP_PROPERTY(bool, IsPass)
    HP_PROPERTY(bool, IsPassAllLevelShareHelp)
    HP_PROPERTY(bool, IsHidden)
    HP_PROPERTY(bool, IsHiddenAD)
    HP_PROPERTY(int, ScoreChange)

public:
    // Coins and walkthroughs change through these: stored at once, and the
    // change is added to the pending gain the coin overlay shows.
    int addScore(int n);
    int addStrategy(int n);
    // The pending gains, read and cleared in one step (a reward may arrive
    // from the host's thread in between).
    int takeScoreChange();
    int takeStrategyLeftChange();

    // Whether the lost dialog numbered lostCount should ask for an interstitial:
    // every ADFrequency-th one, never with a non-positive frequency, and never
    // while ads are closed or hidden.
    bool shouldShowAdForLostDialog(int lostCount) const;

    // Forgets the singleton so the next shareConfig() reads the stored settings
    // again, as a new process would (tests and the headless driver).
    static void purgeForRestart();
    // Puts config in the singleton's place and returns the one there (null
    // for none), each with the reference the place holds: a game started
    // above another keeps the other's until it ends (hp::Game).
    static GameConfig* exchangeShared(GameConfig* config);

private:
    eng::RefPtr<eng::Array> moreVersion_;
};
