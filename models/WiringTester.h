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
// Displays are built anew on every call; pictures are placed by their centres
// from their own unscaled size and named after their path (a missing picture
// is left out). A word taken from a record becomes part of a picture path
// only when it is a plain word (PictureName).

#include <functional>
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

    // A Result whose picture blinks: E or N not connected, N-E undecidable.
    static bool isBlinkingResult(const std::string& result);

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

    // Where a wiring tester's record keeps what its list shows: one row per
    // model, from the model's own field enum.
    struct ListFields {
        int function, result, value, unit, latitude, comment1, comment2, serial;
    };
    // The list cell of a column: date and time, the function, the result, the
    // value with its unit after a blank, with or without a location, the two
    // comments (wrapped) and the serial number, each only when the record
    // holds its field (the location: both coordinates); null otherwise.
    static engine::Node* createWiringListCell(const ListFields& at, const std::vector<std::string>& fields,
                                              const btframework::DataListColInfo* column, const engine::Size& cellSize);
    // The drawing list's function cell: field 3 of a drawing record of at
    // least four fields, wrapped; null for other columns, a shorter record or
    // an empty function, unless keepEmpty (an empty label then).
    static engine::Node* createDrawingFunctionCell(const std::vector<std::string>& fields,
                                                   const btframework::DataListColInfo* column,
                                                   const engine::Size& cellSize, bool keepEmpty);

    // --- Records ----------------------------------------------------------------
    // dateTimePrefix() + body + location + ",,," + serial + ",".
    static std::string wiringRecord(const std::string& body, btframework::BTDevice* device);
    // The two- and three-pole testers' lines ("<tag>" + fields): the record is
    // the payload with its first "Ohm" made "Ω"; the drawing record keeps the
    // tag and the first two fields. "" for a line of another tag, and for a
    // line the model's shapes drop (LineShapes).
    static std::string poleRecord(const std::string& line, const char* tag, const LineShapes::Table& shapes,
                                  btframework::BTDevice* device);
    static std::string poleDrawingRecord(const std::string& line, const char* tag, const LineShapes::Table& shapes,
                                         btframework::BTDevice* device);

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
    // a ">" picture ending at `left`, padded in front to four cells. Digits
    // stand centred at (left + pen + w/2, line - h/2) for their own unscaled
    // w x h; a digit moves the pen by w x advanceShare + advanceAdd, a blank
    // by blankStep while the first value is shorter than six bytes. Our digit
    // pictures leave no room for a point between them, so a point opens
    // pointRoom of its own: it stands centred between the two digits' pictures,
    // its centre pointDrop below line - its height / 2, and the next digit
    // follows pointRoom further on.
    struct DigitRow {
        const char* prefix; // "Q107/", "Q108/": ltgt_gt.png, seg/seg_N.png, seg/seg_dot.png
        float left, line, digitScale;
        float advanceShare, advanceAdd, blankStep;
        float pointScale, pointRoom, pointDrop;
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

    // The Result (field 3) of a record of more than three fields, else "".
    static std::string resultOf(const std::string& record);

    bool isWiringTester() override { return true; }

protected:
    WiringTester() = default;
};
