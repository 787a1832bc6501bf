#include "models/DEDA111ZO.h"

bool DEDA111ZO::init() {
    return setIdentity("Q111", "DEDA111ZO",
                       "Date,Time,Function,MeasInfo,Range,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC");
}

btframework::BTDevice* DEDA111ZO::createDevice(std::string& serialNo, std::string& address) {
    return createBT10SettingLink(serialNo, address);
}
