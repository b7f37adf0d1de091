/*
 * Wraps plain values and containers in reference-counted objects so that they can be nested and
 * shared. Each type is made by its create() factory, which default-constructs the object, runs
 * init() and leaves the first reference to the autorelease pool. Containers retain their items,
 * but their lookups return plain pointers without adding a reference.
 */
#pragma once
// Reference-counted value objects: texts, numbers, arrays and dictionaries, as
// read from property lists and kept by the game (tip lists, walkthrough text,
// the more-versions list).
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class String : public Ref {
public:
    static String* create(std::string text);
    const std::string& getString() const { return text_; }
    const char* getCString() const { return text_.c_str(); }
    int intValue() const;
    double doubleValue() const;
    bool boolValue() const;
    std::size_t length() const { return text_.size(); }

    // Called by makeAutoreleased() with the arguments of create(). It returns true in every case,
    // so create() doesn't return null on account of init().
    bool init(std::string text) {
        text_ = std::move(text);
        return true;
    }

private:
    std::string text_;
};

class Integer : public Ref {
public:
    static Integer* create(long long v);
    long long getValue() const { return value_; }
    bool init(long long v) {
        value_ = v;
        return true;
    }

private:
    long long value_ = 0;
};

class Double : public Ref {
public:
    static Double* create(double v);
    double getValue() const { return value_; }
    bool init(double v) {
        value_ = v;
        return true;
    }

private:
    double value_ = 0;
};

class Bool : public Ref {
public:
    static Bool* create(bool v);
    bool getValue() const { return value_; }
    bool init(bool v) {
        value_ = v;
        return true;
    }

private:
    bool value_ = false;
};

// An ordered list that may hold the same object more than once, or null.
class Array : public Ref {
public:
    static Array* create();
    bool init() { return true; }

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The pointer is borrowed: removing the item may destroy the object unless the caller retained
    // it. Null means an index out of range or a stored null.
    Ref* objectAtIndex(std::size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    void addObject(Ref* object) { items_.emplace_back(object); }
    void insertObject(Ref* object, std::size_t i);
    void removeObjectAtIndex(std::size_t i);
    void removeObject(Ref* object);
    void removeAllObjects() { items_.clear(); }
    bool containsObject(const Ref* object) const;

    // Iteration yields the RefPtr handles. Adding or removing items during a loop invalidates its
    // iterators.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<RefPtr<Ref>> items_;
};

class Dictionary : public Ref {
public:
    static Dictionary* create();
    bool init() { return true; }

    std::size_t count() const { return items_.size(); }
    Ref* objectForKey(const std::string& key) const;
    // The text of a String value, or null when the key is missing or not a text.
    const String* stringForKey(const std::string& key) const;
    // Null when the key is missing or its value has another type, so callers must check before
    // use.
    Dictionary* dictionaryForKey(const std::string& key) const;
    Array* arrayForKey(const std::string& key) const;
    // Numbers read from integer, real, boolean or numeric string values.
    double numberForKey(const std::string& key, double fallback = 0) const;
    // Retains the new object and releases the one it replaces. A null object still creates the
    // key: count() includes it, though objectForKey() returns null as for a missing key.
    void setObject(Ref* object, const std::string& key) { items_[key] = object; }
    void removeObjectForKey(const std::string& key) { items_.erase(key); }
    std::vector<std::string> allKeys() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::map<std::string, RefPtr<Ref>> items_;
};

}  // namespace eng
