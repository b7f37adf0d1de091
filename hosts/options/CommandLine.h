#pragma once
// The command line of the desktop window and the headless driver: one parser,
// so both programs take the options they share alike and refuse the same bad
// values (a size with junk after it, a non-finite or negative number, an
// empty folder) with status 2 and a message naming the option.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace hp::cli {

// A whole decimal number within [lo, hi]: an optional '-' and digits only.
bool parseWhole(const std::string& text, long lo, long hi, long& out);
// A finite decimal number within [lo, hi]: no "inf", "nan", hex or spaces.
bool parseFinite(const std::string& text, double lo, double hi, double& out);
// "WxH" in pixels, each side from 1 to kMaxSide, nothing before or after.
constexpr long kMaxSide = 16384;
bool parseSize(const std::string& text, int& width, int& height);

enum class RendererChoice { Default, Cpu, Gl };

// What both programs are told the same way.
struct CommonOptions {
    std::string dataDir;  // "" when not given (each program has its default)
    std::string assetDir;
    std::string language;  // "", "zh" or "en"
    int width = 1340, height = 640;
    RendererChoice renderer = RendererChoice::Default;
};

class Parser {
public:
    // A value reader: true to take it; false refuses the command line with
    // "<program>: <option> wants <wants>, got <value>".
    using Reader = std::function<bool(const std::vector<std::string>& values)>;

    explicit Parser(std::string program) : program_(std::move(program)) {}

    void flag(std::string name, std::function<void()> set);
    // An option followed by `values` words (1 or 2).
    void option(std::string name, int values, std::string wants, Reader read);
    // --data, --assets, --size, --lang and --renderer into `into`.
    void addCommon(CommonOptions& into);

    enum class Outcome { Run, Help, Refused };
    // Reads argv[1..]; a refusal is said on `errors`, with `usage` after an
    // unknown option. Help is -h or --help.
    Outcome parse(int argc, const char* const* argv, std::FILE* errors) const;
    // The exit status an outcome other than Run ends the program with.
    static int exitStatus(Outcome outcome) { return outcome == Outcome::Help ? 0 : 2; }

    const std::string& program() const { return program_; }

private:
    struct Option {
        std::string name, wants;
        int values = 0;
        Reader read;
    };
    std::string program_;
    std::vector<Option> options_;
};

}  // namespace hp::cli
