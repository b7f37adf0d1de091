#pragma once
#include <string>

namespace assetgen {

struct BuildOptions {
    std::string sourceDir;           // the repository's assets/
    std::string outDir;              // the build's asset directory
    std::string python = "python3";  // a Python with fontTools, for the font subset
    std::string fontFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";  // CJK, no ASCII
    std::string latinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";       // fills in ASCII
    std::string fontScript;                                                              // make_font.py
    int jobs = 0;                                                                        // 0: one per core
    bool quiet = false;
};

// Generates every asset. Output is written next to outDir and swapped in only
// when everything succeeded, so a failed run never leaves half an asset set.
void buildAll(const BuildOptions& opt);

// One PNG page per atlas (or more for big ones) showing every frame with its name.
void contactSheets(const std::string& assetDir, const std::string& outDir);

}  // namespace assetgen
