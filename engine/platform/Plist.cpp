/*
 * Turns XML property lists into engine objects: pugixml builds a tree, and a recursive walk
 * converts it. readPlistDictionary() fetches the bytes and passes them to parsePlist(), which runs
 * a PlistReader over them. There readValue() picks the conversion by element name and calls
 * readDict() or readArray() for containers, which call it back for their contents. A failure at
 * any level returns null and leaves one error text that the callers pass up, so a document is
 * accepted whole or not at all.
 */
#include "engine/platform/Plist.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

// Borrows the input bytes, which must stay valid during read(); they are used again after parsing,
// to turn error offsets into line numbers.
class PlistReader {
public:
    PlistReader(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    Ref* read(std::string& error) {
        pugi::xml_document doc;
        // By default pugixml drops text that is only white space. parse_ws_pcdata_single keeps it
        // when it is an element's sole child, so <string> </string> reads as one space and not as
        // an empty string.
        pugi::xml_parse_result result = doc.load_buffer(
            bytes_, size_, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
        if (!result) {
            error =
                std::string("not well-formed XML (") + result.description() + ") at " + where(result.offset);
            return nullptr;
        }
        pugi::xml_node root = doc.document_element();
        if (!root) {
            error = "no root element";
            return nullptr;
        }
        // The <plist> wrapper is optional: a document whose root is already a value, such as
        // <dict>, is read directly. Inside the wrapper exactly one value element must stand.
        if (std::strcmp(root.name(), "plist") == 0) {
            pugi::xml_node value;
            for (pugi::xml_node child : root.children()) {
                if (!checkNoStrayText(child, error)) return nullptr;
                if (child.type() != pugi::node_element) continue;
                if (value) {
                    error = "more than one value under <plist> at " + where(child.offset_debug());
                    return nullptr;
                }
                value = child;
            }
            if (!value) {
                error = "empty <plist>";
                return nullptr;
            }
            root = value;
        }
        Ref* object = readValue(root, 1, error);
        return object;
    }

private:
    // "line N" from a byte offset into the source (offsets are -1 when unknown).
    std::string where(std::ptrdiff_t offset) const {
        if (offset < 0 || static_cast<std::size_t>(offset) > size_) return "an unknown place";
        std::size_t line = 1;
        for (std::ptrdiff_t i = 0; i < offset; ++i)
            if (bytes_[i] == '\n') ++line;
        return "line " + std::to_string(line);
    }

    // A value's text; false when the element holds anything but text.
    bool textOf(pugi::xml_node node, std::string& text, std::string& error) {
        text.clear();
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                // One value may arrive in several nodes, because CDATA sections and comments split
                // the text. They are joined in order, so a<![CDATA[<]]>b gives "a<b".
                text += child.value();
            } else if (child.type() == pugi::node_element) {
                error = std::string("<") + node.name() + "> holds an element <" + child.name() + "> at " +
                        where(child.offset_debug());
                return false;
            }
        }
        return true;
    }

    static std::string_view trimmed(std::string_view s) {
        const char* ws = " \t\r\n";
        std::size_t b = s.find_first_not_of(ws);
        if (b == std::string_view::npos) return {};
        // For "  12\n" the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 =
        // 2. The result is a view into the argument's storage.
        return s.substr(b, s.find_last_not_of(ws) - b + 1);
    }

