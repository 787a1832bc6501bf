#pragma once
// One reading per meter model that lights much of its display (and its
// marks), as its line comes over the link.

#include <ostream>

namespace testsupport {

struct LiveReading {
    const char* kind;
    const char* reading;
    const char* language = "en";
};

inline void PrintTo(const LiveReading& model, std::ostream* out) { *out << model.kind; }

inline constexpr LiveReading LIVE_READINGS[] = {
    {"RIRO103VU", "RIRO103VU,500V,48.7,MOhm"},
    {"OVKQ101RBT", "OVKQ101RBT,DCV,,AUTO,-, 12.47,V"},
    {"OVKQ102RBT", "OVKQ102RBT,40mA, 1.27,mA,50/60,PEAK"},
    {"OVKQ104BT", "OVKQ104BT,1000V,02,01,  3.02,GΩ,1:00,  3.02,GΩ,1.31,,PASS"},
    {"OVKQ105DLBT", "OVKQ105DLBT,200Ohm,123.4,Ohm,OFF"},
    {"OVKQ106BT", "OVKQ106BT,25.3,Ohm"},
    {"OVKQ110BT", "OVKQ110BT,200000,11250,lx,AUTO-RANGE"},
    {"VORI107RE", "VORI107RE,3W,101,V,L-N逆接続,1.5,V,"},
    {"RAZI108ZA", "RAZI108ZA,3P,正常,101,V,>20.0,V,ON,OFF,ON,"},
    {"DUVA108DAV", "OVKQ108A ,3P,正常,<5,V,,,,,12.5,Ohm,,ON,,,,"},
    {"OVKQ109BT", "OVKQ109BT,Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,ON,ON"},
    {"DEDA111ZO", "DEDA111ZO,DATA,EARTH,EARTH,,21.5,ON"},
};

} // namespace testsupport
