#pragma once
// Calls static methods of the host classes through the native bridge. A missing
// class or method, or a failed call, is written to the platform log and gives
// the caller's default: a missing host method never fails its caller.

#include <optional>
#include <string>
#include <vector>

#include "bridge/HostMethods.h"
#include "bridge/Value.h"

namespace btframework {

class HostBridge {
public:
    // The method's result, or nullopt (logged) when it could not be called.
    static std::optional<bridge::Value> call(const bridge::HostMethod& method, std::vector<bridge::Value>& args);

    static void callVoid(const bridge::HostMethod& method, std::vector<bridge::Value> args = {});
    static bool callBool(const bridge::HostMethod& method, std::vector<bridge::Value> args = {}, bool fallback = false);
    static int callInt(const bridge::HostMethod& method, std::vector<bridge::Value> args = {}, int fallback = 0);
    // A null string from the host, or a failed call, gives "".
    static std::string callString(const bridge::HostMethod& method, std::vector<bridge::Value> args = {});
};

} // namespace btframework
