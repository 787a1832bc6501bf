#include "models/OVKQ104BT.h"

bool OVKQ104BT::init() {
    return setIdentity("Q104", "OVKQ104BT",
                       "Date,Time,Function,Place,Circuit,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Meas.info,1min,Unit,DAR,PI,COMP");
}

btframework::BTDevice* OVKQ104BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
