#pragma once
// Wiring tester R108U BT (DUVA108DAV, model id "R108U"): checks one-, two-
// and three-wire wiring with up to four values and, in its voltage function
// (Result "VOLT"), up to three voltages; its lines carry the tag
// "OVKQ108A ," and its link speaks the short framed protocol. The display
// reuses the Q108's digits; the report sheet's window has result rows
// ("rs0", "rs1") and voltage rows ("volt0", "volt1").

#include <string>
#include <vector>

#include "models/WiringTester.h"

class DUVA108DAV : public WiringTester {
public:
    static constexpr const char* TAG = "OVKQ108A ,";
    static constexpr const char* VOLT = "VOLT";

    static DUVA108DAV* create() { return createModel<DUVA108DAV>(); }
    DUVA108DAV();

    // Its tag, line shapes, the pole bodies and its fields (WiringTester).
    static const Tables& tables();

    engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float frameTime) override;
    // A "1P" record with live L2-E or L1-E voltages needs more lines.
    float getDataListHeight(const std::vector<std::string>& fields, float height) override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    // A voltage record's detail is an empty panel.
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoEntry) override;
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;

    void updateMeasWindowResult(const std::string& record, engine::ui::Layout* window,
                                const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool);
    void updateMeasWindowVolt(const std::string& record, engine::ui::Layout* window,
                              const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool);

    // "result_" + wiring code ("3p", "2p", "200" for "1P", else the Wiring) +
    // the Result's code.
    static std::string resultPictureName(const std::string& wiring, const std::string& result);
    // The value cell of the data list ("" when the record is too short).
    static std::string valueCellText(const std::vector<std::string>& fields);
};
