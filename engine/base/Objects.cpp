/*
 * Implements the factories, conversions and lookups of the value objects. Factories return objects
 * whose only reference belongs to the autorelease pool, while the containers hold a reference of
 * their own to what is put in them. Typed lookups in a dictionary go through the plain lookup and
 * then check the object's real type.
 */
#include "engine/base/Objects.h"

#include <algorithm>
#include <cstdlib>

namespace eng {

String* String::create(std::string text) {
    return makeAutoreleased<String>(std::move(text));
}
// Reads a leading number and ignores the rest: "12abc" gives 12, and "abc" gives 0.
int String::intValue() const {
    return std::atoi(text_.c_str());
}
double String::doubleValue() const {
    return std::atof(text_.c_str());
}
// Exact, case-sensitive match: "no" is false, but "No" and "0.0" are true.
bool String::boolValue() const {
    return !(text_.empty() || text_ == "0" || text_ == "false" || text_ == "no");
}

Integer* Integer::create(long long v) {
    return makeAutoreleased<Integer>(v);
}
Double* Double::create(double v) {
    return makeAutoreleased<Double>(v);
}
Bool* Bool::create(bool v) {
    return makeAutoreleased<Bool>(v);
}

Array* Array::create() {
    return makeAutoreleased<Array>();
}

// An index past the end appends: index 9 in an array of 3 inserts at 3.
void Array::insertObject(Ref* object, std::size_t i) {
    items_.insert(items_.begin() + static_cast<long>(std::min(i, items_.size())), RefPtr<Ref>(object));
}

void Array::removeObjectAtIndex(std::size_t i) {
    if (i < items_.size()) items_.erase(items_.begin() + static_cast<long>(i));
}

// Compares pointers, not contents, and drops just the first match, so an object added twice stays
// in once.
void Array::removeObject(Ref* object) {
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const RefPtr<Ref>& p) { return p.get() == object; });
    if (it != items_.end()) items_.erase(it);
}

bool Array::containsObject(const Ref* object) const {
    return std::any_of(items_.begin(), items_.end(), [&](const RefPtr<Ref>& p) { return p.get() == object; });
}

Dictionary* Dictionary::create() {
    return makeAutoreleased<Dictionary>();
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second.get();
}

const String* Dictionary::stringForKey(const std::string& key) const {
    return dynamic_cast<const String*>(objectForKey(key));
}

Dictionary* Dictionary::dictionaryForKey(const std::string& key) const {
    return dynamic_cast<Dictionary*>(objectForKey(key));
}

Array* Dictionary::arrayForKey(const std::string& key) const {
    return dynamic_cast<Array*>(objectForKey(key));
}

// The fallback serves a missing key or a value of another type. A String that doesn't start with a
// number gives 0 instead.
double Dictionary::numberForKey(const std::string& key, double fallback) const {
    Ref* o = objectForKey(key);
    if (auto* i = dynamic_cast<Integer*>(o)) return static_cast<double>(i->getValue());
    if (auto* d = dynamic_cast<Double*>(o)) return d->getValue();
    if (auto* b = dynamic_cast<Bool*>(o)) return b->getValue() ? 1 : 0;
    if (auto* s = dynamic_cast<String*>(o)) return s->doubleValue();
    return fallback;
}

// The map keeps its keys sorted, so they come out in byte order, not in order of insertion.
std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : items_) keys.push_back(k);
    return keys;
}

}  // namespace eng
