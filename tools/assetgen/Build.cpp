/*
 * Builds the complete asset folder from the source tree, and draws contact sheets of finished
 * atlases. buildAll loads the texts of all languages first, since the language plists, the font
 * subset and the translated pictures depend on them, then makes font, pictures and sounds and
 * copies the raw files. Everything goes into a sibling .partial folder that replaces the old
 * output at the very end, so a failed step leaves the previous assets in place. Sounds and the
 * frames of a manifest are spread over worker threads, while the stages themselves run one after
 * another. contactSheets works separately, from the written plist and PNG files.
 */
#include "Build.h"

#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Atlas.h"
#include "Raster.h"
#include "Sound.h"
#include "Text.h"
#include "Words.h"

// POSIX leaves the declaration of environ to the program; run passes it on so that the child sees
// variables set with setenv.
extern char** environ;

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Marks a folder as output of buildAll, which will replace a non-empty folder only if this file is
// in it.
const char* kMarker = ".assetgen";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// Binary mode keeps the bytes as given, for text as well as MP3 data. The stream is tested after
// close, so errors in the final flush are caught.
void writeFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// A missing folder gives an empty list, which makes sources such as sounds, raw and font optional.
// Files whose name starts with a dot are left out, and an empty ext accepts any extension.
std::vector<fs::path> listFiles(const fs::path& dir, const std::string& ext, bool recursive) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    auto take = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && (ext.empty() || e.path().extension() == ext) &&
            e.path().filename().string()[0] != '.')
            out.push_back(e.path());
    };
    if (recursive)
        for (auto& e : fs::recursive_directory_iterator(dir)) take(e);
    else
        for (auto& e : fs::directory_iterator(dir)) take(e);
    // Directory iteration has no defined order; sorting makes the build order, and the file named
    // in a clash message, the same on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Starts the program without a shell, so paths with spaces arrive as single arguments. Waits for
// it to end and treats a signal or a non-zero exit code alike as failure.
void run(const std::vector<std::string>& argv, const std::string& what) {
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call. The list has to end with
    // a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        throw std::runtime_error(what + ": cannot start " + argv[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(what + ": " + argv[0] + " failed");
}

