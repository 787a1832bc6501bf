#pragma once
// Earth tester Q105: earth resistance on the ranges 20 Ω, 200 Ω and 2000 Ω,
// and the earth voltage (AC or DC) with an earth-voltage switch whose state
// ends the record and lights the display's red lamp. In a report transaction
// an earth reading beyond the user's resistance bound is replaced in the
// record by the bound's display text. The display remembers the last voltage
// record and the payload of the last START line, so that it shows something
// sensible before the first reading of a measurement. Its link speaks the
// framed protocol with length.

#include "models/EarthTester.h"

class OVKQ105DLBT : public EarthTester {
public:
    static constexpr const char* TAG = "OVKQ105DLBT,";
    static constexpr std::size_t SWITCH_FIELD = 11;

    static OVKQ105DLBT* create() { return createModel<OVKQ105DLBT>(); }
    OVKQ105DLBT();

    void onBeginTransaction(bool notReport) override;
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    engine::Node* createDisplay(const std::string& record, bool newMeasurement, float dt) override;
    std::vector<std::string> displayPictures() const override;
    // The texts the measurement window showed last.
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;

    // A START line is also kept (the display's scale) and empties the kept
    // window texts.
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;

    // The line parser: a line in, the record's parts (an earth reading's to be
    // judged, a START line's payload) or a refusal out; no clock, host or link.
    static std::optional<Reading> parseRecord(const std::string& line);

    const std::string& getStartPayload() const { return startPayload_; }
    const std::string& getLastVoltageRecord() const { return lastVoltageRecord_; }

protected:
    const RangeLimit* limitFor(const std::string& function) const override;

private:
    // Per earth range: its function text, full scale, limit ceiling, the
    // bar's factor and the limit it uses.
    struct Range {
        const char* function;
        int fullScale;
        double ceiling;
        double barFactor;
        RangeLimit OVKQ105DLBT::*limit;
    };
    static const Range RANGES[];
    // The range of a function text; unknown texts count as 2000 Ω.
    static const Range& rangeOf(const std::string& function);

    // A record of at least 11 fields: an earth or a voltage reading.
    engine::Node* createReadingDisplay(const std::string& record, bool newMeasurement);
    engine::Node* createWaitingDisplay(bool newMeasurement, float dt);
    void addVoltageDisplay(engine::Node* canvas, const std::vector<std::string>& fields);

    std::string startPayload_;
    std::string lastVoltageRecord_;
    RangeLimit limit20_;
    RangeLimit limit200_;
    RangeLimit limit2000_;
};
