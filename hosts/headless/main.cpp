// heartpuzzle-headless: the game on a virtual clock, driven one command per
// line on stdin, one JSON answer per line on stdout. See docs/headless.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/base/Log.h"
#include "hosts/driver/GameDriver.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/headless/CommandRunner.h"

using namespace hp::headless;

namespace {

void usage(std::FILE* to) {
    std::fputs(
        "usage: heartpuzzle-headless [--data DIR] [--assets DIR] [--size WxH] [--epoch SECONDS] "
        "[--no-render]\n"
        "  [--renderer cpu|gl]\n"
        "Reads one command per line on stdin and answers each with one line of JSON.\n"
        "Commands: step [N], wait S, touch down|move|up|cancel ID X Y [ID X Y ...], tap X Y,\n"
        "  drag X1 Y1 X2 Y2 [N], accel X Y Z, key back|menu, lifecycle background|foreground,\n"
        "  host NAME VALUE, goto TAG, tree, find NAME, events, state, shot PATH, quit\n",
        to);
}

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    long b = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != '\0' || a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    hp::DriverOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "heartpuzzle-headless: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--data") {
            options.dataDir = value("--data");
        } else if (a == "--assets") {
            options.assetDir = value("--assets");
        } else if (a == "--size") {
            std::string s = value("--size");
            if (!parseSize(s, options.width, options.height)) {
                std::fprintf(stderr, "heartpuzzle-headless: --size wants WxH in pixels, got %s\n", s.c_str());
                return 2;
            }
        } else if (a == "--no-render") {
            // Logic only, for checks that need no pictures: several times faster.
            options.render = false;
        } else if (a == "--renderer") {
            const std::string r = value("--renderer");
            if (r != "cpu" && r != "gl") {
                std::fprintf(stderr, "heartpuzzle-headless: --renderer wants cpu or gl, got %s\n", r.c_str());
                return 2;
            }
            options.renderer = r == "gl" ? hp::DriverOptions::Renderer::Gl : hp::DriverOptions::Renderer::Cpu;
        } else if (a == "--epoch") {
            std::string s = value("--epoch");
            char* end = nullptr;
            options.epochSeconds = std::strtod(s.c_str(), &end);
            if (s.empty() || *end != '\0' || !(options.epochSeconds >= 0)) {
                std::fprintf(stderr, "heartpuzzle-headless: --epoch wants seconds, got %s\n", s.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "heartpuzzle-headless: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // Log lines go to stderr and must never mix into the answers.
    eng::setMinimumLogLevel(eng::LogLevel::Warning);
    hp::GameDriver driver(options);

    std::string line;
    bool quit = false;
    while (!quit && std::getline(std::cin, line)) {
        ParseResult parsed = parseCommand(line);
        std::string answer = parsed.ok ? runCommand(driver, parsed.command, quit)
                                       : "{\"ok\":false,\"error\":" + jsonString(parsed.error) + "}";
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}
