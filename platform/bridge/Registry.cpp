/*
 * Looks up host methods and native callbacks by key and runs them with the tables unlocked.
 * Registration stores each body, and a host method's parsed signature, behind shared pointers;
 * findMethod copies these into a MethodHandle under the lock, and the handle then checks
 * arguments, runs the body and checks the result without going back to the registry. One
 * non-recursive mutex guards both tables, so a member holding it must not call another member that
 * locks.
 */
#include "bridge/Registry.h"

#include <exception>

namespace bridge {

namespace {

// The newline keeps the two parts apart: "read" and "([B)I" give "read\n([B)I", so one name can
// hold several signatures. Lookup and removal need the same signature text as registration.
std::string methodKey(const std::string& name, const std::string& signature) { return name + "\n" + signature; }

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

} // namespace

std::optional<Value> MethodHandle::call(std::vector<Value>& args, std::string* error) const {
    if (!fn_) {
        setError(error, "no method");
        return std::nullopt;
    }
    // findMethod fills signature_ together with fn_, so the test of fn_ above also covers this
    // dereference.
    if (!signature_->accepts(args)) {
        setError(error, "arguments do not match " + where_);
        return std::nullopt;
    }
    Value result;
    try {
        // The body gets the caller's own vector, so what it writes there stays even when the call
        // then fails.
        result = (*fn_)(args);
    } catch (const std::exception& e) {
        setError(error, where_ + " threw: " + e.what());
        return std::nullopt;
    } catch (...) {
        setError(error, where_ + " threw");
        return std::nullopt;
    }
    // Tested before the result's kind, so a value returned by a void method is dropped rather than
    // reported as an error.
    if (signature_->result() == Signature::Type::Void) return Value::none();
    if (!signature_->allowsResult(result)) {
        setError(error, where_ + " returned a " + Value::kindName(result.kind()));
        return std::nullopt;
    }
    return result;
}

Registry& Registry::getInstance() {
    static Registry registry;
    return registry;
}

void Registry::registerClass(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    classes_[path];
}

bool Registry::registerMethod(const std::string& path, const std::string& name, const std::string& signature,
                              Method fn) {
    std::optional<Signature> sig = Signature::parse(signature);
    if (!sig || !fn || name.empty()) return false;
    // Built before the lock is taken; rejected input has already returned with the tables
    // untouched.
    Entry entry{std::make_shared<const Method>(std::move(fn)), std::make_shared<const Signature>(std::move(*sig))};
    std::lock_guard<std::mutex> lock(mutex_);
    classes_[path][methodKey(name, signature)] = std::move(entry);
    return true;
}

bool Registry::removeClass(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return classes_.erase(path) > 0;
}

bool Registry::removeMethod(const std::string& path, const std::string& name, const std::string& signature) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto cls = classes_.find(path);
    // A class that loses its last method stays registered, so hasClass still finds it.
    return cls != classes_.end() && cls->second.erase(methodKey(name, signature)) > 0;
}

bool Registry::hasClass(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return classes_.count(path) > 0;
}

MethodHandle Registry::findMethod(const std::string& path, const std::string& name,
                                  const std::string& signature) const {
    MethodHandle handle;
    std::lock_guard<std::mutex> lock(mutex_);
    auto cls = classes_.find(path);
    if (cls == classes_.end()) return handle;
    auto method = cls->second.find(methodKey(name, signature));
    if (method == cls->second.end()) return handle;
    handle.fn_ = method->second.fn;
    handle.signature_ = method->second.signature;
    handle.where_ = path + "." + name + " " + signature;
    return handle;
}

std::optional<Value> Registry::call(const std::string& path, const std::string& name, const std::string& signature,
                                    std::vector<Value>& args, std::string* error) const {
    MethodHandle handle = findMethod(path, name, signature);
    if (!handle) {
        // findMethod has released the mutex by now, so hasClass can lock it again; the answer only
        // chooses the error text.
        if (!hasClass(path))
            setError(error, "no class " + path);
        else
            setError(error, "no method " + name + " " + signature + " in " + path);
        return std::nullopt;
    }
    return handle.call(args, error);
}

void Registry::registerNative(const std::string& name, NativeMethod fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty function removes the name, so natives_ holds only callable bodies and callNative
    // can run one without testing it.
    if (fn)
        natives_[name] = std::make_shared<const NativeMethod>(std::move(fn));
    else
        natives_.erase(name);
}

bool Registry::removeNative(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return natives_.erase(name) > 0;
}

bool Registry::hasNative(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return natives_.count(name) > 0;
}

bool Registry::callNative(const std::string& name, const std::string& arg) const {
    // This copy outlives the lock and keeps the body alive if it is replaced or removed while
    // running. Exceptions from it reach the caller, unlike in MethodHandle::call.
    std::shared_ptr<const NativeMethod> fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = natives_.find(name);
        if (it == natives_.end()) return false;
        fn = it->second;
    }
    (*fn)(arg);
    return true;
}

// Handles found earlier share ownership of their bodies and still work after this.
void Registry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    classes_.clear();
    natives_.clear();
}

} // namespace bridge
