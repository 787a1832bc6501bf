#pragma once
// What the wiring testers VORI107RE, RAZI108ZA, DUVA108DAV and the phase
// checker OVKQ109BT share: their records, list labels, the detail panel of a
// wiring result, pictures placed by their centres, the seven-segment walks of
// the Q107 and Q108 displays, the self-running blink of a result opened from
// the detail screen, and the result rows of the report sheet's window.
//
// Records: the date and time, the model's payload (which ends with its own
// ","), the host's location, two empty comments, the serial number and a
// final ",":
//     2024/03/05,07:08:09,3P,正常,230,V,>20.0,V,,OFF,,35.5,139.25,,,2310452,
// Result texts are the instrument's fixed Japanese words, compared byte for
// byte.
//
// A model gives its tag and tables once, at construction, and the records,
// list cells, detail panel and column ids follow from them:
//   RAZI108ZA::RAZI108ZA() : WiringTester({"Q108", "RAZI108ZA", HEADER}, tables()) {}
// Its line parsers are pure (parseRecord, parseDrawing): a line in, the
// record's parts or a refusal out.
//
// Displays are built anew on every call; pictures are placed by their centres
// from their own unscaled size and named after their path (a missing picture
// is left out). A word taken from a record becomes part of a picture path
// only when it is a plain word (PictureName).

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/ModelDelegate.h"
#include "engine/Types.h"
#include "models/DrawingMeterModel.h"
#include "models/LineShapes.h"

namespace engine {
class Node;
class Sprite;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace engine

class WiringTester : public DrawingMeterModel {
public:
    // Result words of the wiring testers.
    static constexpr const char* NORMAL = "正常";
    static constexpr const char* VOLTAGE_ABNORMAL = "電圧異常";
    static constexpr const char* REVERSED_LN = "L-N逆接続";
    static constexpr const char* REVERSED_LE = "L-E逆接続";
    static constexpr const char* REVERSED_NE = "N-E逆接続";
    static constexpr const char* NO_E = "E未接続";
    static constexpr const char* NO_N = "N未接続";
    static constexpr const char* NE_UNDECIDED = "N-E判定不可";
    static constexpr const char* OVER_VOLTAGE = "過電圧";

    // The head every wiring record holds after its date and time, the first
    // six fields of its payload: Function (the R108U's Wiring), Result,
    // Value (its first), Unit, Value2, Unit2. A model's own fields follow in
    // its Field enum.
    enum HeadField : std::size_t {
        FUNCTION_FIELD = 2,
        RESULT_FIELD = 3,
        VALUE_FIELD = 4,
        UNIT_FIELD = 5,
        VALUE2_FIELD = 6,
        UNIT2_FIELD = 7,
    };

    // A Result whose picture blinks: E or N not connected, N-E undecidable.
    static bool isBlinkingResult(const std::string& result);
    // A model's picture code of each Result it names.
    struct ResultCode {
        const char* text;
        const char* code;
    };
    // The code of the Result in the model's table; "" for a Result it does not name.
    static const char* resultCode(std::span<const ResultCode> codes, const std::string& result);

    // The data-list columns of the three wiring testers (the phase checker has
    // its own): date and time, wiring, result, value, then the location block.
    // Their ids run one column on from the meters' (the result takes 30).
    enum WiringColumn : int {
        WIRING_COLUMN = 20,
        RESULT_COLUMN = 30,
        VALUE_COLUMN = 40,
        LOCATION_COLUMN = 50,
        COMMENT1_COLUMN = 60,
        COMMENT2_COLUMN = 70,
        SERIAL_COLUMN = 80,
    };
    static const btframework::DataListColInfo* wiringColumns();

    // Every wiring tester speaks the short framing (BTZ1); the three wiring
    // testers list wiringColumns() (the phase checker has its own columns).
    btframework::BTDevice* createDevice(std::string& serialNo, std::string& address) override {
        return createBTZ1Link(serialNo, address);
    }
    const btframework::DataListColInfo* getDataListColInfo() override { return wiringColumns(); }

    // Where a wiring tester's record keeps the location block its list shows
    // after the head: one row per model, from the model's own field enum.
    struct ListFields {
        int latitude, comment1, comment2, serial;
    };

