#include "models/OVKQ106BT.h"

bool OVKQ106BT::init() {
    return setIdentity("Q106", "OVKQ106BT",
                       "Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC");
}

btframework::BTDevice* OVKQ106BT::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}
