#pragma once
// The native bridge: host classes by class path ("meterapp/host/BLE"), each
// with static methods keyed by name AND JNI signature ("read" "([B)I").
//
// Looking up a missing class, a missing method or a method under another
// signature fails (findMethod() gives an empty handle, call() gives nullopt);
// the caller then falls back to its own default. call() also fails without
// running the method when the arguments do not match the signature, when the
// method returns a value of the wrong kind or when it throws. A void method's
// result is always Value::none().
//
// The host side reaches the app through "native methods" the app registers by
// name (registerNative / callNative), in place of JNI's exported functions.
//
// Thread-safe: the tables are guarded by a mutex, and methods run outside it,
// so a method may itself use the registry, and a class or method may be
// replaced or removed while a call to it is running (that call finishes with
// the old body).

#include "bridge/Signature.h"
#include "bridge/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bridge {

using Method = std::function<Value(std::vector<Value>& args)>;
using NativeMethod = std::function<void(const std::string& arg)>;

// A method found by findMethod(); empty when the lookup failed.
class MethodHandle {
public:
    MethodHandle() = default;

    explicit operator bool() const { return fn_ != nullptr; }
    const Signature& signature() const { return *signature_; }

    // Runs the method; nullopt when the handle is empty or the call failed
    // (see Registry::call). error, when given, receives the reason.
    std::optional<Value> call(std::vector<Value>& args, std::string* error = nullptr) const;

private:
    friend class Registry;
    std::shared_ptr<const Method> fn_;
    std::shared_ptr<const Signature> signature_;
    std::string where_; // "path.name sig", for error texts
};

class Registry {
public:
    // The process-wide bridge.
    static Registry& getInstance();

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Adds an empty class; an existing class is left as it is.
    void registerClass(const std::string& path);
    // Adds or replaces one method (registering its class when missing).
    // Returns false, and registers nothing, for an unknown signature or an
    // empty body.
    bool registerMethod(const std::string& path, const std::string& name, const std::string& signature, Method fn);
    // Each returns false when there was nothing to remove.
    bool removeClass(const std::string& path);
    bool removeMethod(const std::string& path, const std::string& name, const std::string& signature);

    bool hasClass(const std::string& path) const;
    MethodHandle findMethod(const std::string& path, const std::string& name, const std::string& signature) const;

    // Finds and runs a method. nullopt when the lookup or the call failed;
    // error, when given, receives the reason (e.g. "no class meterapp/host/BLE").
    std::optional<Value> call(const std::string& path, const std::string& name, const std::string& signature,
                              std::vector<Value>& args, std::string* error = nullptr) const;

    // Native methods of the app, called by the host.
    void registerNative(const std::string& name, NativeMethod fn);
    bool removeNative(const std::string& name);
    bool hasNative(const std::string& name) const;
    // Runs the native method; false when none is registered under the name.
    bool callNative(const std::string& name, const std::string& arg) const;

    // Forgets every class and native method.
    void clear();

private:
    struct Entry {
        std::shared_ptr<const Method> fn;
        std::shared_ptr<const Signature> signature;
    };
    // name + "\n" + signature -> method
    using MethodTable = std::map<std::string, Entry>;

    mutable std::mutex mutex_;
    std::map<std::string, MethodTable> classes_;
    std::map<std::string, std::shared_ptr<const NativeMethod>> natives_;
};

} // namespace bridge
