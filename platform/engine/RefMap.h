#pragma once
// Engine objects by name, one reference held per entry (the caches).

#include <map>
#include <string>

#include "engine/Ref.h"

namespace engine {

template <typename T>
class RefMap {
public:
    RefMap() = default;
    // A copy would duplicate the pointers without retaining them, and both destructors would then
    // release the same references.
    RefMap(const RefMap&) = delete;
    RefMap& operator=(const RefMap&) = delete;
    ~RefMap() { clear(); }

    // Replaces an entry of the same name; null is ignored.
    void insert(const std::string& name, T* object) {
        if (!object) return;
        auto it = items_.find(name);
        if (it == items_.end()) {
            object->retain();
            items_.emplace(name, object);
        } else {
            assignRetained(it->second, object);
        }
    }
    T* find(const std::string& name) const {
        auto it = items_.find(name);
        return it == items_.end() ? nullptr : it->second;
    }
    void erase(const std::string& name) {
        auto it = items_.find(name);
        if (it == items_.end()) return;
        T* object = it->second;
        items_.erase(it);
        object->release();
    }
    // Every entry holding this object.
    void eraseObject(const T* object) {
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->second == object) {
                T* held = it->second;
                it = items_.erase(it);
                held->release();
            } else {
                ++it;
            }
        }
    }
    // Drops the entries nobody but the map holds.
    void eraseUnused() {
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->second->getReferenceCount() == 1) {
                T* held = it->second;
                it = items_.erase(it);
                held->release();
            } else {
                ++it;
            }
        }
    }
    void clear() {
        std::map<std::string, T*> old;
        old.swap(items_);
        for (auto& entry : old) entry.second->release();
    }
    std::size_t size() const { return items_.size(); }
    // Calls visit(name, object) for every entry nobody but the map holds.
    template <typename Visit>
    void forEachUnused(Visit visit) const {
        for (const auto& entry : items_)
            if (entry.second->getReferenceCount() == 1) visit(entry.first, entry.second);
    }

private:
    std::map<std::string, T*> items_;
};

} // namespace engine
