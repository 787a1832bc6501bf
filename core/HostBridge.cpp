#include "core/HostBridge.h"

#include "bridge/Registry.h"
#include "engine/Log.h"

namespace btframework {

std::optional<bridge::Value> HostBridge::call(const char* classPath, const char* name, const char* signature,
                                              std::vector<bridge::Value>& args) {
    std::string error;
    auto result = bridge::Registry::getInstance().call(classPath, name, signature, args, &error);
    if (!result) {
        engine::platformLog(engine::Log::WARN, "HostBridge", "%s.%s %s not called: %s", classPath, name, signature,
                            error.c_str());
    }
    return result;
}

void HostBridge::callVoid(const char* classPath, const char* name, const char* signature,
                          std::vector<bridge::Value> args) {
    call(classPath, name, signature, args);
}

bool HostBridge::callBool(const char* classPath, const char* name, const char* signature,
                          std::vector<bridge::Value> args, bool fallback) {
    auto r = call(classPath, name, signature, args);
    return r ? r->toBool(fallback) : fallback;
}

int HostBridge::callInt(const char* classPath, const char* name, const char* signature,
                        std::vector<bridge::Value> args, int fallback) {
    auto r = call(classPath, name, signature, args);
    return r ? r->toInt(fallback) : fallback;
}

std::string HostBridge::callString(const char* classPath, const char* name, const char* signature,
                                   std::vector<bridge::Value> args) {
    auto r = call(classPath, name, signature, args);
    return r ? r->toString() : std::string();
}

} // namespace btframework
