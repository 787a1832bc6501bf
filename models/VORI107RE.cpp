#include "models/VORI107RE.h"

bool VORI107RE::init() {
    return setIdentity("Q107", "VORI107RE",
                       "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Noise,Latitude,Longitude,Comment1,Comment2,SerialNo");
}

btframework::BTDevice* VORI107RE::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}
