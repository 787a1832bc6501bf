#include "models/OVKQ102RBT.h"

bool OVKQ102RBT::init() {
    return setIdentity("Q102", "OVKQ102RBT",
                       "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Filter,Mode");
}

btframework::BTDevice* OVKQ102RBT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
