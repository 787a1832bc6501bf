#include "models/RAZI108ZA.h"

bool RAZI108ZA::init() {
    return setIdentity("Q108", "RAZI108ZA",
                       "Date,Time,Function,Result,Value,Unit,Value2,Unit2,Inv,Mode,Live,Latitude,Longitude,Comment1,Comment2,SerialNo");
}

btframework::BTDevice* RAZI108ZA::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}
