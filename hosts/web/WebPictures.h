#pragma once
// The page's pictures are not in its file system (only empty stand-ins are):
// each is fetched from pictures/ beside the page when a screen needs it.
// Decoding ahead goes to the browser (page.js fetches and decodes, and hands
// back the pixels); a picture needed at once is fetched there and then and
// decoded here.
#include <functional>

#include "engine/render/ImageLoader.h"

namespace hp::web {

// `decodeAhead` off (the virtual clock, whose frames must not depend on when a
// fetch ends), or in a browser that cannot decode for the page, every picture
// is read at once.
void usePagePictures(eng::ImageLoader& loader, bool decodeAhead);

// Told after each picture the page hands back, decoded or not (the host draws
// the first screen as soon as its pictures are in).
void setPictureArrivedListener(std::function<void()> listener);

}  // namespace hp::web
