#include "engine/platform/NotificationCenter.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace eng {

NotificationCenter& NotificationCenter::shared() {
    return Engine::get(true).notifications();
}

void NotificationCenter::addObserver(void* target, const std::string& name,
                                     std::function<void(Ref*)> callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& o : observers_) {
        if (o->target == target && o->name == name) {
            // Swap in a fresh entry: a post in progress may be running the old callback.
            o->removed = true;
            o = std::make_shared<Observer>(Observer{target, name, std::move(callback)});
            return;
        }
    }
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, std::move(callback)}));
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target || o->name != name) return false;
        o->removed = true;
        return true;
    });
}

void NotificationCenter::removeAllObservers(void* target) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target) return false;
        o->removed = true;
        return true;
    });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    RefPtr<Ref> keepAlive(object);
    // Entries are shared so that a callback which removes itself is not
    // destroyed while it runs; the lock is not held while calling out.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& o : observers_)
            if (o->name == name) matching.push_back(o);
    }
    for (auto& o : matching) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (o->removed) continue;
        }
        o->callback(object);
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

}  // namespace eng
