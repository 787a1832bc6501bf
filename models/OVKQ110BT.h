#pragma once
// Lux meter OVKQ110BT (model id "Q110"); its link speaks the framed protocol
// with length. A reading carries a range, a value with its unit and a mode
// ("AUTO-RANGE" for automatic ranging); END lines repeat the last reading
// (EndRepeatingMeter). No buzzer, range limits, minimum or maximum.

#include "models/EndRepeatingMeter.h"

class OVKQ110BT : public EndRepeatingMeter {
public:
    static constexpr const char* TAG = "OVKQ110BT,";

    static OVKQ110BT* create() { return createModel<OVKQ110BT>(); }
    OVKQ110BT();

    // The line parsers (EndRepeatingMeter): a record of every payload field
    // of a reading of at least three, a drawing record of the function, the
    // trimmed value and the unit; ",END" closing an END line's records.
    static Parsed parseRecord(const std::string& line, std::string& remembered);
    static Parsed parseDrawing(const std::string& line, std::string& remembered);

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    // The LCD artwork with range, mode and unit pictures and up to four
    // seven-segment digits, on a 1024 x 683.333 canvas.
    engine::Node* createDisplay(const std::string& record, bool measuring, float dt) override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    // Mode and "<range> lx Range" above the value in lx.
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;

protected:
    const char* panePrefix() const override { return "lux"; }
    std::string windowRangeText(const std::vector<std::string>& fields) const override;
};
