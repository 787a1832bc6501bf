#include "models/OVKQ113BT.h"

bool OVKQ113BT::init() {
    return setIdentity("Q113", "OVKQ113BT", "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status");
}

btframework::BTDevice* OVKQ113BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
