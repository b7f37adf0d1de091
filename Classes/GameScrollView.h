#pragma once
// A paged scroll view: builds its pages through a delegate, tells a tap from
// a swipe by the content offset, and snaps to whole pages.
#include "engine/ui/ScrollView.h"

class GameScrollView;

class GameScrollViewDelegate {
public:
    virtual ~GameScrollViewDelegate() = default;
    // Fill an empty page node with content.
    virtual void scrollViewInitPage(eng::ScrollView* view, eng::Node* page, int index) = 0;
    // A tap landed on a page; point is in scene coordinates.
    virtual void scrollViewClick(const eng::Vec2& offset, const eng::Vec2& point, eng::Node* page,
                                 int index) = 0;
    // A snap to a new page has finished.
    virtual void scrollViewScrollEnd(eng::Node* page, int index) = 0;
};

class GameScrollView : public eng::ScrollView {
public:
    static constexpr float kScrollSpeed = 2500.0f;  // points per second

    static GameScrollView* create();
    bool init() override;

    // Both directions at once is refused: pages line up one way.
    void setDirection(Direction direction);
    bool createContainer(GameScrollViewDelegate* delegate, int pageCount, const eng::Size& pageSize);

    void setCurPage(int page);
    void scrollToPage(int page);
    void scrollToPrePage();
    void scrollToNextPage();
    eng::Node* getPage(int index) const;
    int getCurPage() const { return curPage_; }
    int getPageCount() const { return pageCount_; }

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

private:
    bool horizontal() const { return getDirection() == Direction::Horizontal; }
    void adjustScrollView(const eng::Vec2& begin, const eng::Vec2& end);
    void bringBackFarOffset();
    int pageOfOffset(const eng::Vec2& offset) const;
    eng::Vec2 offsetOfPage(int page) const;

    GameScrollViewDelegate* pageDelegate_ = nullptr;
    bool directionSet_ = false;
    int pageCount_ = 0;
    eng::Size pageSize_;
    eng::Vec2 touchBeginOffset_;
    float scrollSpeed_ = kScrollSpeed;
    int curPage_ = 0;
    // A scroll-end notification is scheduled and has not fired yet.
    bool scrollEndPending_ = false;
};
