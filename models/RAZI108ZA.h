#pragma once
// Wiring tester Q108BT (RAZI108ZA): judges two- and three-pole wiring and
// reports a value and, for three poles, a second value in volts or ohms with
// the Inv, Mode and Live indicators; its link speaks the short framed
// protocol and the model never sends anything. The report sheet's window
// shows the result and both values on plates ("rs0" with units, "rs1"
// without); the report text is the Result.

#include <string>
#include <vector>

#include "models/WiringTester.h"

class RAZI108ZA : public WiringTester {
public:
    static constexpr const char* TAG = "RAZI108ZA,";

    static RAZI108ZA* create() { return createModel<RAZI108ZA>(); }
    RAZI108ZA();

    // Its tag, line shapes, the pole bodies and its fields (WiringTester).
    static const Tables& tables();

    engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float frameTime) override;
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoEntry) override;
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;

    // "result_" + pole text ("2p", "3p" or the Function) + the Result's code.
    static std::string resultPictureName(const std::string& function, const std::string& result);
};
