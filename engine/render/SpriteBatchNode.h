#pragma once
// A node whose children are sprites of its one texture. The capacity is only
// a hint of how many children it will hold.
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteBatchNode : public Node {
public:
    using Node::init;
    static SpriteBatchNode* create(const std::string& imageName, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = 29);
    bool init(Texture2D* texture, unsigned capacity);
    Texture2D* getTexture() const { return texture_; }
    const std::string& getImageName() const { return imageName_; }

private:
    RefPtr<Texture2D> texture_;
    std::string imageName_;
};

}  // namespace eng
