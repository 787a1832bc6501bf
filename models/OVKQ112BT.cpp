#include "models/OVKQ112BT.h"

bool OVKQ112BT::init() {
    return setIdentity("Q112", "OVKQ112BT",
                       "Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status");
}

btframework::BTDevice* OVKQ112BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
