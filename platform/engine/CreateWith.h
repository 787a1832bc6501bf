#pragma once
// The create pattern for objects set up by an init function with another
// name: no-throw allocation, `initialise(object)`, then auto-release, or
// delete and return null when it fails.
//
//   return createWith<Sprite>([&](Sprite& s) { return s.initWithFile(name); });

#include <new>

namespace engine {

template <typename T, typename F>
T* createWith(F&& initialise) {
    T* object = new (std::nothrow) T();
    if (object && initialise(*object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine
