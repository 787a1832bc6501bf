// Model Q113's reading lines become records (live) and drawing records
// (drawing mode): one table row per line form, with the boundary rows of
// each function (a line that just fits, one field short, START and END
// lines, marker words inside a value), then the RCD auto sequence with its
// DC 6 mA steps and EV mode, and the simulator's session.

#include <gtest/gtest.h>

#include <set>

#include "FaceItems.h"
#include "InstallationTestSupport.h"
#include "core/LocalizedString.h"
#include "core/ModelDelegate.h"
#include "models/InstallationLineConverter.h"
#include "models/OVKQ113BT.h"
#include "models/OVKQ113BTRecords.h"
#include "sim/OVKQ113BTSimulator.h"

namespace {

using modeltest::DrawingCase;
using modeltest::LineCase;

using modeltest::SERIAL;
using R = OVKQ113BTRecords;

// The empty body only ties the shared fixture to this model. The `meter` that turns lines into
// records, `head()` and `setLocation()` are inherited from the base, so a change there reaches all
// the TEST_F cases below.
class OVKQ113BTRecordsTest : public modeltest::InstallationTest<OVKQ113BT> {};

// RCD line fields 2 to 15 (mains, wiring, UL, mode, IΔn, type, phase, time left, spare).
#define RCD_HEAD(mode, type, phase, left)                                                                              \
    "OVKQ113BT,RCD,MEAS,230,V,50.0,Hz,OK,OK,OK,50," mode ",30mA," type "," phase "," left ","
// Counted without the tag, the head fills fields 0 to 15 and ends in a comma, so a row's own text
// starts at field 16. A HIGH reading then needs 21 fields and an ATT reading 25; the OneShort rows
// stop at 20 and 24. An empty `limit` gives OFF in the record and drops the 1.44, while PASS gives
// `PASS;1.44`. Both HIGH rows carry the unit A, yet 1.25 becomes `1.25k` and 125 stays plain, so
// the suffix does not come from the unit field.
#define LOOP_HEAD(word, limit) "OVKQ113BT," word ",MEAS,230,V,50.0,Hz,OK,OK,OK," limit ",B16,L-PE,3P,1.44,L-PE,NO TRIP,"
// Record fields 18 to 26 of an RCD record with RCD_HEAD (the type field as given).
#define RCD_SHARED(mode, type) "230,50.0,OK,OK,OK,50," mode ",30mA," type

// The columns are row name, input line, expected record and raw flag. The expected text leaves out
// the head, and an empty one means that the line makes no record. Raw marks an end line that comes
// back with just its tag cut off. Field counts in the row names leave out the tag too:
// `EARTH,MEAS,2W,12.5,Ω` is five. A record puts the reading before the settings, so that line
// becomes `12.5,2W`, and a live value, when there is one, goes last. A new row should keep its
// boundary partner: the shortest line that works and the same line one field shorter.
const LineCase LINE_CASES[] = {
    {"VoltsJustFits", "OVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "VOLTS,MEAS,230,50.0,229,1", false},
    {"VoltsOneShort", "OVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V", "", false},
    {"VoltsStartMakesNone", "OVKQ113BT,VOLTS,START,230,V,50.0,Hz,229,V,1,V", "", false},
    {"VoltsEndIsARecord", "OVKQ113BT,VOLTS,END,230,V,50.0,Hz,229,V,1,V", "VOLTS,END,230,50.0,229,1", false},
    {"TagAlone", "OVKQ113BT,", "", false},
    {"TagWithoutComma", "OVKQ113BT", "", false},
    {"CharacterBeforeTag", "xOVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "", false},
    {"OtherModelsTag", "OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "", false},
    {"UnknownWord", "OVKQ113BT,LOOP,MEAS,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", "", false},
    {"PhaseJustFits", "OVKQ113BT,PHASE,MEAS,400,V,50.0,Hz,401,V,399,V,1.2.3", "PHASE,MEAS,1.2.3,400,50.0,401,399",
     false},
    {"PhaseOneShort", "OVKQ113BT,PHASE,MEAS,400,V,50.0,Hz,401,V,399,V", "", false},
    {"PhaseStartMakesNone", "OVKQ113BT,PHASE,START,400,V,50.0,Hz,401,V,399,V,1.2.3", "", false},
    {"EarthWithLive", "OVKQ113BT,EARTH,MEAS,2W,12.5,Ω,0.0,V", "EARTH,MEAS,12.5,2W,0.0", false},
    {"EarthOfFiveHasNoLive", "OVKQ113BT,EARTH,MEAS,2W,12.5,Ω", "EARTH,MEAS,12.5,2W", false},
    {"EarthStartIsARecord", "OVKQ113BT,EARTH,START,2W,", "EARTH,START,,2W", false},
    {"EarthOneShort", "OVKQ113BT,EARTH,MEAS", "", false},
    {"EarthEndComesBackRaw", "OVKQ113BT,EARTH,END,2W", "EARTH,END,2W", true},
    {"ContWithLive", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PASS,0.12,Ω,0.0,V",
     "CONT,MEAS,0.12,OFF,ON,2.00:PASS,200mA,0.0", false},
    {"ContOfNineHasNoLive", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PASS,0.12,Ω",
     "CONT,MEAS,0.12,OFF,ON,2.00:PASS,200mA", false},
    {"ContOneShort", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PASS", "", false},
    {"ContValuesKeepTheirBlanks", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PASS,  0.12,Ω",
     "CONT,MEAS,  0.12,OFF,ON,2.00:PASS,200mA", false},
    // Only the status makes an end line: a value holding "END" stays a reading.
    {"ContValueHoldingEndIsAReading", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PENDING,0.12,Ω",
     "CONT,MEAS,0.12,OFF,ON,2.00:PENDING,200mA", false},
    {"InsuMeasuring", "OVKQ113BT,INSU,MEAS,500V,1.0,PASS,520,MΩ,515,V,0:30,480,MΩ,1.08,1.25",
     "INSU,MEAS,520,515,0:30,480,1.08,1.25,500V,1.0:PASS", false},
    {"InsuStandbyMovesTheVoltage", "OVKQ113BT,INSU,STBY,500V,1.0,PASS,520,MΩ,515,V,0:30,480,MΩ,1.08,1.25",
     "INSU,STBY,520,,0:30,480,1.08,1.25,500V,1.0:PASS,515", false},
    {"InsuOneShort", "OVKQ113BT,INSU,MEAS,500V,1.0,PASS,520,MΩ,515,V,0:30,480,MΩ,1.08", "", false},
    {"SpdDcOnly", "OVKQ113BT,SPD,MEAS,512,V", "SPD,MEAS,512", false},
    {"SpdWithAc", "OVKQ113BT,SPD,MEAS,512,V,230,V", "SPD,MEAS,512,230", false},
    {"SpdStandbyWithLive", "OVKQ113BT,SPD,STBY,512,V,230,V,245,V", "SPD,STBY,512,230,245", false},
    {"SpdLiveWithoutUnit", "OVKQ113BT,SPD,STBY,512,V,230,V,245", "SPD,STBY,512,230,245", false},
    {"SpdOneShort", "OVKQ113BT,SPD,MEAS", "", false},
    {"LoopHighKiloAndLimit", LOOP_HEAD("HIGH", "PASS") "0.35,Ω,1.25,A,0",
     "LOOP HIGH,MEAS,0.35,1.25k,,,0,230,50.0,OK,OK,OK,PASS;1.44,B16,L-PE  3P,L-PE NO TRIP", false},
    {"LoopHighWholeAmperesNoLimit", LOOP_HEAD("HIGH", "") "0.35,Ω,125,A,0",
     "LOOP HIGH,MEAS,0.35,125,,,0,230,50.0,OK,OK,OK,OFF,B16,L-PE  3P,L-PE NO TRIP", false},
    {"LoopHighOneShort", LOOP_HEAD("HIGH", "") "0.35,Ω,125,A", "", false},
    {"LoopAtt", LOOP_HEAD("ATT", "") "0.41,Ω,560,A,0.57,kA,0.40,Ω,1",
     "LOOP ATT,MEAS,0.41,560,0.57k,0.40,1,230,50.0,OK,OK,OK,OFF,B16,L-PE  3P,L-PE,NO TRIP", false},
    {"LoopAttOneShort", LOOP_HEAD("ATT", "") "0.41,Ω,560,A,0.57,kA,0.40,Ω", "", false},
    {"LoopEndComesBackRaw", "OVKQ113BT,ATT,END", "ATT,END", true},
    {"RcdTripTime", RCD_HEAD("x1", "TYPE AC", "0°(+)", "30") ",18,ms,W",
     "RCD,MEAS,18ms,,,,,,,,30," RCD_SHARED("x1", "TYPE AC") ",0°(+),W", false},
    // An 18-field line has no field 18: the flag stays empty, nothing is read past the end.
    {"RcdOfEighteenFieldsHasNoFlag", RCD_HEAD("x1", "TYPE AC", "0°(+)", "") ",18,ms",
     "RCD,MEAS,18ms,,,,,,,,," RCD_SHARED("x1", "TYPE AC") ",0°(+),", false},
    {"RcdOneShort", RCD_HEAD("x1", "TYPE AC", "0°(+)", "") ",18", "", false},
    {"RcdTooLongATimeLeft", RCD_HEAD("x1", "TYPE AC", "0°(+)", "31") ",18,ms,",
     "RCD,MEAS,18ms,,,,,,,,," RCD_SHARED("x1", "TYPE AC") ",0°(+),", false},
    {"RcdNegativeTimeLeft", RCD_HEAD("x1", "TYPE AC", "0°(+)", "-1") ",18,ms,",
     "RCD,MEAS,18ms,,,,,,,,," RCD_SHARED("x1", "TYPE AC") ",0°(+),", false},
    {"RcdTimeLeftWithoutDigits", RCD_HEAD("x1", "TYPE AC", "0°(+)", "--") ",18,ms,",
     "RCD,MEAS,18ms,,,,,,,,--," RCD_SHARED("x1", "TYPE AC") ",0°(+),", false},
    {"RcdRamp", RCD_HEAD("RAMP", "TYPE A", "180°(-)", "0") ",21,mA,",
     "RCD RAMP,MEAS,21mA,,,,,,,,0," RCD_SHARED("RAMP", "TYPE A") ",180°(-),", false},
    {"RcdRampInLowerCaseIsPlainRcd", RCD_HEAD("ramp", "TYPE A", "180°(-)", "0") ",21,mA,",
     "RCD,MEAS,21mA,,,,,,,,0," RCD_SHARED("ramp", "TYPE A") ",180°(-),", false},
    {"RcdUcHasNoTypeOrPhase", RCD_HEAD("Uc", "TYPE AC", "0°(+)", "0") ",12.0,V,F",
     "RCD Uc,MEAS,12.0V,,,,,,,,0," RCD_SHARED("Uc", "") ",,F", false},
    {"RcdAutoShortForm", RCD_HEAD("AUTO", "TYPE AC", "0°", "") ",12,ms,14,ms,16,ms,17,ms,21,ms,22,ms,,W",
     "RCD AUTO,MEAS,,,12ms,14ms,16ms,17ms,21ms,22ms,," RCD_SHARED("AUTO", "TYPE AC") ",,W", false},
    {"RcdAutoLongForm", RCD_HEAD("AUTO", "TYPE EV", "0°", "") ",12,ms,14,ms,16,ms,17,ms,21,ms,22,ms,,W,8,ms,9,ms",
     "RCD AUTO,MEAS,8ms,9ms,12ms,14ms,16ms,17ms,21ms,22ms,," RCD_SHARED("AUTO", "TYPE EV") ",,W", false},
    {"RcdAutoOfTwentyNine", RCD_HEAD("AUTO", "TYPE AC", "0°", "") ",12,ms,14,ms,16,ms,17,ms,21,ms,22,ms,", "", false},
    {"RcdEndLineComesBackRaw", "OVKQ113BT,RCD,END", "RCD,END", true},
};

// RCD records have eight result slots before the time left. A single reading takes the first slot;
// the automatic sequence puts its two DC results in slots 0 and 1 and the six x-step results in 2
// to 7, so the short form leaves the first two empty. The time left is kept at 0 and 30 and
// emptied at -1 and 31, while text without digits such as `--` passes through unchanged.
TEST_F(OVKQ113BTRecordsTest, LinesBecomeRecordsAfterTheirFunctionsLayout) {
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.name);
        // The head is put in front only where a real record is expected. With it, a raw end line
        // or an empty result could not match.
        const std::string expected = c.raw || !*c.expected ? c.expected : head() + c.expected;
        const std::string record = meter.record(c.line);
        EXPECT_EQ(record, expected);
        const auto fields = MeterModel::splitFields(record);
        // The text comparison alone would accept a row whose expected text has the same comma too
        // many or too few as the record. Counting against `RCD_FIELDS` catches that, because
        // plain, RAMP, Uc and AUTO records share one width and leave unused places empty. The
        // first two conditions must come first: a raw `RCD,END` has no head, and an empty record
        // has no function field to index.
        if (!c.raw && *c.expected && fields[R::FUNCTION].rfind("RCD", 0) == 0) {
            EXPECT_EQ(fields.size(), R::RCD_FIELDS);
        }
    }
}

// The surge protector's face shows the live voltage of a standby line in its
// upper readout, read from the record field the line converter fills.
TEST_F(OVKQ113BTRecordsTest, AStandbySurgeLineShowsItsLiveVoltageOnTheFace) {
    // The three voltages differ on purpose. Only the live field holds 245, so finding it on the
    // face cannot be mistaken for the DC value 512 or the AC value 230.
    const std::string live = meter.record("OVKQ113BT,SPD,STBY,512,V,230,V,245,V");
    EXPECT_TRUE(facetest::holds(facetest::itemsOf(meter.model->createDisplay(live, false, 0)), "245"));
}

// Emptying the window texts is a side effect of reading a start line and does not depend on a
// record coming out: the VOLTS start makes none and the EARTH start makes one, yet both empty the
// texts. `RESTART` contains the marker word but stands in a result field, so the texts stay.
TEST_F(OVKQ113BTRecordsTest, StartLinesEmptyTheKeptWindowTextsAndMarkerWordsInValuesDoNot) {
    struct Case {
        const char* line;
        bool empties;
    } cases[] = {
        {"OVKQ113BT,VOLTS,START,230,V,50.0,Hz,229,V,1,V", true},
        {"OVKQ113BT,EARTH,START,2W,", true},
        {"OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,RESTART,0.12,Ω", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // This is a reference to the model's own texts, not a copy, so the checks after `record()`
        // see what the call did to them.
        InstallationWindow::Texts& w = meter.model->windowTexts();
        // All six texts are filled again for each case. Without this, the texts emptied by one
        // case would still be empty in the next, and the CONT row could not show that they are
        // kept.
        w.minMax.minValue = w.minMax.minUnit = w.minMax.maxValue = w.minMax.maxUnit = "x";
        w.shownTextWithUnit = w.shownText = "x";
        meter.record(c.line);
        // The six texts must go together. A start line that emptied the minimum but left the
        // maximum would fail here.
        for (const std::string* kept : {&w.minMax.minValue, &w.minMax.minUnit, &w.minMax.maxValue, &w.minMax.maxUnit,
                                        &w.shownTextWithUnit, &w.shownText})
            EXPECT_EQ(kept->empty(), c.empties);
    }
}

// `markerOf` gets a finished record, headed or raw, and has to find the status in both forms. A
// search for the word anywhere in the text would report a start or an end for the serial
// `STARTEND7`, although that record's status is MEAS.
TEST_F(OVKQ113BTRecordsTest, OnlyTheStatusMakesAMarkerForTheMeasurementContext) {
    using M = btframework::ModelDelegate;
    struct Case {
        std::string record;
        int marker;
    } cases[] = {
        {meter.record("OVKQ113BT,EARTH,START,2W,"), M::MARKER_START},
        {meter.record("OVKQ113BT,VOLTS,END,230,V,50.0,Hz,229,V,1,V"), M::MARKER_END},
        {meter.record("OVKQ113BT,RCD,END"), M::MARKER_END},
        {meter.record("OVKQ113BT,SPD,MEAS,512,V,230,V"), M::MARKER_NONE},
        // Serial numbers taken from a Bluetooth name may hold any word.
        {"2024/03/05,07:08:09,35.5,139.2,,,STARTEND7,SPD,MEAS,512", M::MARKER_NONE},
        {"2024/03/05,07:08:09,35.5,139.2,,,SAVE1,SPD,MEAS,512", M::MARKER_NONE},
    };
    // The record is added to the failure message because the cases have no names, and the first
    // four texts are built at run time.
    for (const Case& c : cases) EXPECT_EQ(meter.model->markerOf(c.record), c.marker) << c.record;
}

// The head takes seven fields, 0 to 6, with the serial number last. Function and status follow at
// 7 and 8, then 512 at 9 and 230 at 10, which makes 11. A missing location must leave empty fields
// behind; dropping them would shift each later index, and readers using `R::FUNCTION` or
// `R::SPD_AC` would pick up the wrong values.
TEST_F(OVKQ113BTRecordsTest, ARecordWithoutALocationKeepsItsFieldPositions) {
    setLocation(std::nullopt, std::nullopt);
    const auto fields = MeterModel::splitFields(meter.record("OVKQ113BT,SPD,MEAS,512,V,230,V"));
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[R::FUNCTION], "SPD");
    EXPECT_EQ(fields[R::SPD_AC], "230");
    EXPECT_EQ(fields[6], SERIAL);
}

// --- Drawing records -------------------------------------------------------------------

const DrawingCase DRAWING_CASES[] = {
    {"VoltsStartMarker", "OVKQ113BT,VOLTS,START", "VOLTS,START,,"},
    {"Volts", "OVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "VOLTS:L-PE,230,V,"},
    {"VoltsOneShort", "OVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V", ""},
    {"TagWithoutComma", "OVKQ113BTVOLTS,START", ""},
    {"LoopIsNoWord", "OVKQ113BT,LOOP,START", ""},
    {"OneFieldOnly", "OVKQ113BT,CONT", ""},
    {"Phase", "OVKQ113BT,PHASE,MEAS,400,V,50.0,Hz,401,V,399,V,1.2.3", "PHASE,1.2.3,,"},
    {"Earth", "OVKQ113BT,EARTH,MEAS,2W,12.5,Ω", "EARTH:2W,12.5,Ω,"},
    {"EarthOneShort", "OVKQ113BT,EARTH,MEAS,2W,12.5", ""},
    {"Cont", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PASS,0.12,Ω", "CONT,0.12,Ω,"},
    {"ContOneShort", "OVKQ113BT,CONT,MEAS,OFF,ON,2.00,200mA,PASS,0.12", ""},
    {"Insu", "OVKQ113BT,INSU,MEAS,500V,1.0,PASS,520,MΩ,515,V", "INSU:500V,520,MΩ,"},
    {"InsuOneShort", "OVKQ113BT,INSU,MEAS,500V,1.0,PASS,520,MΩ,515", ""},
    {"Spd", "OVKQ113BT,SPD,MEAS,512,V", "SPD,512,V,"},
    {"LoopHigh", LOOP_HEAD("HIGH", "") "0.35,Ω,125,A,0", "LOOP HIGH:L-PE NO TRIP,0.35,Ω,"},
    {"LoopAtt", LOOP_HEAD("ATT", "") "0.41,Ω,560,A,0.57,kA,0.40,Ω,1", "LOOP ATT:L-PE,0.41,Ω,"},
    {"LoopEndMarker", "OVKQ113BT,ATT,END", "LOOP ATT,END,,"},
    {"RcdRampPlusPhase", RCD_HEAD("RAMP", "TYPE A", "0°(+)", "0") ",21,mA", "RCD RAMP     0°(+):30mA TYPE A,21,mA,"},
    {"RcdOtherPhaseUnchanged", RCD_HEAD("x1", "TYPE AC", "180°(-)", "0") ",18,ms",
     "RCD x1 180°(-):30mA TYPE AC,18,ms,"},
    {"RcdVariableCurrent", "OVKQ113BT,RCD,MEAS,230,V,50.0,Hz,OK,OK,OK,50,x1,VAR:30,TYPE AC,0°,0,,18,ms",
     "RCD x1 0°:30 TYPE AC,18,ms,"},
    {"RcdUc", RCD_HEAD("Uc", "TYPE AC", "0°", "0") ",12.0,V", "RCD Uc 30mA,12.0,V,"},
    {"RcdTooShort", "OVKQ113BT,RCD,MEAS,230,V,50.0,Hz,OK,OK,OK", ""},
};

// A drawing record carries a label with its settings, a value and a unit, so it can be content
// with a shorter line than the live record: INSU needs 9 fields here but 14 there. A bare
// `VOLTS,START`, which makes no live record, still gives a marker here, with START in the value's
// place. Labels are compared to the exact blank, including the padding before `0°(+)`. `VAR:30`
// loses its prefix and appears as 30.
TEST_F(OVKQ113BTRecordsTest, DrawingLinesBecomeDrawingRecords) {
    for (const DrawingCase& c : DRAWING_CASES) {
        SCOPED_TRACE(c.name);
        // An empty expectation means no drawing record at all, so neither prefix nor tail may be
        // added to it.
        const std::string expected =
            *c.expected ? "OVKQ113BT," + std::string(PREFIX) + c.expected + drawingTail() : std::string();
        EXPECT_EQ(meter.drawing(c.line), expected);
    }
}

// An automatic-sequence line of the simulator: `done` results, long form in EV mode or short form.
std::string autoLine(std::size_t done, bool longForm, const char* status = "MEAS") {
    // The first live line is the fallback when no line matches, so a wrong `done` or form shows up
    // as a mismatch in the caller's expected text. The fallback must hold `,MEAS,` as well, or
    // `replace` below throws `std::out_of_range`.
    std::string line = sim::OVKQ113BTSimulator::liveLines()[0];
    for (const std::string& l : sim::OVKQ113BTSimulator::liveLines()) {
        if (l.find(",AUTO,") == std::string::npos || l.find(",MEAS,") == std::string::npos) continue;
        // The form is tested first, so `done` counts down only on lines of the wanted form. With
        // `done` = 2 two matching lines are passed and the third is taken. This relies on the
        // simulator listing its sequence in order, starting with a line that has no result yet.
        if ((l.find("TYPE EV") != std::string::npos) == longForm && done-- == 0) {
            line = l;
            break;
        }
    }
    // The six characters replaced are `,MEAS,` with both commas, so only a whole field can match
    // and the neighbouring fields keep their places.
    return line.replace(line.find(",MEAS,"), 6, std::string(",") + status + ",");
}

// A new result in a MEAS line does not mark its own record as ended; it sets `endPending`, and the
// next auto record carries END. So the record with 9 ms carries the END left by 8 ms. The first
// line with 12 ms carries the one left by 9 ms, its repeat the one left by 12 ms, and the third
// has none because nothing new came in. END is an extra field between the unit and the location,
// which moves the location one place on.
TEST_F(OVKQ113BTRecordsTest, RcdAutoSequenceWalksTheDcStepsThenTheXStepsInEvMode) {
    struct Step {
        std::string line;
        const char* expected; // fields 3 on, up to the location
    } steps[] = {
        {"OVKQ113BT,RCD,START", "RCD,START,,"},
        {autoLine(0, true), "RCD :30mA TYPE EV,,,"},
        // DC steps keep the rated current of field 11; the next unit is there: the end is pending.
        {autoLine(1, true), "RCD       0°(+):30mA TYPE EV,8,ms,"},
        {autoLine(2, true), "RCD   180°(-):30mA TYPE EV,9,ms,END,"},
        // An x-step in EV mode names the EV current.
        {autoLine(3, true), "RCD x1/2     0°(+):AC30mA TYPE EV,12,ms,END,"},
        {autoLine(3, true), "RCD x1/2     0°(+):AC30mA TYPE EV,12,ms,END,"},
        // Nothing changed: no new end.
        {autoLine(3, true), "RCD x1/2     0°(+):AC30mA TYPE EV,12,ms,"},
        {autoLine(8, true), "RCD x5 180°(-):AC30mA TYPE EV,22,ms,"},
        {"OVKQ113BT,RCD,END", "RCD,END,,"},
        // The short form: no DC steps and no EV mode.
        {"OVKQ113BT,RCD,START", "RCD,START,,"},
        {autoLine(1, false), "RCD x1/2     0°(+):30mA TYPE AC,12,ms,"},
    };
    // The steps run in order on one model and depend on what earlier steps left behind. Reordering
    // them, or removing one of the repeated lines, changes which records carry END.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(meter.drawing(s.line), "OVKQ113BT," + std::string(PREFIX) + s.expected + drawingTail());
    }
    const auto& state = meter.model->getRcdAutoState();
    // ASSERT stops the test here if the size is wrong, so the indexes below stay inside `kept`.
    ASSERT_EQ(state.kept.size(), R::AUTO_STEPS);
    // The EV sequence had 8 ms in this slot. It must be gone after the new start, since the short
    // form has no DC result to overwrite it with.
    EXPECT_TRUE(state.kept[0].empty());
    // Slot 2 is the first x-step, after the two DC slots. The value is kept without its unit.
    EXPECT_EQ(state.kept[2], "12");
    // The 12 ms of the last step was new, so its end is still waiting for the next auto record.
    EXPECT_TRUE(state.endPending);

    // The flag is consumed by the next auto record even when its status is not MEAS, and then stays clear.
    EXPECT_EQ(meter.drawing(autoLine(2, false, "HOLD")),
              "OVKQ113BT," + std::string(PREFIX) + "RCD x1/2 180°(-):30mA TYPE AC,14,ms,END," + drawingTail());
    // The HOLD line brought a new result, 14 ms, yet did not set the flag again. Only a line with
    // status MEAS does that.
    EXPECT_FALSE(meter.model->getRcdAutoState().endPending);
}

TEST_F(OVKQ113BTRecordsTest, DrawingListCellAndSummary) {
    const auto fields = MeterModel::splitFields(meter.drawing("OVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V"));
    // The label `VOLTS:L-PE` is split at the colon: the first part is looked up as a localized
    // name and the second follows a slash. Building the expected text from the same string table
    // keeps the test independent of the language.
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields),
              std::string(btframework::LocalizedString::getString("function.volts")) + "/L-PE 230 V");
    // An empty value gives an empty cell, even though the setting 2W and the unit Ω are there.
    EXPECT_EQ(meter.model->createMiniMeasViewText(MeterModel::splitFields("OVKQ113BT,d,t,EARTH:2W,,Ω,1,2,,,S")), "");
}

TEST_F(OVKQ113BTRecordsTest, SimulatorSessionSpeaksTheModel) {
    using M = btframework::ModelDelegate;
    // `ends` counts only end lines whose record really gives the end marker, so an end line that
    // is not recognised lowers the total and fails the exact count below.
    int readings = 0, ends = 0;
    std::set<std::string> functions;
    for (const std::string& line : sim::OVKQ113BTSimulator::liveLines()) {
        SCOPED_TRACE(line);
        const std::string record = meter.record(line);
        const int marker = meter.model->markerOf(record);
        // Both results are right for a start line: VOLTS and PHASE make no record, while EARTH
        // makes one that must carry the start marker.
        if (line.find(",START,") != std::string::npos) {
            EXPECT_TRUE(record.empty() || marker == M::MARKER_START);
        } else if (line.find(",END") != std::string::npos) {
            // The search above has no comma after END because an end line may stop at that word,
            // as `RCD,END` does.
            ends += marker == M::MARKER_END;
        } else if (line.find(",STBY,") == std::string::npos) {
            ++readings;
            const auto fields = MeterModel::splitFields(record);
            // Seven head fields, function, status and at least one value make ten. An empty record
            // also stops here, before its function field is read.
            ASSERT_GE(fields.size(), 10u);
            EXPECT_EQ(marker, M::MARKER_NONE);
            functions.insert(fields[R::FUNCTION]);
        }
        // This holds for start, end and standby lines too, which the reading count leaves out: in
        // drawing mode no line of the session may be lost.
        EXPECT_FALSE(meter.drawing(line).empty());
    }
    EXPECT_EQ(ends, 13);
    EXPECT_GE(readings, 25);
    // The twelve are VOLTS, PHASE, EARTH, CONT, INSU, SPD, LOOP HIGH, LOOP ATT, RCD, RCD RAMP, RCD
    // Uc and RCD AUTO. A new function in the converter needs a line in the simulator's session and
    // a higher number here.
    EXPECT_EQ(functions.size(), 12u); // every Function a line can make

    // The fault switch's short lines: the functions whose readings just fit make no records.
    for (const std::string& line : sim::OVKQ113BTSimulator::liveLines(1)) {
        // EARTH, CONT, SPD and RCD are left out of the word list because they have optional fields
        // at the end, so a shortened line of theirs can still make a record.
        if (line.find(",MEAS,") == std::string::npos) continue;
        for (const char* word : {",VOLTS,", ",PHASE,", ",INSU,", ",HIGH,", ",ATT,"})
            if (line.find(word) != std::string::npos) {
                EXPECT_EQ(meter.record(line), "") << line;
            }
    }
}

} // namespace

namespace {

// The 3 places the drop before the third line, so two lines have gone out by then, and the 1.5 is
// a pause in seconds, found again as 1500000 microseconds.
TEST(OVKQ113BTSimulatorTest, FaultScriptDropsTheLinkBeforeTheGivenLine) {
    using Kind = sim::Script::Step::Kind;
    const auto steps = sim::OVKQ113BTSimulator::script({1, 3, 1.5}).steps();
    std::size_t lines = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == Kind::Drop) {
            EXPECT_EQ(lines, 2u);
            EXPECT_EQ(steps[i].micros, 1500000);
            // The drop must not be the last step, and the check has to stop the test before the
            // next element is read.
            ASSERT_LT(i + 1, steps.size());
            EXPECT_EQ(steps[i + 1].kind, Kind::Line);
        }
        // The count goes up after the drop check, so at a drop `lines` holds only the lines sent
        // before it.
        lines += steps[i].kind == Kind::Line;
    }
    // The drop is an added step: it neither swallows nor repeats a line, so the total equals that
    // of the default session.
    EXPECT_EQ(lines, sim::OVKQ113BTSimulator::liveLines().size());
    // The default session has no drop and whole lines.
    const sim::Script session = sim::OVKQ113BTSimulator::defaultScript();
    // The script is held in a variable for this loop. Called on a temporary, `steps()` could leave
    // the loop with a reference into an object already destroyed.
    for (const auto& step : session.steps()) EXPECT_NE(step.kind, Kind::Drop);
    EXPECT_NE(sim::OVKQ113BTSimulator::liveLines(1), sim::OVKQ113BTSimulator::liveLines());
}

} // namespace

// The line parser alone: a line in, the record from its Function on (to be
// headed), the raw end line or nothing out; no host, clock or link.
TEST(OVKQ113BTLineParserTest, LinesParseByTheModelsTable) {
    // The first flag is true only for the record that still needs its head. The second is true
    // only for the start line. A VOLTS start and a line with another tag both give empty text, so
    // this flag is all that tells them apart, and the caller needs it to empty the window texts.
    modeltest::expectParses(OVKQ113BTRecords::lineTable(),
                            {
                                {"surge protector", "OVKQ113BT,SPD,MEAS,512,V,230,V", "SPD,MEAS,512,230", true, false},
                                {"an end line comes back raw", "OVKQ113BT,SPD,END", "SPD,END", false, false},
                                {"a voltage's start makes no record", "OVKQ113BT,VOLTS,START", "", false, true},
                                {"another tag", "OVKQ112BT,SPD,MEAS,512,V", "", false, false},
                            });
}
