#include "models/RIRO103VU.h"

bool RIRO103VU::init() {
    return setIdentity("Q103", "RIRO103VU",
                       "Date,Time,Range,Value,Unit,Latitude,Longitude,memo1,memo2,SerialNo");
}

btframework::BTDevice* RIRO103VU::createDevice(std::string& serialNo, std::string& address) {
    return createBT10Link(serialNo, address);
}
