#pragma once
// Shared base of the two earth testers, OVKQ105DLBT and OVKQ106BT. Both make
// records of the order
//     Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,
//     SerialNo,AC/DC[,further fields]
// with an earth reading (function: a range such as "200Ω", or "EARTH") or an
// earth-voltage reading (function "VOLT", AC/DC "AC" or "DC"), and share:
//   - the line steps of a voltage payload (AC/DC text cut off its end, the
//     sign of a DC reading put in front of the first digit after "VOLT");
//   - the range-limit step: in a report transaction an earth value beyond the
//     user's bound is replaced in the record itself by the bound's display
//     text (the rebuilt record ends with ",");
//   - the 1024 x 480 display: the 41-piece bar of 50 Ω per piece, the scale,
//     the unit, the hold mark, the AC/DC marks and the seven-segment value,
//     placed by picture corners in canvas units measured down from the top;
//   - the column table, record column ids, list cells, detail panel,
//     drawing-list cell and summary line, which differ between the two only
//     in the Traits below;
//   - the two pane pairs of the report sheet's measurement window, "earth0"/
//     "earth1" and "volt0"/"volt1", of which only the pair of the record's
//     function is shown.

#include <string>
#include <vector>

#include "engine/Types.h"
#include "models/DrawingMeterModel.h"
#include "models/MeterViews.h"
#include "models/RangeLimit.h"

namespace engine {
class Node;
class Sprite;
namespace ui {
class Layout;
} // namespace ui
} // namespace engine

class EarthTester : public DrawingMeterModel {
public:
    // The record's fields.
    static constexpr std::size_t FUNCTION_FIELD = 2;
    static constexpr std::size_t VALUE_FIELD = 3;
    static constexpr std::size_t UNIT_FIELD = 4;
    static constexpr std::size_t LATITUDE_FIELD = 5;
    static constexpr std::size_t COMMENT1_FIELD = 7;
    static constexpr std::size_t COMMENT2_FIELD = 8;
    static constexpr std::size_t SERIAL_FIELD = 9;
    static constexpr std::size_t ACDC_FIELD = 10;
    // A display shows a reading only of a record that reaches its AC/DC text.
    static constexpr std::size_t DISPLAY_FIELDS = ACDC_FIELD + 1;
    static constexpr const char* VOLT = "VOLT";
    static constexpr engine::Size CANVAS_SIZE{1024.0f, 480.0f};

    // --- What the two share as it is ---------------------------------------------
    // The pictures of the shared display parts, the bar's segments left out
    // (too large to decode ahead).
    std::vector<std::string> displayPictures() const override;
    const btframework::DataListColInfo* getDataListColInfo() override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    // Earth caption (or "VOLT"'s), the range when it holds "Ω", a blank, the
    // value, a blank and the unit; "" without a value.
    std::string createMiniMeasViewText(const std::vector<std::string>& fields) override;

    // --- Line steps ---------------------------------------------------------------
    // The text after the payload's last comma (the AC/DC text), the payload
    // then cut before that comma; "" and the payload unchanged without a comma.
    static std::string cutAcDc(std::string& payload);
    // Where a DC sign goes: the first decimal digit at or after the first
    // "VOLT"; "VOLT" itself when no digit follows; 0 without "VOLT".
    static std::size_t signPosition(const std::string& payload);
    // AC/DC "DC-" or "DC+": the sign is put at signPosition (a "-" only when
    // insertMinus) and the AC/DC text becomes "DC"; any other text is left.
    static void applyDcSign(std::string& payload, std::string& acdc, bool insertMinus = true);

    // The range-limit step for one limit: the record with its Value replaced
    // by the limit's display text when the value lies beyond the bound (a
    // value with ">" also at the bound; "k" in the unit counts thousands);
    // values holding "R" or no number, and disabled limits, change nothing.
    static std::string limitedRecord(const std::string& record, const RangeLimit& limit);

    // --- Display pieces (canvas units, y measured down from the top) -----------
    struct DigitRules {
        float ltRightEdge;       // right edge of the "<" sign; < 0: "<" is an ordinary character
        float gtRightEdge;       // right edge of the ">" sign
        bool blankOnlyWhenShort; // a blank moves on only in a value of at most 5 (6 signed) characters
        bool instrumentMessages; // a 4-character value holding "R" is drawn as a message
        bool overRangeLetters;   // "O" drawn as 0, "L" as L
    };
    struct VoltageMarks {
        engine::Vec2 ac; // top-left corners
        engine::Vec2 dc;
        engine::Vec2 minus;
    };
    static constexpr float DIGIT_LEFT = 333.0f;
    static constexpr float DIGIT_TOP = 170.0f;
    static constexpr float BLANK_WIDTH = 132.0f;

