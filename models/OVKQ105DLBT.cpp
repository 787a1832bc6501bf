#include "models/OVKQ105DLBT.h"

bool OVKQ105DLBT::init() {
    return setIdentity("Q105", "OVKQ105DLBT",
                       "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC,Earth voltage");
}

btframework::BTDevice* OVKQ105DLBT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
