// assetgen: makes the game's pictures, sounds, font and texts from assets/.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "Build.h"

namespace {

// Turns the command line into a call of buildAll or contactSheets. Options are read first, in one
// loop shared by both commands, and only afterwards is the command name checked along with the
// options it requires. A wrong command line ends here with exit code 2, while an exception from
// the work itself gives 1 and success 0.
int usage() {
    std::cerr
        << "usage: assetgen build --src ASSETS_DIR --out OUT_DIR --font-script make_font.py\n"
           "                      [--python PY] [--font CJK_TTF] [--latin-font TTF] [--jobs N] [--quiet]\n"
           "       assetgen contact-sheet --assets BUILT_ASSET_DIR --out DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    assetgen::BuildOptions opt;
    std::string assets, out;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option by advancing the loop's own i, so the loop does not
        // read the value as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        // Catches a missing value as well as std::stoi refusing the text after --jobs; both print
        // the reason and then the usage.
        try {
            if (a == "--src")
                opt.sourceDir = value();
            else if (a == "--out")
                out = value();
            else if (a == "--assets")
                assets = value();
            else if (a == "--python")
                opt.python = value();
            else if (a == "--font")
                opt.fontFile = value();
            else if (a == "--latin-font")
                opt.latinFontFile = value();
            else if (a == "--font-script")
                opt.fontScript = value();
            else if (a == "--jobs")
                opt.jobs = std::stoi(value());
            else if (a == "--quiet")
                opt.quiet = true;
            else
                return usage();
        } catch (const std::exception& e) {
            std::cerr << "assetgen: " << e.what() << "\n";
            return usage();
        }
    }
    try {
        if (cmd == "build") {
            if (opt.sourceDir.empty() || out.empty()) return usage();
            opt.outDir = out;
            // Only build needs the font script; the other font options may stay unset here.
            if (opt.fontScript.empty()) return usage();
            assetgen::buildAll(opt);
        } else if (cmd == "contact-sheet") {
            if (assets.empty() || out.empty()) return usage();
            assetgen::contactSheets(assets, out);
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "assetgen: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
