/*
 * Does the pixel work of the asset build on straight-alpha RGBA images. A picture can be drawn
 * with renderSvg or loaded with readPng, measured with opaqueBounds, cut out with crop, placed on
 * a larger image with blit and saved with writePng. File and rendering failures throw
 * std::runtime_error, while crop and blit silently skip pixels that fall outside an image.
 * isolateFonts passes no data to the others but sets an environment variable that steers the text
 * renderSvg draws.
 */
#include "Raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace assetgen {

Rect opaqueBounds(const Rgba& img) {
    // The minima start past the image and the maxima before it, so the first visible pixel sets
    // all four, and maxX stays -1 if there is none.
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y)[3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {0, 0, 1, 1};
    // Both edges are inclusive, hence the + 1: visible pixels from x = 2 to x = 5 give a width of
    // 4.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

Rgba crop(const Rgba& img, const Rect& r) {
    Rgba out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            int sx = r.x + x, sy = r.y + y;
            // The rectangle may reach outside the image. Those pixels keep the transparent zeros
            // from the constructor, and the result still measures r.w x r.h.
            if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
            std::copy_n(img.at(sx, sy), 4, out.at(x, y));
        }
    return out;
}

// Replaces colour and alpha instead of blending, so transparent source pixels erase what was
// there. Parts that stick out of dst are cut off.
void blit(Rgba& dst, const Rgba& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            std::copy_n(src.at(sx, sy), 4, dst.at(dx, dy));
        }
}

namespace {
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
}  // namespace

void writePng(const std::string& path, const Rgba& img) {
    // Owned before the setjmp below, so the file is closed on every throw.
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    // libpng reports an error by jumping back to this point, so it must be set before the writing
    // calls that follow.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, f.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) png_write_row(png, const_cast<png_bytep>(img.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may only fail to reach the disk now, and FileCloser ignores the result of
    // fclose, so this is the last chance to notice.
    if (std::fflush(f.get()) != 0 || std::ferror(f.get())) throw std::runtime_error("cannot write " + path);
}

Rgba readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    // Asks libpng to convert any PNG to 8-bit RGBA. The first call has already filled in the size,
    // which the buffer needs before the second call decodes into it.
    image.format = PNG_FORMAT_RGBA;
    Rgba out(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path + ": " + image.message);
    }
    return out;
}

Rgba renderSvg(const std::string& doc, int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw std::runtime_error("picture size out of range");
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc.data()), doc.size(), &err);
    if (!handle) {
        std::string msg = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw std::runtime_error("SVG: " + msg);
    }
    rsvg_handle_set_dpi(handle, 96.0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        std::string msg = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        throw std::runtime_error("SVG render: " + msg);
    }
    // Pending drawing must be finished before the pixel memory is read directly.
    cairo_surface_flush(surface);
    Rgba out(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride because cairo may pad them. A pixel is a native-endian 32-bit
        // value with alpha in the top byte, then red, green and blue.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint8_t* o = out.at(x, y);
            o[3] = static_cast<uint8_t>(a);
            // Skips a division by zero; the pixel is already zeroed.
            if (a == 0) continue;
            // cairo keeps premultiplied colour; the atlases are straight alpha.
            for (int c = 0; c < 3; ++c) {
                uint32_t v = (p >> (16 - 8 * c)) & 0xff;
                // Adding a / 2 rounds to nearest: v = 64 at a = 128 gives (16320 + 64) / 128 =
                // 128.
                o[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
            }
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

void isolateFonts(const std::vector<std::string>& fontDirs, const std::string& scratchDir) {
    namespace fs = std::filesystem;
    fs::create_directories(scratchDir);
    std::string conf = (fs::path(scratchDir) / "fonts.conf").string();
    std::ofstream out(conf, std::ios::trunc);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const std::string& d : fontDirs) out << "  <dir>" << d << "</dir>\n";
    out << "  <cachedir>" << (fs::path(scratchDir) / "fc-cache").string() << "</cachedir>\n"
        << "  <match target=\"font\"><edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>"
        << "<edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit></match>\n"
        << "</fontconfig>\n";
    // Closing first flushes the file, so the check also catches a late write error.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + conf);
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

}  // namespace assetgen
