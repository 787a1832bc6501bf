#pragma once
// Earth tester Q106: earth resistance on one 2000 Ω scale and the earth
// voltage (AC or DC). The instrument sends an earth reading without its
// function word, so the record names it "EARTH". In a report transaction
// every earth reading beyond the user's resistance bound is replaced in the
// record by the bound's display text. Its link speaks the short framed
// protocol.

#include "models/EarthTester.h"

class OVKQ106BT : public EarthTester {
public:
    static constexpr const char* TAG = "OVKQ106BT,";

    static OVKQ106BT* create() { return createModel<OVKQ106BT>(); }
    OVKQ106BT();

    void onBeginTransaction(bool notReport) override;
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override;
    engine::Node* createDisplay(const std::string& record, bool newMeasurement, float dt) override;
    // Value and Unit (withUnit) or the Value alone, from the record itself.
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;

    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    // The record's first ten fields after "OVKQ106BT,", never judged against
    // the limit.
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;

    // The line parsers: a line in, the record's parts (an earth reading's to be
    // judged) or a refusal out; no clock, host or link.
    static std::optional<Reading> parseRecord(const std::string& line);
    static Parsed parseDrawing(const std::string& line);

protected:
    const RangeLimit* limitFor(const std::string& function) const override;

private:
    // The payload (function, value, unit fields) and the AC/DC text of a
    // line; false for a line that is not this model's or that its shapes
    // drop (LineShapes). judged: an earth reading, for the range-limit step.
    static bool readLine(const std::string& line, std::string& payload, std::string& acdc, bool& judged);

    RangeLimit limit_;
};