    // The model's fields of a record made from a line's payload (its text
    // after the tag) and the payload's fields.
    using Body = std::string (*)(const std::string& payload, const std::vector<std::string>& fields);
    // What a wiring tester gives once, at construction.
    struct Tables {
        const char* tag;                // its lines' tag, with its comma
        const LineShapes::Table& lines; // their shapes
        Body record;                    // a record's fields, ending with the "," before the location
        Body drawing;                   // a drawing record's; null: no drawing mode
        const char* drawingEnd;         // after a drawing record's serial
        ListFields fields;
        bool keepEmptyFunction; // the drawing list shows an empty function as an empty label
        bool* detailOpened;     // set when the detail panel is made
    };

    // --- Line parsers -----------------------------------------------------------
    // A line of the tag whose payload the shapes accept: its record is the
    // date and time, the record body, the location block and a final ",",
    // its drawing record the tag, the date and time, the drawing body, the
    // location block and drawingEnd. nullopt for any other line.
    static Parsed parseRecord(const Tables& tables, const std::string& line);
    static Parsed parseDrawing(const Tables& tables, const std::string& line);
    // The two- and three-pole testers' bodies: the payload with its first
    // "Ohm" made "Ω"; in a drawing record its first two fields and an empty unit.
    static std::string poleBody(const std::string& payload, const std::vector<std::string>& fields);
    static std::string poleDrawingBody(const std::string& payload, const std::vector<std::string>& fields);
    // A pole tester's tables: the pole bodies, its drawing record ending with ",".
    static Tables poleTables(const char* tag, const LineShapes::Table& lines, const ListFields& fields,
                             bool keepEmptyFunction, bool* detailOpened) {
        return Tables{tag, lines, poleBody, poleDrawingBody, ",", fields, keepEmptyFunction, detailOpened};
    }

    // --- Records, lists and detail from the tables ------------------------------
    std::string convertToRecordData(const std::string& line, btframework::BTDevice* device) override;
    // Without a drawing mode the line comes back as it is.
    std::string convertToDrawingRecordData(const std::string& line, btframework::BTDevice* device) override;
    engine::Node* createDataListContent(const std::vector<std::string>& fields,
                                        const btframework::DataListColInfo* column,
                                        const engine::Size& cellSize) override;
    // The function cell (createDrawingFunctionCell); none without a drawing mode.
    engine::Node* createDrawingDataListContent(const std::vector<std::string>& fields,
                                               const btframework::DataListColInfo* column,
                                               const engine::Size& cellSize) override;
    // The result detail of the function and the result; sets detailOpened.
    engine::Node* createMeasDetail(const std::vector<std::string>& fields, const engine::Size& panelSize) override;
    // The list cell of a column: date and time, the function, the result, the
    // value with its unit after a blank, with or without a location, the two
    // comments (wrapped) and the serial number, each only when the record
    // holds its field (the location: both coordinates); null otherwise.
    static engine::Node* createWiringListCell(const ListFields& at, const std::vector<std::string>& fields,
                                              const btframework::DataListColInfo* column, const engine::Size& cellSize);
    // The drawing list's function cell: the Function of a drawing record, wrapped; null for other columns, a shorter
    // record or an empty function, unless keepEmpty (an empty label then).
    static engine::Node* createDrawingFunctionCell(const std::vector<std::string>& fields,
                                                   const btframework::DataListColInfo* column,
                                                   const engine::Size& cellSize, bool keepEmpty);

    // --- Views ------------------------------------------------------------------
    // Function (field functionIndex) at the left edge, 48 pt, centre y H/2 + 65;
    // the Result (field resultIndex) over the whole panel, 60 pt, 54 pt in
    // landscape for "N-E判定不可". Missing fields show nothing.
    static engine::ui::Layout* createResultDetail(const std::vector<std::string>& fields, const engine::Size& size,
                                                  std::size_t functionIndex, std::size_t resultIndex);
    // A black label of the detail font over the whole panel (shrunk to fit,
    // centred both ways) with its centre at the position.
    static engine::Node* addPanelLabel(engine::Node* panel, const std::string& text, float fontSize,
                                       const engine::Size& size, const engine::Vec2& centre);

