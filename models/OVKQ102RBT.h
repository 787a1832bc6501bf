#pragma once
// Leakage clamp meter OVKQ102RBT (model id "Q102"); its link speaks the
// framed protocol with length. A reading carries a function (the range), a
// value with its unit, a filter and a mode; END lines repeat the last
// reading (EndRepeatingMeter). No buzzer, range limits, minimum or maximum.

#include "models/EndRepeatingMeter.h"

class OVKQ102RBT : public EndRepeatingMeter {
public:
    static constexpr const char* TAG = "OVKQ102RBT,";

    static OVKQ102RBT* create() { return createModel<OVKQ102RBT>(); }
    OVKQ102RBT();

    // The line parsers (EndRepeatingMeter): a reading of at least three
    // fields makes Function, Value, Unit (then Filter and Mode of a five-field
    // payload), ",END" closing an END line's record.
    static Parsed parseRecord(const std::string& line, std::string& remembered);
    static Parsed parseDrawing(const std::string& line, std::string& remembered);

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    // The reading in seven-segment digits with its unit, AC, filter, peak and
    // hold pictures, on a 1024 x 480 canvas; empty below 12 record fields.
    engine::Node* createDisplay(const std::string& record, bool measuring, float dt) override;
    std::vector<std::string> displayPictures() const override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;

protected:
    const char* panePrefix() const override { return "curr"; }
    std::string windowRangeText(const std::vector<std::string>& fields) const override;

private:
    // Function, Value and Unit of a payload of at least 3 fields, each
    // followed by ","; a START marker gets two empty fields more.
    static std::string readingBody(const std::vector<std::string>& payload);
};
