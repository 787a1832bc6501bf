#pragma once
// Reference-counted base object, the auto-release pool and the create pattern.
//
// Every engine object is made by a static `create` that allocates without
// throwing, calls `init`, and returns the object auto-released (or deletes it
// and returns null when `init` fails). The pool is drained at the end of each
// frame by the director, and by tests through AutoreleasePool::drain().

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    // Drops one reference; the object is deleted when none are left.
    void release();
    // Hands one reference to the current auto-release pool.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

// Holds auto-released objects until the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object that was added, including ones added while draining.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Helper used by `create` functions: T must have `bool init(Args...)`.
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Retain/release helpers that accept null.
inline void safeRetain(Ref* r) {
    if (r) r->retain();
}
inline void safeRelease(Ref* r) {
    if (r) r->release();
}

// Replaces a retained pointer member: retains the new object, releases the old.
template <typename T>
void assignRetained(T*& slot, T* value) {
    if (slot == value) return;
    safeRetain(value);
    safeRelease(slot);
    slot = value;
}

} // namespace engine
