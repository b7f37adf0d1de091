// What a host without the phone app's pages says for each request: a note for
// the buttons a player pressed, nothing for ads and statistics; one note at a
// time, gone after a few seconds.
#include "CommonInterface.h"
#include "HostToast.h"
#include "MainScene.h"
#include "menus_fixture.h"

namespace {

TEST_F(MenusTest, HostNotesSayWhatThePhoneAppWouldDo) {
    run(MainScene::scene());
    takeRequests();
    CommonInterface::feedback();
    CommonInterface::qzoneShare(false);
    CommonInterface::goMoreGameAddress();
    CommonInterface::checkAdWallScore();
    CommonInterface::hideBannerAD();
    const std::vector<std::string> sent = takeRequests();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(HostToast::textForRequest(sent[0]), "在手机上，这里会打开意见反馈页面");
    EXPECT_EQ(HostToast::textForRequest(sent[1]), "在手机上，这里会分享到QQ空间");
    EXPECT_EQ(HostToast::textForRequest(sent[2]), "在手机上，这里会打开更多游戏页面");
    EXPECT_EQ(HostToast::textForRequest(sent[3]), "");
    EXPECT_EQ(HostToast::textForRequest(sent[4]), "");
    EXPECT_EQ(HostToast::textForRequest(R"({"group":"share", "func":"unknown", "attr":{}})"), "");

    eng::Scene* scene = director->getRunningScene();
    HostToast::show("a");
    HostToast::show("b");
    int notes = 0;
    for (const auto& c : scene->getChildren()) notes += c->getTag() == HostToast::kTag;
    EXPECT_EQ(notes, 1);
    seconds(HostToast::kShowSeconds + HostToast::kFadeSeconds + 0.1);
    EXPECT_EQ(scene->getChildByTag(HostToast::kTag), nullptr);
}

}  // namespace
