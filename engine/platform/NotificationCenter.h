#pragma once
// Named notifications to observers registered by (target, name). Observers may
// add or remove themselves or others from inside a callback; a removed observer
// is not called again, not even later in the same post.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class NotificationCenter {
public:
    static NotificationCenter& shared();

    // A second registration of the same (target, name) replaces the callback.
    void addObserver(void* target, const std::string& name, std::function<void(Ref*)> callback);
    void removeObserver(void* target, const std::string& name);
    void removeAllObservers(void* target);
    // Calls the observers of name registered when the post begins, in the order
    // they were added. object is kept alive for the whole post.
    void postNotification(const std::string& name, Ref* object = nullptr);

    std::size_t observerCount() const;

private:
    struct Observer {
        void* target;
        std::string name;
        std::function<void(Ref*)> callback;
        bool removed = false;
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace eng
