#pragma once
// Property lists (XML form) read into engine objects: dict -> Dictionary,
// array -> Array, string/date/data -> String, integer -> Integer,
// real -> Double, true/false -> Bool.
#include <cstddef>
#include <string>

#include "engine/base/Objects.h"

namespace eng {

// Containers nested deeper than this are refused rather than risking the stack.
constexpr int kPlistMaxDepth = 64;

// Reads a resource (found through FileUtils) or an absolute path whose root is a
// dict. Null on any failure; the problem, with the file name, goes to the error
// log and into *error when given. The result is autoreleased.
Dictionary* readPlistDictionary(const std::string& nameOrPath, std::string* error = nullptr);

// Parses a whole property list held in memory; any root type. Null and *error
// on failure, never a crash for any input. The result is autoreleased (as are
// its parts), so callers outside a frame loop drain the pool themselves.
Ref* parsePlist(const void* bytes, std::size_t size, std::string* error);

}  // namespace eng
