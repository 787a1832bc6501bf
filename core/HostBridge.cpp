/*
 * Runs the host calls of the typed helpers through call(), which asks the registry for the method
 * and logs the reason when there is no result. The helpers then convert the value or put the
 * fallback in its place.
 */
#include "core/HostBridge.h"

#include "bridge/Registry.h"
#include "engine/Log.h"

namespace btframework {

std::optional<bridge::Value> HostBridge::call(const bridge::HostMethod& method, std::vector<bridge::Value>& args) {
    std::string error;
    auto result = bridge::Registry::getInstance().call(method.classPath, method.name, method.signature, args, &error);
    if (!result) {
        engine::platformLog(engine::Log::WARN, "HostBridge", "%s.%s %s not called: %s", method.classPath, method.name,
                            method.signature, error.c_str());
    }
    return result;
}

// Takes the arguments by value to have an lvalue for call(); the result is dropped, but a failure
// is still logged.
void HostBridge::callVoid(const bridge::HostMethod& method, std::vector<bridge::Value> args) { call(method, args); }

bool HostBridge::callBool(const bridge::HostMethod& method, std::vector<bridge::Value> args, bool fallback) {
    auto r = call(method, args);
    // The fallback is used here without a result and is also handed to the conversion.
    return r ? r->toBool(fallback) : fallback;
}

int HostBridge::callInt(const bridge::HostMethod& method, std::vector<bridge::Value> args, int fallback) {
    auto r = call(method, args);
    return r ? r->toInt(fallback) : fallback;
}

std::string HostBridge::callString(const bridge::HostMethod& method, std::vector<bridge::Value> args) {
    auto r = call(method, args);
    return r ? r->toString() : std::string();
}

} // namespace btframework
