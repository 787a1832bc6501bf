#include "models/OVKQ109BT.h"

bool OVKQ109BT::init() {
    return setIdentity("Q109", "OVKQ109BT",
                       "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Phase,ohm,clmp,Latitude,Longitude,Comment1,Comment2,SerialNo");
}

btframework::BTDevice* OVKQ109BT::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}
