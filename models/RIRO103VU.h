#pragma once
// Insulation tester Q103 (test voltages 125, 250, 500 and 1000 V): records of
// range, value and unit; a display with a needle on a logarithmic megohm
// scale, a seven-segment readout and two pass/fail lamps; a buzzer with
// hysteresis below 1 kΩ per volt; range limits per test voltage and the
// smallest and largest reading since "START" in the report sheet's window.
// Its link speaks the framed protocol with length.

#include "models/DrawingMeterModel.h"
#include "models/MinMaxHold.h"
#include "models/RangeLimit.h"

class RIRO103VU : public DrawingMeterModel {
public:
    static constexpr const char* TAG = "RIRO103VU,";
    static constexpr int TEST_VOLTAGES = 4;

    static RIRO103VU* create() { return createModel<RIRO103VU>(); }
    RIRO103VU();

    bool hasBuzzer() override { return true; }
    bool isAutoHold() override { return false; }
    bool isMinMaxEnabled() override { return true; }
    void onBeginTransaction(bool notReport) override;
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    engine::Node* createDisplay(const std::string& record, bool newMeasurement, float dt) override;
    std::vector<std::string> displayPictures() const override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    bool checkBuzzer(const std::string& record) override;
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoMark) override;
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;
    // A START record also empties the minimum, maximum and kept window texts.
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;
    // The line parser: a line in, the record's parts or a refusal out; no
    // clock, host or link.
    static Parsed parse(const std::string& line);

    // A window value as a number: ">" anywhere is the largest float, an empty
    // (trimmed) text or one that is no number the smallest normal float (no
    // value), else the number the trimmed text begins with.
    static float toFloat(const std::string& value);
    // The needle's target angle for a record (degrees clockwise from upright;
    // 90 is the zero end, 0 beyond the scale's end).
    static double needleTarget(const std::string& record);

    double getNeedleAngle() const { return needleAngle; }
    bool isBuzzerReleased() const { return buzzerReleased; }
    const std::string& getSegmentText() const { return segmentText; }
    const RangeLimit& getRangeLimit(int index) const { return rangeLimits[index]; }

private:
    void applyRangeLimit(const std::string& range, std::string& value, const std::string& unit) const;

    std::string segmentText;
    double needleAngle = 0.0;
    bool buzzerReleased = false;
    RangeLimit rangeLimits[TEST_VOLTAGES]; // codes 130, 140, 150, 160
    // Smallest and largest reading since "START", both taken from the
    // reading as it came, before the hold replaces it.
    MinMaxHold minMax_;
    std::string lastTextWithUnit, lastTextBare;
};
