#include "hosts/web/WebPictures.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/render/TextureCache.h"

// clang-format off
// Starts fetching and decoding one picture; the answer is hp_web_picture_room and hp_web_picture_filled
// or hp_web_picture_failed, with the same ticket, later.
EM_JS(void, hp_page_picture_start, (double ticket, const char* path),
      { HP.pictures.start(ticket, UTF8ToString(path)); });
// The picture's file bytes, fetched at once (malloc'd, *size bytes); null with
// -*size the HTTP status (0: no answer) when it could not be.
EM_JS(uint8_t*, hp_page_picture_read, (const char* path, int* size),
      { return HP.pictures.readNow(UTF8ToString(path), size); });
// Whether the browser can decode pictures for the page (createImageBitmap, OffscreenCanvas).
EM_JS(int, hp_page_pictures_decoded_by_browser, (), { return HP.pictures.decodes ? 1 : 0; });
// clang-format on

namespace hp::web {
namespace {

eng::ImageLoader* g_loader = nullptr;
bool g_decodeAhead = false;
std::function<void()> g_arrived;
// Pictures the page is writing into (hp_web_picture_room), by ticket.
std::unordered_map<uint64_t, eng::ImageResult> g_filling;

// A picture packed with its bytes (none is, today) reads as a file.
bool hasBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

eng::ImageResult readAtOnce(const std::string& path) {
    if (hasBytes(path)) return eng::decodePngFile(path);
    // On the real clock screens name their pictures ahead: a read here holds
    // the page up for a fetch (nothing asked for it ahead, or that fetch failed).
    if (g_decodeAhead) ENG_LOGW("picture \"%s\" fetched at once, not decoded ahead", path.c_str());
    int size = 0;
    uint8_t* bytes = hp_page_picture_read(path.c_str(), &size);
    if (!bytes) {
        eng::ImageResult failed;
        failed.error = path + ": could not be fetched (" +
                       (size < 0 ? "HTTP " + std::to_string(-size) : std::string("no answer")) + ")";
        return failed;
    }
    eng::ImageResult result = eng::decodePngBytes(bytes, static_cast<size_t>(size), path);
    std::free(bytes);
    return result;
}

}  // namespace

void usePagePictures(eng::ImageLoader& loader, bool decodeAhead) {
    g_loader = &loader;
    g_decodeAhead = decodeAhead && hp_page_pictures_decoded_by_browser();
    loader.setReader(readAtOnce);
    if (g_decodeAhead)
        loader.setAsyncSource([](uint64_t ticket, const std::string& path) {
            hp_page_picture_start(double(ticket), path.c_str());
        });
}

void setPictureArrivedListener(std::function<void()> listener) {
    g_arrived = std::move(listener);
}

}  // namespace hp::web

extern "C" {

// Room for a picture the browser decoded: the page writes its premultiplied
// ARGB words straight into the pixels returned (no copy, no conversion here),
// then calls hp_web_picture_filled. A size the engine refuses is delivered as
// that failure at once and null comes back. `path` is malloc'd by the page.
EMSCRIPTEN_KEEPALIVE uint32_t* hp_web_picture_room(double ticket, int width, int height, char* path) {
    eng::ImageResult room = eng::imageToFill(width, height, path ? path : "a picture");
    std::free(path);
    const auto key = static_cast<uint64_t>(ticket);
    if (!room.ok()) {
        if (hp::web::g_loader) hp::web::g_loader->deliver(key, std::move(room));
        if (hp::web::g_arrived) hp::web::g_arrived();
        return nullptr;
    }
    return hp::web::g_filling.insert_or_assign(key, std::move(room)).first->second.image.pixels.data();
}

EMSCRIPTEN_KEEPALIVE void hp_web_picture_filled(double ticket) {
    auto it = hp::web::g_filling.find(static_cast<uint64_t>(ticket));
    if (it == hp::web::g_filling.end()) return;
    eng::ImageResult result = std::move(it->second);
    hp::web::g_filling.erase(it);
    if (hp::web::g_loader) hp::web::g_loader->deliver(static_cast<uint64_t>(ticket), std::move(result));
    if (hp::web::g_arrived) hp::web::g_arrived();
}

// A picture that could not be fetched or decoded: why, naming it (malloc'd by
// the page, freed here).
EMSCRIPTEN_KEEPALIVE void hp_web_picture_failed(double ticket, char* message) {
    eng::ImageResult result;
    result.error = message && *message ? message : "a picture could not be fetched";
    std::free(message);
    if (hp::web::g_loader) hp::web::g_loader->deliver(static_cast<uint64_t>(ticket), std::move(result));
    if (hp::web::g_arrived) hp::web::g_arrived();
}

}  // extern "C"
