#include "models/OVKQ110BT.h"

bool OVKQ110BT::init() {
    return setIdentity("Q110", "OVKQ110BT",
                       "Date,Time,Range,Value,Unit,Mode,Latitude,Longitude,Comment1,Comment2,SerialNo");
}

btframework::BTDevice* OVKQ110BT::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
