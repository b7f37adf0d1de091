#pragma once
// Carrying out commands of the headless protocol (see CommandParser.h) on a
// driver: the headless program answers each with this, and benchmarks play
// the level scripts of tools/screens through it.
#include <string>
#include <vector>

#include "hosts/driver/GameDriver.h"
#include "hosts/headless/CommandParser.h"

namespace hp::headless {

// Carries out one command and returns its one-line JSON answer; `quit` is set
// by the quit command.
std::string runCommand(GameDriver& driver, const Command& command, bool& quit);

// The commands of a script file, one a line, `#` starting a comment; empty,
// with `error` set, when the file cannot be read or a line is not a command.
std::vector<Command> readScript(const std::string& path, std::string* error = nullptr);

}  // namespace hp::headless
