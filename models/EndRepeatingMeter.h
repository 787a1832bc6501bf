#pragma once
// Shared base of the meters whose END line repeats the last reading
// (OVKQ102RBT, OVKQ110BT).
//
// Such a meter remembers the payload of its last tagged line. An END line
// (a payload holding "END" anywhere) is read as that remembered payload with
// "END" glued to its end, so the END marker record is the last reading again,
// with the date, time and place of the END line. The remembered payload is
// replaced by every tagged line, including lines that then make no record,
// but for a reading line cut short or holding no value (LineShapes), which
// is dropped; it outlives transactions: the model object lives for the whole
// process.
//
// A meter gives its line parsers once, at construction; each is a function
// of the line and the remembered payload it is given (readLine), which it
// updates: no clock, host or link.
//
// Both meters keep Value at record field 3 and Unit at field 4, and share
// their measurement window (one pane pair, no caption, the "auto" mark only,
// hold without effect), their report text and their drawing-list cell.

#include <optional>
#include <string>
#include <vector>

#include "models/DrawingMeterModel.h"

class EndRepeatingMeter : public DrawingMeterModel {
public:
    static constexpr std::size_t VALUE_FIELD = 3;
    static constexpr std::size_t UNIT_FIELD = 4;

    // Window pair (panePrefix() + "0" with unit, + "1" without): "range"
    // shows windowRangeText, "value" the Value (and Unit), "unit" the Unit.
    // hold is ignored.
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoEntry) override;
    // Value + Unit (withUnit) or the Value alone; "" below 5 fields.
    std::string getReportText(const std::string& record, bool withUnit, int hold) override;

    const std::string& getRememberedPayload() const { return rememberedPayload; }

    // A line's payload fields after the END substitution, and whether the
    // line was an END line (its records end with ",END").
    struct LineReading {
        std::vector<std::string> fields;
        bool end = false;
    };
    // The reading of a line of the tag; the payload read becomes the
    // remembered one. nullopt (the remembered payload kept) when the line does
    // not begin with the tag, or is a reading of fewer than three fields or
    // whose value is no value text.
    static std::optional<LineReading> readLine(const char* tag, const std::string& line, std::string& remembered);

    // A line parser: the line and the remembered payload in, the record's
    // parts or a refusal out.
    using Parser = Parsed (*)(const std::string& line, std::string& remembered);
    struct Parsers {
        Parser record;
        Parser drawing;
    };
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;

protected:
    EndRepeatingMeter(const Facts& facts, const Parsers& parsers) : DrawingMeterModel(facts), parsers_(parsers) {}

    // The drawing-list cell of column id 20: the Function of a drawing record
    // at 16 pt; null for other columns and shorter records.
    engine::Node* createFunctionCell(const std::vector<std::string>& drawingFields,
                                     const btframework::DataListColInfo* column, const engine::Size& cellSize,
                                     bool wrap);

    virtual const char* panePrefix() const = 0;
    virtual std::string windowRangeText(const std::vector<std::string>& fields) const = 0;

    std::string rememberedPayload;

private:
    Parsers parsers_;
};
