// Wiring testers and the phase checker: lines to records and drawing
// records, column indices, data-list cells and row heights, detail panels and
// report texts.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "ParseCases.h"
#include "engine/Label.h"
#include "models/DUVA108DAV.h"
#include "models/OVKQ109BT.h"
#include "models/RAZI108ZA.h"
#include "models/VORI107RE.h"

using modeltest::ModelTest;
using modeltest::ModelWithLink;
using modeltest::SERIAL;

namespace {

// Feeds raw lines to four models and compares the records they make as whole texts, then reads
// such records back through column indices, list cells, row heights, detail panels and report
// texts. The fields of the reading stand between the date and the location block, so the block
// begins at a different column in each model, and the expected indices follow from the number of
// payload fields. The last test leaves out the models' link and calls the parsers with a fixed
// stamp.
class WiringTesterRecordTest : public ModelTest {
protected:
    // PREFIX + body + location + ",,," + serial + ",".
    static std::string record(const std::string& body) {
        // The location follows the body with no comma in between, so a body has to bring its own
        // last comma.
        return std::string(PREFIX) + body + LOCATION + ",,," + SERIAL + ",";
    }
    // The text of the cell, "" for no cell.
    template <typename Model>
    static std::string cell(Model* model, const std::string& rec, int id) {
        const btframework::DataListColInfo column{"x", 1, engine::TextHAlignment::CENTER, id, true};
        // A dynamic_cast of null gives null, so a cell that was not made and a node that is no
        // label both read as the empty text.
        auto* label = dynamic_cast<engine::Label*>(model->createDataListContent(fields(rec), &column, {100, 40}));
        return label ? label->getString() : "";
    }
};

struct Case {
    const char* name;
    std::string line;
    std::string expected;
};

// The line gives the result after the first value, the record before it: F,A,V,R,B,V,X becomes
// F,R,A,V,B,V and an empty field, and the X is dropped. The reordering needs seven fields, so
// a,b,c,d,e,V keeps its order. Where a line holds both Ohm or START and a V, the rule for V gives
// way.
TEST_F(WiringTesterRecordTest, Q107LinesAreReorderedAndRewrittenByTheFirstRuleThatApplies) {
    ModelWithLink<VORI107RE> q107;
    const Case cases[] = {
        {"seven fields, last V split", "VORI107RE,F,A,V,R,B,V,X", record("F,R,A,V,B,V,,")},
        {"tag alone", "VORI107RE,", record("")},
        {"start marker", "VORI107RE,START", record("START,,")},
        {"Ohm wins over V", "VORI107RE,F,A,V,R,B,Ohm,X", record("F,R,A,V,B,Ω,,")},
        {"START wins over V", "VORI107RE,START,V", record("START,V,,")},
        {"END inside a word", "VORI107RE,TRENDV,1,2,3,4,5,6", record("TRENDV,3,1,2,4,5,,,")},
        {"six fields kept", "VORI107RE,a,b,c,d,e,V", record("a,b,c,d,e,V,")},
        {"tag after position 0", " VORI107RE,F,A,V,R,B,V,X", ""},
        {"other model", "RAZI108ZA,3P,正常", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(q107.record(c.line), c.expected) << c.name;
    // Two fields before the body, seven of the body, two of the location, two empty ones, the
    // serial and the empty one after the last comma make fifteen.
    EXPECT_EQ(MeterModel::splitFields(q107.record("VORI107RE,F,A,V,R,B,V,X")).size(), 15u);

    const std::string drawing = std::string("VORI107RE,") + PREFIX;
    // A drawing record begins with the tag, keeps the wiring and the result and drops the values.
    // For this model it ends with the serial, without the closing comma that the other two drawing
    // records below have.
    EXPECT_EQ(q107.drawing("VORI107RE,3W,101,V,正常,1.5,V,"), drawing + "3W,正常,," + LOCATION + ",,," + SERIAL);
    EXPECT_EQ(q107.drawing("VORI107RE,START"), drawing + "START,," + LOCATION + ",,," + SERIAL);
    EXPECT_EQ(q107.drawing("xVORI107RE,START"), "");
}

TEST_F(WiringTesterRecordTest, Q108AndR108UCopyThePayloadWithItsFirstOhmAsOmega) {
    ModelWithLink<RAZI108ZA> q108;
    ModelWithLink<DUVA108DAV> r108;
    EXPECT_EQ(q108.record("RAZI108ZA,3P,R,12,Ohm,1.5,V,I,M,L,"), record("3P,R,12,Ω,1.5,V,I,M,L,"));
    // The first Ohm of the line is what counts, not the first unit field: here V stands in the
    // first unit and the Ohm of the second value is rewritten.
    EXPECT_EQ(q108.record("RAZI108ZA,3P,正常,1,V,2,Ohm,,,,"), record("3P,正常,1,V,2,Ω,,,,"));
    EXPECT_EQ(fields(q108.record("RAZI108ZA,3P,R,12,V,1.5,V,I,M,L,")).size(), 17u);
    // A reading cut short, or whose value holds a byte of no value, makes no record.
    EXPECT_EQ(q108.record("RAZI108ZA,3P,正常,101,V,1.5,V,,"), "");
    EXPECT_EQ(q108.record("RAZI108ZA,2P,正常,1\r01,V,,,,,,"), "");
    EXPECT_EQ(q108.drawing("RAZI108ZA,3P,正常,101"), "");
    EXPECT_EQ(q108.record("RAZI108ZA,START"), record("START")); // no marker form: the latitude runs on
    EXPECT_EQ(q108.record(" RAZI108ZA,3P"), "");
    // This line has as many fields as the one refused above, so the number of fields alone does
    // not decide.
    EXPECT_EQ(q108.drawing("RAZI108ZA,F,R,A"),
              std::string("RAZI108ZA,") + PREFIX + "F,R,," + LOCATION + ",,," + SERIAL + ",");
    // A missing result leaves its field empty, which keeps the location at the same column.
    EXPECT_EQ(q108.drawing("RAZI108ZA,F"),
              std::string("RAZI108ZA,") + PREFIX + "F,,," + LOCATION + ",,," + SERIAL + ",");

    // The tag of these lines ends in a blank before the comma, and it has to stand at position 0.
    // The class name DUVA108DAV is not accepted in its place.
    const Case cases[] = {
        {"fifteen fields", "OVKQ108A ,W,R,a,Ohm,b,c,d,e,f,g,h,i,j,k,l,", record("W,R,a,Ω,b,c,d,e,f,g,h,i,j,k,l,")},
        {"second Ohm kept", "OVKQ108A ,W,R,a,Ohm,b,Ohm,", record("W,R,a,Ω,b,Ohm,")},
        {"tag alone", "OVKQ108A ,", record("")},
        {"no blank before the comma", "OVKQ108A,3P,正常,", ""},
        {"the device-name key is no tag", "DUVA108DAV,3P,正常,", ""},
        {"tag after position 0", "xOVKQ108A ,3P", ""},
        {"shorter than the tag", "OVKQ108A", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(r108.record(c.line), c.expected) << c.name;
    EXPECT_EQ(fields(r108.record("OVKQ108A ,W,R,a,Ohm,b,c,d,e,f,g,h,i,j,k,l,")).size(), 23u);
    EXPECT_EQ(r108.record("OVKQ108A ,3P,正常,230,V,"), ""); // cut short
    EXPECT_EQ(r108.drawing("OVKQ108A ,3P,正常,230,V,,,,,,,,,,,,"),
              std::string("OVKQ108A ,") + PREFIX + "3P,正常,," + LOCATION + ",,," + SERIAL + ",");
}

TEST_F(WiringTesterRecordTest, Q109AddsTheLocationBlockAfterThePayload) {
    ModelWithLink<OVKQ109BT> q109;
    const std::string delta = "Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,";
    EXPECT_EQ(q109.record("OVKQ109BT," + delta), record(delta + ","));
    // The payload ends in a comma and the record adds another, which makes thirteen body fields: 2
    // + 13 + 6 is 21.
    EXPECT_EQ(fields(q109.record("OVKQ109BT," + delta)).size(), 21u);
    // An empty payload still gets the added comma and so counts as one empty field: 2 + 1 + 6 is
    // 9.
    EXPECT_EQ(fields(q109.record("OVKQ109BT,")).size(), 9u);
    // The comma belongs to the tag, so the bare name is refused.
    EXPECT_EQ(q109.record("OVKQ109BT"), "");
    EXPECT_EQ(q109.record("xOVKQ109BT," + delta), "");
    // No drawing mode: the line comes back as it is.
    EXPECT_EQ(q109.drawing("OVKQ109BT," + delta), "OVKQ109BT," + delta);
    EXPECT_EQ(q109.model->getDrawingDataListColInfo(), nullptr);
    // Without a drawing list even id 10, which finds column 0 in a normal record, has no column.
    EXPECT_EQ(q109.model->getDrawingRecordColumnIndex(10), -1);
}

TEST_F(WiringTesterRecordTest, CommonColumnIdsFindTheLocationBlock) {
    ModelWithLink<VORI107RE> q107;
    ModelWithLink<RAZI108ZA> q108;
    ModelWithLink<DUVA108DAV> r108;
    ModelWithLink<OVKQ109BT> q109;
    const struct {
        btframework::ModelDelegate* model;
        int latitude;
    } rows[] = {{q107.model, 9}, {q108.model, 11}, {r108.model, 17}, {q109.model, 15}};
    // The latitude follows two leading fields and the payload: 2 + 7 is 9, 2 + 9 is 11, 2 + 15 is
    // 17 and 2 + 13 is 15. Id 70 lies four columns further on, past the longitude and two empty
    // fields, at the serial.
    for (const auto& r : rows) {
        EXPECT_EQ(r.model->getRecordColumnIndex(10), 0) << r.model->modelID;
        EXPECT_EQ(r.model->getRecordColumnIndex(20), 1) << r.model->modelID;
        EXPECT_EQ(r.model->getRecordColumnIndex(30), r.latitude) << r.model->modelID;
        EXPECT_EQ(r.model->getRecordColumnIndex(70), r.latitude + 4) << r.model->modelID;
        EXPECT_EQ(r.model->getRecordColumnIndex(80), -1) << r.model->modelID;
    }
    // In a drawing record the tag, the two leading fields, the wiring, the result and an empty
    // field come first, so the latitude is at 6 instead of 11.
    EXPECT_EQ(q108.model->getDrawingRecordColumnIndex(30), 6);
    // Id 80 has no column in the normal records but finds the result in a drawing record.
    EXPECT_EQ(r108.model->getDrawingRecordColumnIndex(80), 4);
}

TEST_F(WiringTesterRecordTest, ListCellsShowTheirFieldsOrNothing) {
    ModelWithLink<VORI107RE> q107;
    const std::string rec = q107.record("VORI107RE,3W,101,V,正常,1.5,V,");
    EXPECT_EQ(cell(q107.model, rec, 10), "2024/03/05\n07:08:09");
    EXPECT_EQ(cell(q107.model, rec, 20), "3W");
    EXPECT_EQ(cell(q107.model, rec, 30), "正常");
    EXPECT_EQ(cell(q107.model, rec, 40), "101 V");
    // The cell tells whether there is a location, not the coordinates themselves.
    EXPECT_EQ(cell(q107.model, rec, 50), MeterModel::localized("datalist.with"));
    EXPECT_EQ(cell(q107.model, rec, 80), SERIAL);
    EXPECT_EQ(cell(q107.model, rec, 60), ""); // empty comment: no cell
    EXPECT_EQ(cell(q107.model, rec, 90), "");
    EXPECT_EQ(cell(q107.model, "a,b", 20), "");
    // The location goes into the record when the line is parsed, so it has to be cleared before
    // the next record is made; rec keeps the old one.
    setLocation(std::nullopt, std::nullopt);
    const std::string dashed = q107.record("VORI107RE,3W,101,V,正常,1.5,V,");
    EXPECT_EQ(cell(q107.model, dashed, 50), MeterModel::localized("datalist.without")) << dashed;
    std::string negative = rec;
    // A coordinate that begins with a minus sign must not be taken for a missing location.
    negative.replace(negative.find("35.5"), 4, "-1.5");
    EXPECT_EQ(cell(q107.model, negative, 50), MeterModel::localized("datalist.with"));
}

// An added text line multiplies the height by 1.2247, the root of 1.5: 40 becomes about 49 for two
// lines and 60 for three. The expected value is cut to float after each step, like a height worked
// out step by step.
TEST_F(WiringTesterRecordTest, R108UOnePhaseValuesTakeALineEachAndGrowTheRow) {
    ModelWithLink<DUVA108DAV> r108;
    auto rec = [&](const std::string& payload) { return r108.record("OVKQ108A ," + payload); };
    // In the second row both L1-E and L2-E have 101 V but one ON is missing, and the line without
    // it is left out. The wiring name counts in upper case: 1p gives a single value and the plain
    // height.
    const struct {
        const char* name;
        std::string record;
        float height;
        std::string value;
    } rows[] = {
        {"both live", rec("1P,正常,230,V,101,V,101,V,,,,,,ON,ON,"),
         float(float(40 * 1.224744871391589) * 1.224744871391589), "L1-L2:  230 V\nL1-E:    101 V\nL2-E:   101 V"},
        {"L1-E only", rec("1P,正常,2,V,101,V,101,V,,,,,,,ON,"), float(40 * 1.224744871391589),
         "L1-L2:      2 V\nL1-E:    101 V"},
        {"lower-case 1p", rec("1p,正常,230,V,,,,,,,,,,ON,ON,"), 40, "230 V"},
        {"three-wire", rec("3P,正常,101,V,,,,,1.5,V,,,,,,"), 40, "101 V"},
        {"short record", "a,b,1P,d", 40, ""},
    };
    for (const auto& r : rows) {
        EXPECT_FLOAT_EQ(r108.model->getDataListHeight(fields(r.record), 40), r.height) << r.name;
        EXPECT_EQ(cell(r108.model, r.record, 40), r.value) << r.name;
    }
    // VOLT is a measuring mode and no verdict, so the result cell shows a dash for it.
    EXPECT_EQ(cell(r108.model, rec("3P,VOLT,101,V,100,V,1.2,V,,,,,,,,"), 30), "-");
    EXPECT_EQ(cell(r108.model, rec("3P,E未接続,101,V,,,,,,,,,,,,"), 30), "E未接続");
}

TEST_F(WiringTesterRecordTest, Q109CellsShowPairsForItsWiringKindsOnly) {
    ModelWithLink<OVKQ109BT> q109;
    auto rec = [&](const std::string& payload) { return q109.record("OVKQ109BT," + payload); };
    const std::string delta = rec("Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,");
    const std::string single = rec("単相,,101,V,100,V,,,5,Ohm,,,");
    const std::string other = rec(",正常,1,V,2,V,3,V,4,V,正相,,");
    EXPECT_EQ(cell(q109.model, delta, 50), "R-S 201V\nS-T 203V\nT-R 200V\nS-E 0.4V");
    // The third pair is empty for this wiring and is passed over, and the unit stays Ohm as it was
    // sent.
    EXPECT_EQ(cell(q109.model, single, 50), "L-N 101V\nL-E 100V\nN-E 5Ohm");
    // Without a known wiring kind the pairs have no names, so nothing is shown although the values
    // are there.
    EXPECT_EQ(cell(q109.model, other, 50), "");
    EXPECT_EQ(cell(q109.model, other, 20), "");
    EXPECT_EQ(cell(q109.model, delta, 20), "Δ結線");
    // An empty result gives a dash, whereas an empty wiring kind gives no cell.
    EXPECT_EQ(cell(q109.model, single, 40), "-");
    EXPECT_EQ(cell(q109.model, delta, 30), "正相");
    // The row is half as high again even when the values cell stays empty.
    EXPECT_FLOAT_EQ(q109.model->getDataListHeight(fields(other), 40), 60);
    setLocation(std::nullopt, std::nullopt);
    EXPECT_EQ(cell(q109.model, rec("単相,正常,1,V,2,V,,,3,V,正相,,"), 60), MeterModel::localized("datalist.without"));
}

TEST_F(WiringTesterRecordTest, DetailPanelsOpenTheSelfRunningBlinkAndReadOnlyWhatIsThere) {
    ModelWithLink<VORI107RE> q107;
    ModelWithLink<DUVA108DAV> r108;
    ModelWithLink<OVKQ109BT> q109;
    const engine::Size size(400, 300);
    auto* panel = q107.model->createMeasDetail(fields(q107.record("VORI107RE,3W,101,V,N-E判定不可,1.5,V,")), size);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(VORI107RE::detailOpened());
    EXPECT_EQ(panel->getChildrenCount(), 2u);
    EXPECT_NE(q107.model->createMeasDetail(fields("a,b"), size), nullptr); // a short record shows nothing

    auto* volt = r108.model->createMeasDetail(fields(r108.record("OVKQ108A ,3P,VOLT,101,V,,,,,,,,,,,,")), size);
    ASSERT_NE(volt, nullptr);
    // The VOLT record has no result to explain, so the panel exists but holds nothing.
    EXPECT_EQ(volt->getChildrenCount(), 0u);

    auto* phase =
        q109.model->createMeasDetail(fields(q109.record("OVKQ109BT,Δ結線,正常,1,V,2,V,3,V,4,V,正相,,")), size);
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->getChildrenCount(), 3u);
    EXPECT_TRUE(OVKQ109BT::detailOpened());
    // Even a list cell for a record too short to show clears the flag. A cell built between
    // opening the detail and drawing its display would therefore put the blink back on the timer.
    cell(q109.model, "a,b", 10);
    EXPECT_FALSE(OVKQ109BT::detailOpened());
}

TEST_F(WiringTesterRecordTest, ReportTextIsTheResultOfARecordOfMoreThanThreeFields) {
    ModelWithLink<RAZI108ZA> q108;
    ModelWithLink<DUVA108DAV> r108;
    ModelWithLink<OVKQ109BT> q109;
    // The pointers have three different types, and the braced list of a range loop needs a single
    // one, hence the casts to the common base.
    for (btframework::ModelDelegate* model :
         {static_cast<btframework::ModelDelegate*>(q108.model), static_cast<btframework::ModelDelegate*>(r108.model),
          static_cast<btframework::ModelDelegate*>(q109.model)}) {
        // The result is the fourth field, after the two leading ones and the wiring, so a record
        // of three fields has no text to give.
        EXPECT_EQ(model->getReportText("a,b,c,正常", true, 0), "正常") << model->modelID;
        EXPECT_EQ(model->getReportText("a,b,c", true, 0), "") << model->modelID;
        EXPECT_EQ(model->getReportText("", false, 2), "") << model->modelID;
    }
    // The report takes VOLT as it stands, unlike the list cell, which shows a dash for it.
    EXPECT_EQ(r108.model->getReportText(r108.record("OVKQ108A ,3P,VOLT,101,V,,,,,,,,,,,,"), true, 0), "VOLT");
}

} // namespace

// The line parsers alone: a line in, the record's parts or a refusal out, one
// table per model, stamped with a fixed stamp (no host, clock or link).
TEST(WiringLineParserTest, EachModelsTablesParseItsLinesAndRefuseTheRest) {
    using modeltest::ParseCase;
    using modeltest::STAMP;
    using modeltest::STAMP_BLOCK;
    // Held as a std::string so that + can join it to the literals. The body follows it directly,
    // so the stamp's text has to end with its own comma.
    const std::string at = STAMP.dateTime;
    const struct {
        const WiringTester::Tables& tables;
        // An empty expected text stands for a refused line.
        std::vector<ParseCase> records, drawings;
    } models[] = {
        {VORI107RE::tables(),
         {{"reordered, last V split", "VORI107RE,3W,230,V,正常,1.5,V,0",
           at + "3W,正常,230,V,1.5,V,," + STAMP_BLOCK + ","},
          {"Ohm gives the Noise field", "VORI107RE,3W,2,V,正常,0.5,Ohm,0",
           at + "3W,正常,2,V,0.5,Ω,," + STAMP_BLOCK + ","},
          {"start marker", "VORI107RE,START", at + "START,," + STAMP_BLOCK + ","},
          {"cut short", "VORI107RE,3W,230,V,正常,1.5", ""},
          {"value of no value text", "VORI107RE,3W,2\r30,V,正常,1.5,V,0", ""},
          {"another tag", "RAZI108ZA,3W,230,V,正常,1.5,V,0", ""}},
         {{"function and result", "VORI107RE,3W,230,V,正常,1.5,V,0", "VORI107RE," + at + "3W,正常,," + STAMP_BLOCK},
          {"start marker", "VORI107RE,START", "VORI107RE," + at + "START,," + STAMP_BLOCK},
          {"cut short", "VORI107RE,3W,230", ""}}},
        {RAZI108ZA::tables(),
         {{"first Ohm as Ω", "RAZI108ZA,3P,正常,12,Ohm,1.5,Ohm,,OFF,,",
           at + "3P,正常,12,Ω,1.5,Ohm,,OFF,," + STAMP_BLOCK + ","},
          {"no marker form", "RAZI108ZA,START", at + "START" + STAMP_BLOCK + ","},
          {"cut short", "RAZI108ZA,3P,正常,101,V,1.5,V,,", ""},
          {"tag after position 0", " RAZI108ZA,3P,正常,12,V,1.5,V,,OFF,,", ""}},
         {{"function and result", "RAZI108ZA,2P,正常,12,V,,,,,,", "RAZI108ZA," + at + "2P,正常,," + STAMP_BLOCK + ","},
          {"cut short", "RAZI108ZA,2P,正常,12", ""}}},
        {DUVA108DAV::tables(),
         {{"payload as it comes", "OVKQ108A ,3P,正常,230,V,,,,,>20.0,V,,,,,,",
           at + "3P,正常,230,V,,,,,>20.0,V,,,,,," + STAMP_BLOCK + ","},
          {"the device-name key is no tag", "DUVA108DAV,3P,正常,230,V,,,,,>20.0,V,,,,,,", ""},
          {"cut short", "OVKQ108A ,3P,正常,230,V,", ""}},
         {{"wiring and result", "OVKQ108A ,1P,正常,230,V,,,,,,,,,,,,",
           "OVKQ108A ," + at + "1P,正常,," + STAMP_BLOCK + ","}}},
        {OVKQ109BT::tables(),
         {{"payload and its comma", "OVKQ109BT,Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,",
           at + "Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,," + STAMP_BLOCK + ","},
          {"value of no value text", "OVKQ109BT,単相,正常,2x1,V,203,V,200,V,0.4,V,正相,,", ""}},
         {{"no drawing mode", "OVKQ109BT,Δ結線,正常,201,V,203,V,200,V,0.4,V,正相,,", ""}}},
    };
    for (const auto& m : models) {
        // The parser returns the parts without time or place; stamped puts them together with the
        // fixed stamp. A refusal has to stay empty there and must not become a record made of the
        // stamp alone.
        for (const auto& c : m.records)
            EXPECT_EQ(MeterModel::stamped(WiringTester::parseRecord(m.tables, c.line), STAMP), c.record)
                << m.tables.tag << " " << c.name;
        // For OVKQ109BT the parser refuses the drawing, while the model's own drawing call in the
        // test further up hands the line back unchanged.
        for (const auto& c : m.drawings)
            EXPECT_EQ(MeterModel::stamped(WiringTester::parseDrawing(m.tables, c.line), STAMP), c.record)
                << m.tables.tag << " drawing " << c.name;
    }
}
