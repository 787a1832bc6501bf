#include "models/DUVA108DAV.h"

bool DUVA108DAV::init() {
    return setIdentity("R108U", "DUVA108DAV",
                       "Date,Time,Wiring,Result,Value1,Unit,Value2,Unit2,Value3,Unit3,Value4,Unit4,Mode,Inv,Live1,Live2,Live3,Latitude,Longitude,memo1,memo2,SerialNo");
}

btframework::BTDevice* DUVA108DAV::createDevice(std::string& serialNo, std::string& address) {
    return createBTZ1Link(serialNo, address);
}
