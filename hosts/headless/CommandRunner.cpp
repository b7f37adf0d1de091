// Carrying out one command of the headless protocol on a running game.
#include "hosts/headless/CommandRunner.h"

#include <fstream>

namespace hp::headless {

namespace {

// Starts with a comma because it is appended inside an object that already has its "ok" member.
std::string clock(const GameSession& d) {
    return ",\"time\":" + jsonNumber(d.time()) + ",\"frame\":" + std::to_string(d.frame());
}

}  // namespace

// Commands that leave the switch by break share the answer at the end, which carries the time and
// frame reached after they ran. The others return their own answer. quit is set on Quit and
// otherwise left untouched, so the caller must initialize it.
std::string runCommand(GameSession& d, const Command& c, bool& quit) {
    switch (c.kind) {
        case CommandKind::Step:
            d.step(c.count);
            break;
        case CommandKind::Wait:
            d.wait(c.seconds);
            break;
        case CommandKind::Touch: {
            std::vector<std::pair<int, eng::Vec2>> fingers;
            // Narrowing to float is harmless to the range: at the parser's limit of 1e6,
            // neighbouring floats are still 1/16 apart.
            for (const Finger& f : c.fingers)
                fingers.push_back({f.id, eng::Vec2(static_cast<float>(f.x), static_cast<float>(f.y))});
            d.touch(c.phase, fingers);
            break;
        }
        case CommandKind::Tap:
            d.tap(eng::Vec2(static_cast<float>(c.x1), static_cast<float>(c.y1)));
            break;
        case CommandKind::Drag:
            d.drag(eng::Vec2(static_cast<float>(c.x1), static_cast<float>(c.y1)),
                   eng::Vec2(static_cast<float>(c.x2), static_cast<float>(c.y2)), c.count);
            break;
        case CommandKind::Accel:
            d.accel(c.ax, c.ay, c.az);
            break;
        case CommandKind::Key:
            c.back ? d.keyBack() : d.keyMenu();
            break;
        case CommandKind::Lifecycle:
            c.background ? d.background() : d.foreground();
            break;
        case CommandKind::Host:
            // The parser lets any name through, so an unknown callback is first noticed here.
            if (!d.hostCall(c.name, c.value))
                return "{\"ok\":false,\"error\":" + jsonString("host: unknown callback: " + c.name) + "}";
            break;
        case CommandKind::Goto:
            d.gotoTag(c.tag);
            break;
        // The session's answers are whole protocol answers already.
        case CommandKind::Tree:
            return d.treeJson();
        case CommandKind::Find:
            return d.findJson(c.name);
        case CommandKind::Events:
            return d.eventsJson();
        case CommandKind::State:
            return d.stateJson();
        case CommandKind::Shot: {
            std::string error;
            if (!d.saveScreenshot(c.name, &error))
                return "{\"ok\":false,\"error\":" +
                       jsonString("shot: " + (error.empty() ? "could not save" : error)) + "}";
            return "{\"ok\":true,\"path\":" + jsonString(c.name) + "}";
        }
        case CommandKind::Quit:
            quit = true;
            return "{\"ok\":true}";
    }
    return "{\"ok\":true" + clock(d) + "}";
}

// Reads the whole script before anything runs, so one bad line yields no commands at all. A script
// without commands gives an empty list too; to tell the two apart, pass an error string that is
// empty beforehand, since success does not clear it.
std::vector<Command> readScript(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return {};
    }
    std::vector<Command> commands;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // '#' starts a comment anywhere in the line, even inside a shot path: "shot a#b.png" is
        // read as "shot a". Without a '#', find gives npos and the line stays whole.
        line = line.substr(0, line.find('#'));
        // parseCommand() treats an empty line as an error, so blank and comment lines are skipped
        // here. The loop still counts them, which keeps the numbers in error texts true to the
        // file.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ParseResult parsed = parseCommand(line);
        if (!parsed.ok) {
            if (error) *error = path + ":" + std::to_string(number) + ": " + parsed.error;
            return {};
        }
        commands.push_back(parsed.command);
    }
    return commands;
}

}  // namespace hp::headless