int jobCount(int requested) {
    if (requested > 0) return requested;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Sections, in file-name order; the section name is the file name without .txt.
std::vector<TextSection> loadTexts(const fs::path& dir) {
    std::vector<TextSection> sections;
    for (const fs::path& p : listFiles(dir, ".txt", false)) {
        try {
            sections.push_back(parseTextSection(p.stem().string(), readFile(p)));
        } catch (const std::exception& e) {
            throw std::runtime_error(p.string() + ": " + e.what());
        }
    }
    if (sections.empty()) throw std::runtime_error(dir.string() + ": no text sections");
    return sections;
}

// The pictures and text/ are in the base language; every folder text/<code>/
// adds a language, with its own text table and the words of its pictures in
// pictures/words/<code>.txt.
constexpr const char* kBaseLanguage = "zh";

// One language with all that depends on it. The words stay empty as well for an added language
// that has no word file.
struct Language {
    std::string code;
    std::vector<TextSection> texts;
    WordTable words;  // empty for the base language
};

// The base language comes first, the others follow sorted by code. An added language must have at
// least one text section, because loadTexts throws on an empty folder.
std::vector<Language> loadLanguages(const fs::path& src) {
    std::vector<Language> languages{{kBaseLanguage, loadTexts(src / "text"), {}}};
    std::vector<fs::path> folders;
    for (auto& e : fs::directory_iterator(src / "text"))
        if (e.is_directory() && e.path().filename().string()[0] != '.') folders.push_back(e.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& dir : folders) {
        std::string code = dir.filename().string();
        // The code becomes part of file names and the name of an output folder, so just a to z is
        // accepted; "en" passes, "en-GB" or "EN" stops the build.
        if (code.empty() ||
            !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            throw std::runtime_error(dir.string() +
                                     ": a language folder is named by its code in lower-case letters");
        Language lang{code, loadTexts(dir), {}};
        fs::path words = src / "pictures" / "words" / (code + ".txt");
        if (fs::exists(words)) lang.words = parseWordTable(words.string(), readFile(words));
        languages.push_back(std::move(lang));
    }
    return languages;
}

// Collects the characters the game can show, writes them to a scratch file and lets the Python
// script cut the font down to them. A character missing from all the sources gathered here is not
// requested from the script.
void buildFont(const BuildOptions& opt, const std::vector<Language>& languages, const fs::path& scratch,
               const fs::path& out) {
    std::string chars;
    // Printable ASCII from space to tilde is always included, so digits and Latin letters do not
    // depend on the texts. Of the text entries below, the values count and the keys do not.
    for (char32_t c = 0x20; c < 0x7f; ++c) chars += static_cast<char>(c);
    for (const Language& lang : languages)
        for (const TextSection& s : lang.texts)
            for (const auto& kv : s.entries) chars += kv.second;
    // Characters the game shows that are not in the text table (labels built
    // in code, numbers, punctuation).
    for (const fs::path& p : listFiles(fs::path(opt.sourceDir) / "font", ".txt", false)) {
        std::string extra = readFile(p);
        if (!validUtf8(extra)) throw std::runtime_error(p.string() + ": not valid UTF-8");
        chars += extra;
    }
    std::string list;
    for (char32_t c : codePoints(chars))
        if (c >= 0x20) list += encodeUtf8(c);
    fs::path textFile = scratch / "font-chars.txt";
    writeFile(textFile, list);
    // Tools that honour this variable write a fixed time stamp instead of the current time, which
    // keeps the font file identical between runs. It is set before the picture and sound workers
    // start, as setenv must not race with threads reading the environment.
    setenv("SOURCE_DATE_EPOCH", "0", 1);
    run({opt.python, opt.fontScript, opt.fontFile, opt.latinFontFile, textFile.string(),
         (out / "fzktjt.ttf").string()},
        "font subset");
}

// Reads all groups before encoding anything, so a duplicate name is found early and one pool can
// share the sounds of every group.
void buildSounds(const BuildOptions& opt, const fs::path& out) {
    std::vector<SoundSource> all;
    std::set<std::string> names;
    for (const fs::path& p : listFiles(fs::path(opt.sourceDir) / "sounds", ".sounds", false)) {
        for (SoundSource& s : parseSoundGroup(p.string(), readFile(p))) {
            // All sounds land in the same output folder under their own name, so names must be
            // unique across groups and not just within one.
            if (!names.insert(s.name).second)
                throw std::runtime_error(p.string() + ": " + s.name + " is already defined in another group");
            all.push_back(std::move(s));
        }
    }
    std::atomic<size_t> next{0};
    std::mutex m;
    std::string error;
    auto worker = [&] {
        for (size_t i; (i = next++) < all.size();) {
            try {
                const SoundSource& s = all[i];
                // Without a kbps setting the rate is 32, so a loop that does not set it fails the
                // check below. A value that is not a number makes stoi throw, which is reported
                // under the name of the sound.
                int kbps = s.settings.count("kbps") ? std::stoi(s.settings.at("kbps")) : 32;
                // Below this the frames are too small for the info frame that makes a loop gapless.
                if (s.settings.count("length") && kbps < 56)
                    throw std::runtime_error("a loop (set length=...) needs kbps=56 or more");
                writeFile(out / s.name, [&] {
                    auto bytes = encodeMp3(synthesise(s), kbps);
                    return std::string(bytes.begin(), bytes.end());
                }());
            } catch (const std::exception& e) {
                // Workers may fail at the same time, so the lock guards the message and the first
                // one is kept. It is thrown after all threads have joined; the other sounds are
                // still attempted.
                std::lock_guard<std::mutex> lock(m);
                if (error.empty()) error = all[i].name + ": " + e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < jobCount(opt.jobs); ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (!error.empty()) throw std::runtime_error(error);
}

// Parses all manifests and checks them against each other before the first picture is rendered, so
// that a name clash costs no rendering time.
void buildPictures(const BuildOptions& opt, const std::vector<Language>& languages, const fs::path& out) {
    fs::path pictures = fs::path(opt.sourceDir) / "pictures";
    std::string sharedDefs;
    if (fs::exists(pictures / "defs.svg")) {
        // The shared look: every child of the root <svg> goes into each frame's <defs>.
        std::string doc = readFile(pictures / "defs.svg");
        // Cuts out the text between the end of the opening tag and the last closing tag. In <svg
        // a="1"><g/></svg> start is 10 and end is 15, which leaves the 4 characters <g/>. The test
        // for end < start keeps the length from wrapping around.
        size_t open = doc.find("<svg");
        size_t start = open == std::string::npos ? std::string::npos : doc.find('>', open);
        size_t end = doc.rfind("</svg>");
        if (start == std::string::npos || end == std::string::npos || end < start)
            throw std::runtime_error((pictures / "defs.svg").string() + ": expected one <svg> element");
        sharedDefs = doc.substr(start + 1, end - start - 1);
    }
    std::vector<Manifest> manifests;
    for (const fs::path& p : listFiles(pictures, ".xml", true))
        manifests.push_back(parseManifest(p.string()));

    // Frames of resident atlases stay in the frame cache while levels load and
    // unload their own atlases; a level frame of the same name would replace
    // the shared one and unloading the level would drop it.
    std::map<std::string, std::string> outputs, residentFrames;
    for (const Manifest& m : manifests) {
        std::vector<std::string> files;
        if (m.standalone)
            for (auto& f : m.frames) files.push_back(f.name);
        else
            files = {m.name + ".png", m.name + ".plist"};
        for (auto& f : files)
            if (!outputs.emplace(f, m.path).second)
                throw std::runtime_error(m.path + ": output " + f + " is also made by " + outputs[f]);
        if (!m.standalone && m.resident)
            for (auto& f : m.frames) residentFrames.emplace(f.name, m.name);
    }
    for (const Manifest& m : manifests) {
        // Standalone images are exempt from this check; their file names were compared above.
        if (m.standalone) continue;
        for (auto& f : m.frames) {
            auto it = residentFrames.find(f.name);
            if (it != residentFrames.end() && it->second != m.name)
                throw std::runtime_error(m.path + ": frame " + f.name +
                                         " clashes with the always-loaded atlas " + it->second);
        }
    }
    for (const Manifest& m : manifests) {
        if (!opt.quiet)
            std::cout << "assetgen: " << (m.standalone ? "images " : "atlas ") << m.name << " ("
                      << m.frames.size() << " pictures)\n";
        // Manifests are built one at a time; the parallel work is over the frames inside each of
        // them.
        buildManifest(m, sharedDefs, out.string(), jobCount(opt.jobs));
    }
    // Pictures with words once more per language, into a folder of its own
    // that the game searches first; the others are shared.
    for (const Language& lang : languages) {
        if (lang.code == kBaseLanguage) continue;
        for (const Manifest& m : manifests) {
            Manifest translated;
            // False means there is nothing to translate in this manifest. The language folder is
            // created further down for the first one that has something, so a language without
            // translated pictures gets no folder.
            if (!translateManifest(m, lang.words, translated)) continue;
            checkWordsInside(m, translated, sharedDefs);
            if (!opt.quiet) std::cout << "assetgen: " << lang.code << "/" << m.name << "\n";
            fs::create_directories(out / lang.code);
            buildManifest(translated, sharedDefs, (out / lang.code).string(), jobCount(opt.jobs));
        }
    }
}

// Has to run after the other stages, since the check for a clash can see only files that are
// already there. Subfolders of raw are not copied.
void copyRaw(const BuildOptions& opt, const fs::path& out) {
    for (const fs::path& p : listFiles(fs::path(opt.sourceDir) / "raw", "", false)) {
        if (fs::exists(out / p.filename()))
            throw std::runtime_error(p.string() + ": clashes with a generated file");
        fs::copy_file(p, out / p.filename());
    }
}

}  // namespace

// Replaces the output folder as a whole. If a stage throws, the old folder has not been touched;
// the unfinished .partial folder stays behind and is cleared by the next run.
void buildAll(const BuildOptions& opt) {
    fs::path out = fs::absolute(opt.outDir).lexically_normal();
    // A path with a trailing slash has an empty file name. Without this step "build/assets/" would
    // put .partial inside the output folder instead of beside it.
    if (out.filename().empty()) out = out.parent_path();
    if (fs::exists(out) && !fs::is_empty(out) && !fs::exists(out / kMarker))
        throw std::runtime_error(out.string() +
                                 " exists and was not made by assetgen; refusing to replace it");
    // Both are siblings of the output folder. That keeps the final rename on one file system in
    // the usual case, and keeps working files such as the character list out of the finished
    // assets.
    fs::path partial = out.string() + ".partial";
    fs::path scratch = out.string() + ".scratch";
    fs::remove_all(partial);
    fs::create_directories(partial);
    fs::create_directories(scratch);
    isolateFonts(
        {fs::path(opt.fontFile).parent_path().string(), fs::path(opt.latinFontFile).parent_path().string()},
        scratch.string());

    std::vector<Language> languages = loadLanguages(opt.sourceDir);
    for (const Language& lang : languages)
        writeFile(partial / (lang.code + "_Language.plist"), textTablePlist(lang.texts));
    buildFont(opt, languages, scratch, partial);
    buildPictures(opt, languages, partial);
    buildSounds(opt, partial);
    copyRaw(opt, partial);
    writeFile(partial / kMarker, "generated by assetgen; rebuilt from assets/ on every run\n");

    // The target must be gone because rename does not replace a non-empty folder. This is the
    // first point at which the old output is changed.
    fs::remove_all(out);
    fs::rename(partial, out);
    fs::remove_all(scratch);
}

// Draws each frame at its untrimmed size on a checkerboard with name and size below. It looks at
// the plists directly in assetDir, so a language subfolder needs a call of its own.
void contactSheets(const std::string& assetDir, const std::string& outDir) {
    fs::create_directories(outDir);
    const int pageW = 1800, cellW = 300, cellH = 250, capH = 40, maxPageH = 1800;
    for (const fs::path& plist : listFiles(assetDir, ".plist", false)) {
        AtlasIndex idx;
        try {
            idx = readAtlasPlist(plist.string());
        } catch (const std::exception&) {
            continue;  // not an atlas (the text table)
        }
        Rgba atlas = readPng((fs::path(assetDir) / idx.image).string());
        // With these sizes a sheet has 1800/300 = 6 columns and 1800/290 = 6 rows, so 36 frames.
        // An index of 40 frames gives (40+35)/36 = 2 pages, the second with 4 frames in one row
        // and 290 high; an empty index gives none.
        int perRow = pageW / cellW;
        int rowsPerPage = maxPageH / (cellH + capH);
        int pageCount =
            static_cast<int>((idx.frames.size() + perRow * rowsPerPage - 1) / (perRow * rowsPerPage));
        for (int page = 0; page < pageCount; ++page) {
            size_t first = static_cast<size_t>(page) * perRow * rowsPerPage;
            size_t last = std::min(idx.frames.size(), first + static_cast<size_t>(perRow) * rowsPerPage);
            int rows = static_cast<int>((last - first + perRow - 1) / perRow);
            cairo_surface_t* s =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageW, rows * (cellH + capH));
            cairo_t* cr = cairo_create(s);
            cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
            cairo_paint(cr);
            for (size_t i = first; i < last; ++i) {
                const PackedFrame& f = idx.frames[i];
                int col = static_cast<int>((i - first) % perRow),
                    row = static_cast<int>((i - first) / perRow);
                double x0 = col * cellW, y0 = row * (cellH + capH);
                // Checkerboard shows transparency.
                for (int cy = 0; cy < cellH - 10; cy += 10)
                    for (int cx = 0; cx < cellW - 10; cx += 10) {
                        double v = ((cx + cy) / 10) % 2 ? 0.85 : 0.97;
                        cairo_set_source_rgb(cr, v, v, v);
                        cairo_rectangle(cr, x0 + 5 + cx, y0 + 5 + cy, 10, 10);
                        cairo_fill(cr);
                    }
                // Undoes the trimming: the packed part is cut from the atlas and put back at its
                // offset, so wrong offsets in the index become visible.
                Rgba frame(f.sourceWidth, f.sourceHeight);
                blit(frame, crop(atlas, f.packed), f.trimmed.x, f.trimmed.y);
                cairo_surface_t* img =
                    cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
                unsigned char* d = cairo_image_surface_get_data(img);
                int stride = cairo_image_surface_get_stride(img);
                for (int y = 0; y < frame.height; ++y)
                    for (int x = 0; x < frame.width; ++x) {
                        const uint8_t* p = frame.at(x, y);
                        uint32_t a = p[3];
                        // Cairo expects colours multiplied by alpha in a native 32-bit word, while
                        // the Rgba pixels are not multiplied yet. Red 200 with alpha 128 becomes
                        // 200*128/255 = 100.
                        uint32_t v =
                            (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
                        // The stride counts bytes and may exceed 4 * width, so the row is found on
                        // the byte pointer before the cast.
                        reinterpret_cast<uint32_t*>(d + y * stride)[x] = v;
                    }
                // Cairo must be told about pixels written behind its back before it uses the
                // surface again.
                cairo_surface_mark_dirty(img);
                // Shrinks to fit with 10 pixels of margin on each side, but never enlarges. A
                // 560x320 frame gets min(1, 280/560, 230/320) = 0.5 and is drawn at 280x160 in the
                // centre of the cell.
                double sc = std::min({1.0, (cellW - 20.0) / frame.width, (cellH - 20.0) / frame.height});
                cairo_save(cr);
                cairo_translate(cr, x0 + (cellW - frame.width * sc) / 2,
                                y0 + (cellH - frame.height * sc) / 2);
                cairo_scale(cr, sc, sc);
                cairo_set_source_surface(cr, img, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                cairo_surface_destroy(img);
                // The restore above brought back the checkerboard colour along with the transform,
                // so the caption colour is set afresh for each frame.
                cairo_set_source_rgb(cr, 0.2, 0.1, 0.15);
                cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
                cairo_set_font_size(cr, 15);
                std::string cap =
                    f.name + "  " + std::to_string(f.sourceWidth) + "x" + std::to_string(f.sourceHeight);
                cairo_move_to(cr, x0 + 8, y0 + cellH + 20);
                cairo_show_text(cr, cap.c_str());
            }
            cairo_destroy(cr);
            std::string name = fs::path(plist).stem().string();
            // A number is added only when there are several pages, giving name-1.png, name-2.png
            // and so on.
            if (pageCount > 1) name += '-' + std::to_string(page + 1);
            name += ".png";
            if (cairo_surface_write_to_png(s, (fs::path(outDir) / name).c_str()) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error("cannot write " + (fs::path(outDir) / name).string());
            cairo_surface_destroy(s);
        }
    }
}

}  // namespace assetgen
