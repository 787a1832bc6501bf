#pragma once
// Insulation and continuity tester OVKQ104BT (model id "Q104"), which also
// measures voltage; its link speaks the framed protocol with length. An
// insulation test runs at one of six test voltages (50 V to 1000 V) and may
// be timed, its lines then carrying a block of the clock, the one-minute
// resistance and its unit, DAR, PI and the comparator verdict; the last such
// block is held and repeated by END lines. Beeps on a FAIL verdict; the
// report sheet's window holds the minimum and maximum and applies the
// user's range limits (codes 110-160).

#include <string>
#include <vector>

#include "models/DrawingMeterModel.h"
#include "models/MinMaxHold.h"
#include "models/RangeLimit.h"

namespace engine::ui {
class Layout;
} // namespace engine::ui

class OVKQ104BT : public DrawingMeterModel {
public:
    static constexpr const char* TAG = "OVKQ104BT,";
    static constexpr int RANGE_CODES = 6;
    static constexpr std::size_t BLOCK_FIELDS = 6;

    static OVKQ104BT* create() { return createModel<OVKQ104BT>(); }
    OVKQ104BT();

    bool hasBuzzer() override { return true; }
    bool isMinMaxEnabled() override { return true; }
    // The range limits of codes 110 to 160; nothing else is reset.
    void onBeginTransaction(bool notReport) override;
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    // The instrument's screen (OVKQ104BTDisplay); blink is the context's
    // blink phase, which shows the energisation mark.
    engine::Node* createDisplay(const std::string& record, bool measuring, bool blink, float dt) override;
    std::vector<std::string> displayPictures() const override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    // True for a record holding "FAIL" anywhere.
    bool checkBuzzer(const std::string& record) override;
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;
    // Rows for insulation ("insu0"/"insu1", with 1min, DAR and PI buttons),
    // voltage ("volt0"/"volt1") and continuity ("cont0"/"cont1").
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoMark) override;
    // The main value text the window showed last ("" below 7 fields).
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;
    // A START record also empties the minimum, maximum and kept window texts.
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;

    // The line parsers: the line and the last timed block seen (which a line
    // carrying one replaces, and an END record repeats) in, the record's parts
    // or a refusal out; no clock, host or link.
    using Block = std::vector<std::string>;
    static Parsed parseRecord(const std::string& line, Block& held);
    static Parsed parseDrawing(const std::string& line, Block& held);

    // The index of the first digit at or after start (start itself when
    // there is none); 0 when start is not inside the text.
    static std::size_t findDigitFrom(const std::string& text, std::size_t start);
    // A window value as a number for the minimum and maximum: after a ">"
    // (a lone ">" is the largest float), trimmed; empty or not beginning with
    // a number gives MinMaxHold::NO_VALUE; "G" in the unit counts 1000 times.
    static float toFloat(const std::string& value, const std::string& unit);
    // The localised name of a Function field (a test voltage is insulation).
    std::string functionName(const std::string& function);
    // A Function whose first "V" stands at index 2 or later: a test voltage.
    static bool isTestVoltage(const std::string& function);

    const std::vector<std::string>& getHeldBlock() const { return heldBlock; }
    const MinMaxHold& getMinMax() const { return minMax_; }
    const RangeLimit& getRangeLimit(int index) const { return rangeLimits[index]; }

private:
    struct Payload {
        std::vector<std::string> fields; // at least 5
        std::string lastField;           // after the payload's last ","
        std::vector<std::string> block;  // the line's timed block (6 texts or none)
    };
    // Steps shared by both parsers; false when the line is not this model's
    // or is a reading its shape drops (LineShapes).
    static bool readPayload(const std::string& line, Payload& payload, Block& held);
    // Puts the sign of a "DC-" or "DC+" last field before the first digit
    // found from valueOffset after the first "VOLT" (where the value field
    // begins), and makes the last field "DC".
    static void insertValueSign(std::string& body, std::string& lastField, std::size_t valueOffset);

    void insulationPart(const std::vector<std::string>& fields, engine::ui::Layout* window,
                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold, bool autoMark);
    void voltagePart(const std::vector<std::string>& fields, engine::ui::Layout* window,
                     const btframework::MeasWindowTapCallback& onTap, bool withUnit);
    void continuityPart(const std::vector<std::string>& fields, engine::ui::Layout* window,
                        const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold, bool autoMark);
    // Replaces an insulation value beyond the enabled limit of its test voltage.
    void applyRangeLimit(const std::string& function, std::string& value, std::string& unit) const;
    void keepShownTexts(const std::string& value, const std::string& unit);

    std::vector<std::string> heldBlock;
    MinMaxHold minMax_;
    std::string lastTextWithUnit, lastTextBare;
    RangeLimit rangeLimits[RANGE_CODES]; // codes 110, 120, 130, 140, 150, 160
};