    // The picture at the centre that `centre` computes from its own size,
    // scaled about that centre; named after its path; null when missing.
    using CentreOf = std::function<engine::Vec2(const engine::Size&)>;
    static engine::Sprite* addCentred(engine::Node* parent, const std::string& path, const CentreOf& centre,
                                      float scale);
    // Standard placement of the wiring testers' full-face pictures: centre
    // (w/2 - 110, 864 - h/2), scale 0.7.
    static engine::Sprite* addFace(engine::Node* parent, const std::string& path);
    // The result picture blinks: with openedFromDetail set, a blink of its own
    // (one a second for an hour) starts and the flag is cleared; otherwise it
    // is shown exactly when the blink phase is on.
    static void blinkResult(engine::Sprite* picture, bool& openedFromDetail, bool blink);

    // The Q107 and Q108 displays' Value on the line 416 from x 165 (scale 0.55)
    // and Value2 on the line 104 from x 30 in four cells, pictures under
    // prefix ("Q107/", "Q108/"): ltgt_lt, ltgt_gt, seg/seg_N, seg/seg_dot.
    static void drawValue(engine::Node* canvas, const std::string& prefix, const std::string& value);
    static void drawValue2(engine::Node* canvas, const std::string& prefix, const std::string& value2,
                           std::size_t valueLength);

    // A second value's row of seven-segment digits: at most four digits after
    // a ">" picture, padded in front to four cells. Digits
    // stand centred at (left + pen + w/2, line - h/2) for their own unscaled
    // w x h; a digit moves the pen by w x advanceShare + advanceAdd, a blank
    // by blankStep while the first value is shorter than six bytes. Our digit
    // pictures leave no room for a point between them, so a point opens
    // pointRoom of its own: it stands centred between the two digits' pictures,
    // its centre pointDrop below line - its height / 2, and the next digit
    // follows pointRoom further on. The ">" picture, drawn at digitScale,
    // ends at gtRight, its centre gtDrop below the digits' centre.
    struct DigitRow {
        const char* prefix; // "Q107/", "Q108/": ltgt_gt.png, seg/seg_N.png, seg/seg_dot.png
        float left, line, digitScale;
        float advanceShare, advanceAdd, blankStep;
        float pointScale, pointRoom, pointDrop;
        float gtRight, gtDrop;
    };
    static void drawDigitRow(engine::Node* canvas, const DigitRow& row, const std::string& value,
                             std::size_t valueLength);
    // The text padded in front to four digit cells when it has three digits
    // or fewer.
    static std::string padToFourDigits(const std::string& text);
    static int countDigits(const std::string& text);

    // --- Measurement window -----------------------------------------------------
    // A result row of 448 x 48: "range" (32, 24), "resultButton" 128 wide at
    // centre x 128, "value1Button" and "value2Button" at centre x 256 and 384
    // (128 wide), or in a bare row 96 wide at 240 and 368 with "unit1" and
    // "unit2" labels at unitX[0] and unitX[1]. withAutoMark adds the "auto"
    // mark to the result button.
    struct ResultRowStyle {
        float unitX[2];
        bool withAutoMark;
    };
    static constexpr engine::Size RESULT_ROW{448, 48};
    static engine::ui::Layout* obtainResultRow(engine::ui::Layout* window, const std::string& name, bool bare,
                                               const ResultRowStyle& style,
                                               const btframework::MeasWindowTapCallback& onTap);
    // The texts of one result row: value buttons shown only with a unit.
    struct ResultTexts {
        std::string wiring, result, value1, unit1, value2, unit2;
    };
    static void fillResultRow(engine::ui::Layout* row, bool bare, const ResultTexts& texts, bool autoEntry);
    // A plate button of the window (nine-slice) with its "value" label.
    static engine::ui::Button* createPlate(const engine::Size& size, const btframework::MeasWindowTapCallback& onTap);
    static void setText(engine::Node* parent, const char* name, const std::string& text);
    static void setButtonText(engine::Node* row, const char* button, const std::string& text);
    static void setShown(engine::Node* parent, const char* name, bool shown);
    // Hides the named rows of the window that exist.
    static void hideRows(engine::ui::Layout* window, std::initializer_list<const char*> names);

    // The Result of a record that has one, else "".
    static std::string resultOf(const std::string& record);

    bool isWiringTester() override { return true; }

protected:
    WiringTester(const Identity& identity, const Tables& tables)
        : DrawingMeterModel({identity, tables.tag, tables.fields.latitude}), tables_(tables) {}

private:
    Tables tables_;
};
