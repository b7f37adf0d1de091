/*
 * One level cover of the selector. create stores only the tag and the size; the pictures and the
 * lock state are made when the node first enters the stage, so getIsLock says false before that. A
 * cover beyond the last level tag is padlocked, and the one equal to it moves to draw the eye.
 */
#include "LevelItemNode.h"

#include "LevelControler.h"
#include "engine/Engine.h"

using namespace eng;

LevelItemNode* LevelItemNode::create(int levelTag, const Size& size) {
    auto* node = new LevelItemNode();
    if (!node->initWithLevel(levelTag, size)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool LevelItemNode::initWithLevel(int levelTag, const Size& size) {
    setLevelTag(levelTag);
    setContentSize(size);
    return true;
}

void LevelItemNode::onEnter() {
    Node::onEnter();
    // Entering again (a second pass over the stage) must not stack covers.
    if (levelImageactors_) return;
    setLevelImageactors(SpriteBatchNode::create("level_image.png", 29));
    addChild(levelImageactors_);
    onCreateMenu();
}

const char* LevelItemNode::lockFrameFor(int levelTag) {
    if (levelTag <= 1) return "lock-1.png";
    return levelTag <= 9 ? "lock-2.png" : "lock-3.png";
}

void LevelItemNode::onCreateMenu() {
    LevelControler* levels = LevelControler::shareControler();
    // Read once for this cover: progress made later does not unlock it, so a newly made cover is
    // needed to show it.
    const int last = levels->getLastLevelTag();

    Sprite* cover = Sprite::createWithSpriteFrameName(levels->getSceneCoverByTag(levelTag_));
    levelImageactors_->addChild(cover);
    reorderChild(levelImageactors_, 2);
    cover->setScale(0.92f);

    if (levelTag_ > last) {
        // This flag is what makes the selector ignore a tap; the padlock sprite is only its
        // picture.
        setIsLock(true);
        Sprite* lock = Sprite::createWithSpriteFrameName(lockFrameFor(levelTag_));
        lock->setScale(0.92f);
        levelImageactors_->addChild(lock, 2);
    }

    if (levelTag_ == last) {
        // The breathing takes 1.5 + 1.2 = 2.7 seconds and the swaying 2.4, so in each round the
        // swaying ends 0.3 seconds earlier.
        auto* breathe = Sequence::create(ScaleTo::create(1.5f, 1.02f), ScaleTo::create(1.2f, 0.96f));
        auto* sway = Sequence::create(RotateTo::create(1.2f, 10), RotateTo::create(1.2f, -10));
        cover->runAction(RepeatForever::create(Spawn::create(breathe, sway)));
    }
}
