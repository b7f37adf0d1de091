#pragma once
// Carrying out commands of the headless protocol (see CommandParser.h) on a
// running game: the headless program and the web page answer each with this,
// and benchmarks play the level scripts of tools/screens through it.
#include <string>
#include <vector>

#include "hosts/headless/CommandParser.h"
#include "hosts/session/GameSession.h"

namespace hp::headless {

// Carries out one command and returns its one-line JSON answer; `quit` is set
// by the quit command.
std::string runCommand(GameSession& session, const Command& command, bool& quit);

// The commands of a script file, one a line, `#` starting a comment; empty,
// with `error` set, when the file cannot be read or a line is not a command.
std::vector<Command> readScript(const std::string& path, std::string* error = nullptr);

}  // namespace hp::headless
