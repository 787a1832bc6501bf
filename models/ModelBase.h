#pragma once
// What every instrument model class shares: the two interfaces, the identity
// that its init sets, and the making of its device link.

#include <string>

#include "core/BTDeviceDelegate.h"
#include "core/ModelDelegate.h"
#include "engine/Ref.h"

class ModelBase : public btframework::ModelDelegate, public btframework::BTDeviceDelegate {
protected:
    ModelBase() = default;

    // The create pattern of every model: no-throw allocation, init, auto-release
    // (or delete and null when init fails).
    template <typename T>
    static T* createModel() {
        return engine::createAutoreleased<T>();
    }

    // Sets model id, model name and column header; always succeeds.
    bool setIdentity(const char* id, const char* name, const char* columnHeader);

    // Device links, with this model as the link's delegate.
    btframework::BTDevice* createBT10Link(std::string& serialNo, std::string& address);
    btframework::BTDevice* createBTZ1Link(std::string& serialNo, std::string& address);
    btframework::BTDevice* createBT10SettingLink(std::string& serialNo, std::string& address);
};