    bool checkNoStrayText(pugi::xml_node child, std::string& error) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            // White space has to pass here: the parse flags keep it as a text node when it is all
            // a container holds, as in <dict> </dict>.
            if (!trimmed(child.value()).empty()) {
                error = "stray text inside a container at " + where(child.offset_debug());
                return false;
            }
        }
        return true;
    }

    Ref* readValue(pugi::xml_node node, int depth, std::string& error) {
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) return readDict(node, depth, error);
        if (std::strcmp(name, "array") == 0) return readArray(node, depth, error);
        // Containers and booleans return before textOf() is reached, which would refuse the child
        // elements of a container.
        if (std::strcmp(name, "true") == 0) return Bool::create(true);
        if (std::strcmp(name, "false") == 0) return Bool::create(false);

        std::string text;
        if (!textOf(node, text, error)) return nullptr;
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0)
            return String::create(std::move(text));
        if (std::strcmp(name, "data") == 0) {
            // Base64 is laid out over several lines; the breaks are not part of it.
            std::string packed;
            for (char c : text)
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') packed += c;
            // The Base64 text itself is stored; decoding it is left to whoever uses the string.
            return String::create(std::move(packed));
        }
        if (std::strcmp(name, "integer") == 0) {
            std::string digits(trimmed(text));
            char* end = nullptr;
            // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE
            // would make a good number look bad.
            errno = 0;
            long long v = std::strtoll(digits.c_str(), &end, 10);
            // The empty check is needed because strtoll leaves end at the terminator for "" and
            // returns 0. With "12abc" end stops at 'a', so trailing text is refused as well.
            if (digits.empty() || *end != '\0' || errno == ERANGE) {
                error = "bad integer '" + digits + "' at " + where(node.offset_debug());
                return nullptr;
            }
            return Integer::create(v);
        }
        if (std::strcmp(name, "real") == 0) {
            std::string digits(trimmed(text));
            char* end = nullptr;
            double v = std::strtod(digits.c_str(), &end);
            if (digits.empty() || *end != '\0') {
                error = "bad real '" + digits + "' at " + where(node.offset_debug());
                return nullptr;
            }
            return Double::create(v);
        }
        error = std::string("unknown element <") + name + "> at " + where(node.offset_debug());
        return nullptr;
    }

    bool checkDepth(pugi::xml_node node, int depth, std::string& error) {
        // The root value has depth 1 and each container passes depth + 1 to its contents, so 64
        // nested containers are read and the 65th is refused. This bounds the recursion between
        // readValue(), readDict() and readArray().
        if (depth > kPlistMaxDepth) {
            error = "nested deeper than " + std::to_string(kPlistMaxDepth) + " levels at " +
                    where(node.offset_debug());
            return false;
        }
        return true;
    }

    Ref* readDict(pugi::xml_node node, int depth, std::string& error) {
        if (!checkDepth(node, depth, error)) return nullptr;
        Dictionary* dict = Dictionary::create();
        // Holds the <key> element still waiting for its value, so the loop alternates between key
        // and value. The node serves as the flag, not the text, so that an empty <key/> counts as
        // a key too; it also gives the position for the error message.
        pugi::xml_node pendingKey;
        std::string key;
        for (pugi::xml_node child : node.children()) {
            if (!checkNoStrayText(child, error)) return nullptr;
            if (child.type() != pugi::node_element) continue;
            if (!pendingKey) {
                if (std::strcmp(child.name(), "key") != 0) {
                    error = std::string("<") + child.name() + "> without a <key> before it at " +
                            where(child.offset_debug());
                    return nullptr;
                }
                if (!textOf(child, key, error)) return nullptr;
                pendingKey = child;
                continue;
            }
            if (std::strcmp(child.name(), "key") == 0) {
                error = "key '" + key + "' has no value at " + where(pendingKey.offset_debug());
                return nullptr;
            }
            Ref* value = readValue(child, depth + 1, error);
            // Giving up here needs no clean-up: the partly filled dictionary and its values are
            // autoreleased.
            if (!value) return nullptr;
            if (dict->objectForKey(key))
                ENG_LOGW("plist: key '%s' appears twice; the last value wins", key.c_str());
            dict->setObject(value, key);
            pendingKey = pugi::xml_node();
        }
        if (pendingKey) {
            error = "key '" + key + "' has no value at " + where(pendingKey.offset_debug());
            return nullptr;
        }
        return dict;
    }

    Ref* readArray(pugi::xml_node node, int depth, std::string& error) {
        if (!checkDepth(node, depth, error)) return nullptr;
        Array* array = Array::create();
        for (pugi::xml_node child : node.children()) {
            if (!checkNoStrayText(child, error)) return nullptr;
            if (child.type() != pugi::node_element) continue;
            Ref* value = readValue(child, depth + 1, error);
            if (!value) return nullptr;
            array->addObject(value);
        }
        return array;
    }

    const char* bytes_;
    std::size_t size_;
};

}  // namespace

Ref* parsePlist(const void* bytes, std::size_t size, std::string* error) {
    std::string problem;
    Ref* object = nullptr;
    if (!bytes || size == 0) {
        problem = "empty input";
    } else {
        object = PlistReader(static_cast<const char*>(bytes), size).read(problem);
    }
    // A successful parse clears *error, so a message from an earlier call does not linger.
    if (error) *error = object ? std::string() : problem;
    return object;
}

Dictionary* readPlistDictionary(const std::string& nameOrPath, std::string* error) {
    std::string problem;
    Dictionary* dict = nullptr;
    if (auto bytes = FileUtils::shared().readFile(nameOrPath)) {
        std::string parseError;
        // The root is autoreleased, so one of another type can be dropped below without a release.
        Ref* root = parsePlist(bytes->data(), bytes->size(), &parseError);
        if (!root) {
            problem = parseError;
        } else if (!(dict = dynamic_cast<Dictionary*>(root))) {
            problem = "the root is not a dict";
        }
    } else {
        problem = "cannot be found or read";
    }
    if (!dict) {
        std::string message = "property list '" + nameOrPath + "': " + problem;
        ENG_LOGE("%s", message.c_str());
        if (error) *error = message;
    } else if (error) {
        error->clear();
    }
    return dict;
}

}  // namespace eng
