#include "models/OVKQ101RBT.h"

bool OVKQ101RBT::init() {
    return setIdentity("Q101", "OVKQ101RBT",
                       "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Mode,Range,Value,Unit");
}

btframework::BTDevice* OVKQ101RBT::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}
