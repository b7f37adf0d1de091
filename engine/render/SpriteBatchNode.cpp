#include "engine/render/SpriteBatchNode.h"

#include "engine/render/TextureCache.h"

namespace eng {

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageName, unsigned capacity) {
    auto* b = createWithTexture(TextureCache::shared().addImage(imageName), capacity);
    if (b) b->imageName_ = imageName;
    return b;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    // A missing image leaves an empty batch: its sprites still exist and act,
    // they only draw nothing.
    return makeAutoreleased<SpriteBatchNode>(texture, capacity);
}

bool SpriteBatchNode::init(Texture2D* texture, unsigned /*capacity*/) {
    texture_ = texture;
    return true;
}

}  // namespace eng
