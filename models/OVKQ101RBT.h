#pragma once
// Digital multimeter Q101 (AC/DC volts, millivolts with a clamp sensor,
// resistance with continuity, diode and capacitance, AC/DC amperes, with
// frequency and duty modes). Its record puts the location, comment and serial
// block right after the date and time; a reading's value is written only once
// the function and mode were the same on two lines in a row; "START" and
// "END" repeat the last reading. It offers interval logging and has no
// drawing support, measurement window or report text. Its link speaks the
// short framed protocol.

#include "models/MeterModel.h"

class OVKQ101RBT : public MeterModel {
public:
    static constexpr const char* TAG = "OVKQ101RBT,";

    static OVKQ101RBT* create() { return createModel<OVKQ101RBT>(); }
    OVKQ101RBT();

    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    engine::Node* createDisplay(const std::string& record, bool newMeasurement, float dt) override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    bool canLogging() override { return true; }
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;

    // What the parser remembers of earlier lines: the last reading line (a
    // marker repeats it) and the function and mode of the last line (a value
    // is shown once two lines in a row agree on both).
    struct Memory {
        std::string lastLine;
        std::string lastFunction;
        std::string lastMode;
    };
    // The line parser: the line and the memory in, the record's parts or a
    // refusal out, the memory updated; no clock, host or link.
    static Parsed parse(const std::string& line, Memory& memory);

    // The sign put before the first non-blank character of the value, only
    // when the value holds a digit 1-9, and "+" only when plusShown.
    static std::string insertValueSign(const std::string& sign, const std::string& value, bool plusShown);
    // The detail panel's fixed function name and auto-range steps.
    static std::string createMeasDetailFunctionName(const std::string& function, const std::string& mode);
    static std::string createMeasDetailRangeText(const std::string& function, const std::string& mode);
    // The list's function cell text ("" for a function outside the table) and whether it wraps.
    static std::string functionCellText(const std::string& function, const std::string& mode, bool& wrap);

private:
    Memory memory_;
};