    static engine::ui::Layout* createCanvas();
    // The picture with its top-left (or top-right) corner at (x, top).
    static engine::Sprite* placeLeft(engine::Node* canvas, const std::string& path, float left, float top);
    static engine::Sprite* placeRight(engine::Node* canvas, const std::string& path, float right, float top);
    // "standard/bar_l%02d.png" of the largest i in 1..41 with barValue >= 50 i.
    static engine::Sprite* addBar(engine::Node* canvas, double barValue);
    // The bar value of an earth Value text: 2152.5 with ">", else its leading
    // number (0 without one), times the factor.
    static double barValueOf(const std::string& value, double factor);
    static void addScale(engine::Node* canvas, int fullScale);
    static void addOhmUnit(engine::Node* canvas);
    static void addHoldMark(engine::Node* canvas);
    // AC/DC mark of the trimmed text, with the minus sign on DC when the value has "-".
    static void addVoltageMarks(engine::Node* canvas, const std::string& acdc, const std::string& value,
                                const VoltageMarks& places);
    static void addValueDigits(engine::Node* canvas, const std::string& value, const DigitRules& rules);

    // --- Measurement window -----------------------------------------------------
    struct WindowPart {
        const char* pane; // pane pair base name
        const char* captionKey;
        bool voltage;          // shown for "VOLT" records, else for the others
        std::size_t minFields; // a shorter (non-empty) record changes nothing
        int rangeField;        // field shown in "range"; NO_RANGE: the panes have no "range"
        static constexpr int NO_RANGE = -1;
        bool autoMark; // the value buttons have an "auto" mark
    };
    // One pair: made on first use; hidden for the empty record and for a
    // record of the other function; otherwise filled (value and unit, value
    // alone) and the pair of withUnit shown. Returns true when it filled the
    // pair, with the two value texts in textWithUnit and textWithoutUnit.
    static bool updateWindowPart(const WindowPart& part, const std::string& record, engine::ui::Layout* window,
                                 const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark,
                                 std::string& textWithUnit, std::string& textWithoutUnit);

    // The window grown to at least 192 x 48, then the earth part and the
    // voltage part; hold is ignored.
    void updateMeasWindow(const std::string& record, engine::ui::Layout* window,
                          const btframework::MeasWindowTapCallback& onTap, bool withUnit, int hold,
                          bool autoMark) override;
    void updateMeasWindowEarth(const std::string& record, engine::ui::Layout* window,
                               const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark);
    // A pair without an "auto" mark is always given autoMark false.
    void updateMeasWindowVolt(const std::string& record, engine::ui::Layout* window,
                              const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark);

protected:
    struct Traits {
        bool captionFallsBackToEarth; // unknown function words take the earth caption (else the word)
        bool rangeLine;               // a range holding "Ω" is shown under the caption in list cells
        float detailValueInset;       // value label's right edge from the panel's right edge
        float detailUnitInset;        // unit label's right edge from the panel's right edge
        WindowPart earthPart;
        WindowPart voltPart;
        bool keepsWindowTexts; // the texts a pair showed last are kept for the report text
    };
    // The model's identity, the tag of its lines, and its traits.
    EarthTester(const Identity& identity, const char* tag, const Traits& traits)
        : DrawingMeterModel({identity, tag, static_cast<int>(LATITUDE_FIELD)}), traits_(traits) {}

public:
    // A line parsed: the record's parts, whether its record is an earth
    // reading that the range limit judges, and a START line's payload.
    struct Reading {
        Parts parts;
        bool judged = false;
        std::string start;
    };

protected:
    // The record of a reading, judged against the limit when it asks to be;
    // "" for none.
    std::string recordOf(const std::optional<Reading>& reading, btframework::BTDevice* device) const;

    // The limit that judges a record of this function (trimmed), or null.
    virtual const RangeLimit* limitFor(const std::string& function) const = 0;
    // The range-limit step of a converted earth record.
    std::string applyRangeLimit(const std::string& record) const;

    // getFunctionName of the word, falling back as the traits say; and its
    // shorter form.
    std::string functionCaption(const std::string& word);
    std::string functionShortCaption(const std::string& word);
    std::string earthCaption();

    // The texts that the pair filled last showed, with and without unit
    // (kept only when the traits say so).
    std::string windowTextWithUnit;
    std::string windowTextWithoutUnit;

private:
    void updatePart(const WindowPart& part, const std::string& record, engine::ui::Layout* window,
                    const btframework::MeasWindowTapCallback& onTap, bool withUnit, bool autoMark);

    Traits traits_;
};
