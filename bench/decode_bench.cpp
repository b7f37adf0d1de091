// PNG decoding of the game's atlases: our decoder (libpng) against libspng,
// both ending in premultiplied native ARGB32, to choose by measurement.
#include <dirent.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/ImageIO.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns false if the context, the size query or the decoding fails; out holds finished pixels
// only on true. The buffer is the caller's and can be reused for the next picture.
bool decodeSpng(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& out) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    size_t size = 0;
    bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        // The size is in bytes at four per pixel, so 20000 bytes make 5000 words.
        out.resize(size / 4);
        ok = spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    }
    // Freed before the result is tested, so failure releases it too.
    spng_ctx_free(ctx);
    if (!ok) return false;
    for (uint32_t& p : out) {
        // RGBA bytes in memory -> 0xAARRGGBB, premultiplied.
        const uint32_t r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255, a = p >> 24;
        // On a little-endian machine the bytes 10 20 30 FF read as 0xFF302010 and become
        // 0xFF102030 here.
        p = eng::premultiplyArgb((a << 24) | (r << 16) | (g << 8) | b);
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's list alone. The list must not be empty; of seven
// runs it picks the fourth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : HP_ASSET_DIR;
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".png") files.push_back(dir + "/" + n);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting keeps the decoding order the same between runs.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> bytes;
    for (auto& f : files) {
        // Files are read before the clock starts, which keeps disk time out of the results.
        std::ifstream in(f, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<double> png, spng;
    for (int rep = 0; rep < 7; ++rep) {
        auto t0 = Clock::now();
        for (size_t i = 0; i < bytes.size(); ++i) {
            auto r = eng::decodePngBytes(bytes[i].data(), bytes[i].size(), files[i]);
            if (r.image.empty()) std::printf("libpng failed on %s\n", files[i].c_str());
        }
        auto t1 = Clock::now();
        std::vector<uint32_t> out;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (!decodeSpng(bytes[i], out)) std::printf("libspng failed on %s\n", files[i].c_str());
        auto t2 = Clock::now();
        png.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        spng.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // A ratio below 1 means libspng was faster: 30 ms against 40 ms prints 0.75.
    std::printf("%zu atlases: libpng %.1f ms, libspng %.1f ms, libspng/libpng %.2f\n", files.size(),
                median(png), median(spng), median(spng) / median(png));
    return 0;
}
