/*
 * Stores the identity texts of a model and asks the device factory for its links. The three link
 * methods differ only in the factory call they make; each passes this object as the first
 * argument, so the link reports to the model.
 */
#include "models/ModelBase.h"

#include "core/DeviceFactory.h"

bool ModelBase::setIdentity(const char* id, const char* name, const char* columnHeader) {
    modelID = id;
    modelName = name;
    header = columnHeader;
    return true;
}

btframework::BTDevice* ModelBase::createBT10Link(std::string& serialNo, std::string& address) {
    return btframework::DeviceFactory::createBT10Device(this, serialNo, address);
}

btframework::BTDevice* ModelBase::createBTZ1Link(std::string& serialNo, std::string& address) {
    return btframework::DeviceFactory::createBTZ1Device(this, serialNo, address);
}

btframework::BTDevice* ModelBase::createBT10SettingLink(std::string& serialNo, std::string& address) {
    return btframework::DeviceFactory::createBT10SettingDevice(this, serialNo, address);
}
