// Model Q112's reading lines become records (live) and drawing records
// (drawing mode): one table row per line form, with the boundary rows of
// each function (a line that just fits, one field short, START and END
// lines, marker words inside a value), then the RCD auto sequence.

#include <gtest/gtest.h>

#include <set>

#include "InstallationTestSupport.h"
#include "core/ModelDelegate.h"
#include "models/InstallationLineConverter.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTRecords.h"
#include "sim/OVKQ112BTSimulator.h"

namespace {

using modeltest::DrawingCase;
using modeltest::LineCase;

using modeltest::SERIAL;

// The tests drive the base's `meter`: record() turns a line into a live record and drawing() into
// a drawing record, and both work on the one model behind meter.model. That model keeps state from
// line to line, such as the window texts and the RCD auto sequence, so the order of calls inside a
// test matters.
class OVKQ112BTRecordsTest : public modeltest::InstallationTest<OVKQ112BT> {};

// Each row holds a name, the line, the expected text from the Function on, and whether that text
// comes back raw, without the head. Counting the tag as field 0, a plain VOLTS reading needs
// fields 3 to 10: values 230, 50.0, 229 and 1 are kept and their units dropped. An ELB line
// instead joins value and unit, so fields 17 and 18, "18" and "ms", become "18ms". Its mode in
// field 11 picks the Function: RAMP gives "ELB RAMP", AUTO gives "ELB AUTO" with six results,
// while EV/ELB keeps its code in AUTO too.
const LineCase LINE_CASES[] = {
    {"VoltsJustFits", "OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "VOLTS,MEAS,230,50.0,229,1", false},
    {"VoltsOneShort", "OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V", "", false},
    {"VoltsStartMakesNone", "OVKQ112BT,VOLTS,START,230,V,50.0,Hz,229,V,1,V", "", false},
    {"VoltsEndIsARecord", "OVKQ112BT,VOLTS,END,230,V,50.0,Hz,229,V,1,V", "VOLTS,END,230,50.0,229,1", false},
    {"BlankBeforeTag", " OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "", false},
    {"ShorterThanTag", "OVKQ112B", "", false},
    {"OtherModelsTag", "OVKQ113BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "", false},
    {"TagAlone", "OVKQ112BT,", "", false},
    {"StoredOnlyKindsAreNoCode", "OVKQ112BT,LOOP HIGH,MEAS,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", "",
     false},
    {"RcdKindIsNoCode", "OVKQ112BT,ELB RAMP,MEAS,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", "", false},
    {"EvVolts", "OVKQ112BT,EV/VOLTS,MEAS,400,V,50.0,Hz,401,V,399,V", "EV/VOLTS,MEAS,400,50.0,401,399", false},
    {"PhaseJustFits", "OVKQ112BT,PHASE,MEAS,400,V,50.0,Hz,401,V,399,V,1.2.3,MOTOR",
     "PHASE,MEAS,MOTOR,1.2.3,400,50.0,401,399", false},
    {"PhaseOneShort", "OVKQ112BT,PHASE,MEAS,400,V,50.0,Hz,401,V,399,V,1.2.3", "", false},
    {"EarthWithLive", "OVKQ112BT,EARTH,MEAS,2W,12.5,Ω,0.0,V,ON,100,PASS", "EARTH,MEAS,12.5,2W,ON,PASS:100,0.0", false},
    {"EarthAtItsMinimumReadsNoFurther", "OVKQ112BT,EARTH,MEAS,2W,12.5", "EARTH,MEAS,12.5,2W,,:", false},
    {"EarthStartIsARecord", "OVKQ112BT,EARTH,START,2W,,Ω", "EARTH,START,,2W,,:", false},
    {"EarthECheck", "OVKQ112BT,EARTH,MEAS,E-CHECK,25.3,Ω,230,V,50.0,Hz,OK,OK,NG,PASS,100",
     "EARTH,MEAS,25.3,E-CHECK,230,50.0,OK,OK,NG,PASS,100", false},
    {"EvEarthTakesItsCode", "OVKQ112BT,EV/EARTH,MEAS,2W,8.4,Ω,0.0,V,ON,100,PASS",
     "EV/EARTH,MEAS,8.4,2W,ON,PASS:100,0.0", false},
    {"ContWithLive", "OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS,0.12,Ω,0.0", "CONT,MEAS,0.12,OFF,ON,PASS:2.00,0.0", false},
    {"ContOfEightFieldsHasNoLive", "OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS,0.12,Ω", "CONT,MEAS,0.12,OFF,ON,PASS:2.00",
     false},
    {"ContOneShort", "OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS", "", false},
    {"ContValuesKeepTheirBlanks", "OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS,  0.12,Ω", "CONT,MEAS,  0.12,OFF,ON,PASS:2.00",
     false},
    {"ContEndLineComesBackRaw", "OVKQ112BT,CONT,END,x,y", "CONT,END,x,y", true},
    {"ContValueHoldingEndIsAReading", "OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PENDING,0.12,Ω",
     "CONT,MEAS,0.12,OFF,ON,PENDING:2.00", false},
    {"InsuMeasuring", "OVKQ112BT,INSU,MEAS,500V,ON,1.0,PASS,520,MΩ,515,V,0:30,480,MΩ,1.08,1.25",
     "INSU,MEAS,520,515,0:30,480,1.08,1.25,500V,ON,PASS:1.0", false},
    {"InsuStandbyMovesTheVoltage", "OVKQ112BT,INSU,STBY,500V,ON,1.0,PASS,520,MΩ,515,V,0:30,480,MΩ,1.08,1.25",
     "INSU,STBY,520,,0:30,480,1.08,1.25,500V,ON,PASS:1.0,515", false},
    {"InsuAtItsMinimumReadsNoFurther", "OVKQ112BT,INSU,MEAS,500V,ON,1.0,PASS,520,MΩ,515,V",
     "INSU,MEAS,520,515,,,,,500V,ON,PASS:1.0", false},
    {"EvInsuStandby", "OVKQ112BT,EV/INSU,STBY,500V,ON,1.0,PASS,520,MΩ,515,V,0:30,480,MΩ,1.08,1.25",
     "EV/INSU,STBY,520,,0:30,480,1.08,1.25,500V,ON,PASS:1.0,515", false},
    {"SpdDcOnly", "OVKQ112BT,SPD,MEAS,512,V,0,V", "SPD,MEAS,512", false},
    {"SpdWithAcAndLive", "OVKQ112BT,SPD,MEAS,512,V,0,V,35.0,V", "SPD,MEAS,512,0,35.0", false},
    {"SpdOneShort", "OVKQ112BT,SPD,MEAS", "", false},
    {"RcdTripTime", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,x1,30mA,AC,0°(+),,,18,ms,WARN",
     "ELB,MEAS,18ms,,,,,,230,50.0,OK,OK,OK,-,x1,30mA,0°(+),WARN", false},
    {"RcdAtItsMinimumReadsNoFurther", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,x1,30mA,AC,0°(+),,,18,ms",
     "ELB,MEAS,18ms,,,,,,230,50.0,OK,OK,OK,-,x1,30mA,0°(+),", false},
    {"RcdOneShort", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,x1,30mA,AC,0°(+),,,18", "", false},
    {"RcdRamp", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,RAMP,30mA,AC,180°(-),,,21,mA,",
     "ELB RAMP,MEAS,21mA,,,,,,230,50.0,OK,OK,OK,-,RAMP,30mA,180°(-),", false},
    {"RcdAuto", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,AUTO,30mA,AC,0°,,,12,ms,14,ms,16,ms,17,ms,21,mA,22,mA,,W",
     "ELB AUTO,MEAS,12ms,14ms,16ms,17ms,21mA,22mA,230,50.0,OK,OK,OK,-,AUTO,30mA,0°,W", false},
    {"RcdAutoTooShort", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,AUTO,30mA,AC,0°,,,12,ms", "", false},
    {"EvRcdWhateverItsMode",
     "OVKQ112BT,EV/ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,AUTO,30mA,AC,0°,,,19,ms,23,ms,,,,,24,mA,,,,W",
     "EV/ELB,MEAS,19ms,23ms,,,24mA,,230,50.0,OK,OK,OK,-,AUTO,30mA,0°,W", false},
    {"RcdEndLineComesBackRaw", "OVKQ112BT,ELB,END", "ELB,END", true},
    {"ControlPilot", "OVKQ112BT,EV/CPLT,MEAS,9.0,V,-12.0,V,26.7,%,1000,Hz,16,A,B",
     "EV/CPLT,MEAS,9.0,-12.0,26.7,1000,16,B", false},
    {"ControlPilotStartMakesNone", "OVKQ112BT,EV/CPLT,START,9.0,V,-12.0,V,26.7,%,1000,Hz,16,A,B", "", false},
    {"ControlPilotEndIsARecord", "OVKQ112BT,EV/CPLT,END,9.0,V,-12.0,V,26.7,%,1000,Hz,16,A,B",
     "EV/CPLT,END,9.0,-12.0,26.7,1000,16,B", false},
    {"Lock", "OVKQ112BT,EV/LOCK,MEAS,0.85,Ω,PASS,1.20,Ω,PASS,W", "EV/LOCK,MEAS,0.85,PASS,1.20,PASS,W", false},
    {"LockAtItsMinimumReadsNoFurther", "OVKQ112BT,EV/LOCK,MEAS,0.85,Ω,PASS,1.20,Ω", "EV/LOCK,MEAS,0.85,PASS,1.20,,",
     false},
    {"LockOneShort", "OVKQ112BT,EV/LOCK,MEAS,0.85,Ω,PASS,1.20", "", false},
};

// Optional trailing fields may be missing once a line has its minimum; the record then leaves
// their places empty, so EARTH without limit and judgement ends in ",,:". INSU is the layout that
// depends on the Status: under MEAS the 515 V reading stands second, under STBY that place is
// empty and 515 moves to the end as the live voltage.
TEST_F(OVKQ112BTRecordsTest, LinesBecomeRecordsAfterTheirFunctionsLayout) {
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.name);
        // An empty expectation means that no record is made at all, so the head must not be added
        // there; a raw END line is compared without it too.
        const std::string expected = c.raw || !*c.expected ? c.expected : head() + c.expected;
        EXPECT_EQ(meter.record(c.line), expected);
    }
}

// START counts only as the Status. It empties the texts even when no record results, as for VOLTS,
// and even for a Function the model does not know, FOO. RESTART in the judgement field of a MEAS
// line leaves them alone.
TEST_F(OVKQ112BTRecordsTest, StartLinesEmptyTheKeptWindowTextsAndMarkerWordsInValuesDoNot) {
    struct Case {
        const char* line;
        bool empties;
    } cases[] = {
        {"OVKQ112BT,VOLTS,START,230,V,50.0,Hz,229,V,1,V", true},
        {"OVKQ112BT,FOO,START", true},
        {"OVKQ112BT,CONT,START,OFF,ON,2.00,PASS,0.12,Ω", true},
        {"OVKQ112BT,CONT,MEAS,OFF,ON,2.00,RESTART,0.12,Ω", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OVKQ112BT& m = *meter.model;
        InstallationWindow::Texts& w = m.windowTexts();
        // All six texts are filled again for each row, because the rows before may have emptied
        // them; without this the last row, which expects them kept, would fail.
        w.minMax.minValue = w.minMax.minUnit = w.minMax.maxValue = w.minMax.maxUnit = "x";
        w.shownTextWithUnit = w.shownText = "x";
        // The returned record is of no interest here; the call is made for its effect on the
        // window texts.
        meter.record(c.line);
        for (const std::string* kept : {&w.minMax.minValue, &w.minMax.minUnit, &w.minMax.maxValue, &w.minMax.maxUnit,
                                        &w.shownTextWithUnit, &w.shownText})
            EXPECT_EQ(kept->empty(), c.empties);
    }
}

// A headed record has its Status in field 8, after seven head fields and the Function, while a raw
// "CONT,END" has it in field 1. Both forms must give the marker, yet the same words inside a
// judgement (PENDING) or a serial number (STARTEND7) must not. An empty record gives none.
TEST_F(OVKQ112BTRecordsTest, OnlyTheStatusMakesAMarkerForTheMeasurementContext) {
    using M = btframework::ModelDelegate;
    OVKQ112BT& m = *meter.model;
    struct Case {
        std::string record;
        int marker;
    } cases[] = {
        {meter.record("OVKQ112BT,CONT,START,OFF,ON,2.00,PASS,0.12,Ω"), M::MARKER_START},
        {meter.record("OVKQ112BT,VOLTS,END,230,V,50.0,Hz,229,V,1,V"), M::MARKER_END},
        {meter.record("OVKQ112BT,CONT,END"), M::MARKER_END},
        {meter.record("OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS,0.12,Ω"), M::MARKER_NONE},
        {meter.record("OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PENDING,0.12,Ω"), M::MARKER_NONE},
        // Serial numbers taken from a Bluetooth name may hold any word.
        {"2024/03/05,07:08:09,35.5,139.2,,,STARTEND7,SPD,MEAS,512", M::MARKER_NONE},
        {"2024/03/05,07:08:09,35.5,139.2,,,SAVE1,SPD,MEAS,512", M::MARKER_NONE},
        {"", M::MARKER_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(m.markerOf(c.record), c.marker) << c.record;
}

// The location fills two fields of the head, 2 and 3, and the serial number follows in field 6. A
// text with no comma would pull the serial to field 5, and one with three commas would push it to
// 8. Such texts are replaced by a lone comma, two empty fields. Only the comma count decides, so
// "-,-" passes unchanged.
TEST_F(OVKQ112BTRecordsTest, ALocationWithoutOneCommaKeepsEveryFieldInPlace) {
    EXPECT_EQ(InstallationLineConverter::safeLocation("35.1,139.2"), "35.1,139.2");
    EXPECT_EQ(InstallationLineConverter::safeLocation("-,-"), "-,-");
    for (const char* odd : {"", "35.1", "35,1,139,2"}) EXPECT_EQ(InstallationLineConverter::safeLocation(odd), ",");
}

// S999 stands in the line where an SPD reading has its second value, and must not be taken for the
// serial number in the head.
TEST_F(OVKQ112BTRecordsTest, TheSerialIsTheLinksWhateverTheLineCarries) {
    const auto fields = MeterModel::splitFields(meter.record("OVKQ112BT,SPD,MEAS,512,V,S999,V,35.0,V"));
    // Stops the test before the indexing below could run past the end of a short record.
    ASSERT_GE(fields.size(), 10u);
    EXPECT_EQ(fields[6], SERIAL);
    EXPECT_EQ(fields[7], "SPD");
}

// --- Drawing records -------------------------------------------------------------------

const DrawingCase DRAWING_CASES[] = {
    {"Volts", "OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", "VOLTS:L-PE,230,V,"},
    {"VoltsOneShort", "OVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V", ""},
    {"StartMarker", "OVKQ112BT,CONT,START", "CONT,START,,"},
    {"EndMarker", "OVKQ112BT,INSU,END", "INSU,END,,"},
    {"OneFieldOnly", "OVKQ112BT,CONT", ""},
    {"ChargerLinesMakeNone", "OVKQ112BT,EV/VOLTS,MEAS,400,V,50.0,Hz,401,V,399,V", ""},
    {"TagNotAtTheStart", "xOVKQ112BT,VOLTS,MEAS,230,V,50.0,Hz,229,V,1,V", ""},
    {"Phase", "OVKQ112BT,PHASE,MEAS,400,V,50.0,Hz,401,V,399,V,1.2.3", "PHASE,1.2.3,,"},
    {"EarthAtItsMinimumHasNoUnit", "OVKQ112BT,EARTH,MEAS,2W,12.5", "EARTH:2W,12.5,,"},
    {"Earth", "OVKQ112BT,EARTH,MEAS,2W,12.5,Ω", "EARTH:2W,12.5,Ω,"},
    {"Cont", "OVKQ112BT,CONT,MEAS,OFF,ON,2.00,PASS,0.12,Ω", "CONT,0.12,Ω,"},
    {"Insu", "OVKQ112BT,INSU,MEAS,500V,ON,1.0,PASS,520,MΩ,515,V", "INSU:500V,520,MΩ,"},
    {"Spd", "OVKQ112BT,SPD,MEAS,512,V", "SPD,512,V,"},
    {"LoopHigh", "OVKQ112BT,HIGH,MEAS,,,,,,,,,,,,,A,B,0.35,Ω,,,", "LOOP HIGH:A B,0.35,Ω,"},
    {"LoopAtt", "OVKQ112BT,ATT,MEAS,,,,,,,,,,,,,A,B,0.35,Ω,,,,,,,", "LOOP ATT:A,0.35,Ω,"},
    {"LoopHighMarker", "OVKQ112BT,HIGH,START", "LOOP HIGH,START,,"},
    {"RcdEndInAnyMode", "OVKQ112BT,ELB,END,,,,,,,,RAMP", "ELB,END,,"},
    {"RcdRampPlusPhase", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,RAMP,30mA,AC,0°(+),,,21,mA",
     "ELB RAMP     0°(+):30mA AC,21,mA,"},
    {"RcdOtherPhaseUnchanged", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,x1,30mA,AC,180°(-),,,18,ms",
     "ELB x1 180°(-):30mA AC,18,ms,"},
    {"RcdVariableCurrent", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,x1,VAR:30,AC,180°(-),,,18,ms",
     "ELB x1 180°(-):30 AC,18,ms,"},
    {"RcdUc", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,Uc,30mA,AC,0°,,,12.0,V", "ELB Uc 30mA,12.0,V,"},
    {"RcdTooShort", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK", ""},
    {"RcdAutoOneShort", "OVKQ112BT,ELB,MEAS,230,V,50.0,Hz,OK,OK,OK,-,AUTO,30mA,AC,0°,,,12,ms,,,,,,,,,", ""},
};

// A drawing record carries a title, a value and a unit, then the tail. START and END lines put the
// marker in the value's place and leave the unit empty. The title is built from the line: HIGH
// becomes "LOOP HIGH", "VAR:30" loses its prefix, and Uc drops phase and type. A 0°(+) phase is
// set off by five spaces, against one for 180°(-).
TEST_F(OVKQ112BTRecordsTest, DrawingLinesBecomeDrawingRecords) {
    for (const DrawingCase& c : DRAWING_CASES) {
        SCOPED_TRACE(c.name);
        // Unlike a live record, a drawing record starts with the model's tag. An empty expectation
        // again stands for no record, without tag or tail.
        const std::string expected =
            *c.expected ? "OVKQ112BT," + std::string(PREFIX) + c.expected + drawingTail() : std::string();
        EXPECT_EQ(meter.drawing(c.line), expected);
    }
}

// An auto-sequence line with the first `steps` results and the unit of the
// running step (28 line fields), under the status.
std::string autoLine(int steps, const char* status = "MEAS") {
    static const char* const VALUES[6] = {"12", "14", "16", "17", "21", "22"};
    static const char* const UNITS[6] = {"ms", "ms", "ms", "ms", "mA", "mA"};
    std::string out = std::string("OVKQ112BT,ELB,") + status + ",230,V,50.0,Hz,OK,OK,OK,-,AUTO,30mA,AC,0°,,";
    // Results fill fields 17 to 28 in pairs. With steps = 1 the pairs are "12,ms", then an empty
    // value with "ms", then empty ones: the second unit without its value tells that step 2 is
    // running.
    for (int i = 0; i < 6; ++i)
        out += std::string(",") + (i < steps ? VALUES[i] : "") + "," + (i <= steps ? UNITS[i] : "");
    return out;
}

// The title follows the last result present: one result gives x1/2 at 0°(+), two give x1/2 at
// 180°(-), six give x5 at 180°(-). A line with no result yet shows no unit, although the line
// carries one.
TEST_F(OVKQ112BTRecordsTest, RcdAutoSequenceShowsTheLastStepAndMarksTheEndOfEachResult) {
    struct Step {
        std::string line;
        const char* expected; // fields 3 on, up to the location
    } steps[] = {
        {"OVKQ112BT,ELB,START", "ELB,START,,"},
        {autoLine(0), "ELB :30mA AC,,,"},
        // The first result; the next step's unit is already there: the end is pending.
        {autoLine(1), "ELB x1/2     0°(+):30mA AC,12,ms,"},
        // The pending end is carried by the next record, which sets it again.
        {autoLine(2), "ELB x1/2 180°(-):30mA AC,14,ms,END,"},
        {autoLine(2), "ELB x1/2 180°(-):30mA AC,14,ms,END,"},
        // Nothing changed: no new end.
        {autoLine(2), "ELB x1/2 180°(-):30mA AC,14,ms,"},
        {autoLine(6), "ELB x5 180°(-):30mA AC,22,mA,"},
        {"OVKQ112BT,ELB,END", "ELB,END,,"},
    };
    // The rows form one session on one model and cannot be reordered or run singly: the same
    // autoLine(2) gives END twice and then none, depending on what came before.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(meter.drawing(s.line), "OVKQ112BT," + std::string(PREFIX) + s.expected + drawingTail());
    }
    // The fifth result came with the sixth unit: its end stays pending, and
    // an END line leaves the state as it is.
    EXPECT_TRUE(meter.model->getRcdAutoState().endPending);
    // This is a copy, so the START line sent further down does not change it.
    const auto kept = meter.model->getRcdAutoState().kept;
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept.front(), "12");
    EXPECT_EQ(kept.back(), "22");

    // A status other than MEAS clears the flag the line would set; START resets the kept results.
    meter.drawing("OVKQ112BT,ELB,START");
    // front() needs an element, so this relies on START blanking the kept texts while leaving
    // their places in the list.
    EXPECT_TRUE(meter.model->getRcdAutoState().kept.front().empty());
    // After the reset the result 12 is new and the next unit is present, which under MEAS would
    // leave an end pending. Under HOLD none is, so the next line carries no END.
    meter.drawing(autoLine(1, "HOLD"));
    EXPECT_FALSE(meter.model->getRcdAutoState().endPending);
    EXPECT_EQ(meter.drawing(autoLine(2)),
              "OVKQ112BT," + std::string(PREFIX) + "ELB x1/2 180°(-):30mA AC,14,ms," + drawingTail());
}

// Without the mark a drawing record has 11 fields, with the location in 6 and 7 and the serial in
// 10. END takes field 6 and moves them to 7, 8 and 11, so a reader of these records must check
// field 6 first.
TEST_F(OVKQ112BTRecordsTest, TheEndMarkShiftsLocationAndSerialOneField) {
    meter.drawing("OVKQ112BT,ELB,START");
    // This result leaves its end pending; the mark appears only in the record of the following
    // line.
    meter.drawing(autoLine(1));
    const auto fields = MeterModel::splitFields(meter.drawing(autoLine(2)));
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[6], "END");
    EXPECT_EQ(fields[7] + "," + fields[8], LOCATION);
    EXPECT_EQ(fields[11], SERIAL);
}

// Runs the simulator's whole live session through both conversions, so a line added there must fit
// the model's layouts and may change the totals at the end.
TEST_F(OVKQ112BTRecordsTest, SimulatorSessionSpeaksTheModel) {
    using M = btframework::ModelDelegate;
    int readings = 0, starts = 0, ends = 0;
    std::set<std::string> functions;
    for (const std::string& line : sim::OVKQ112BTSimulator::liveLines()) {
        SCOPED_TRACE(line);
        const std::string record = meter.record(line);
        const int marker = meter.model->markerOf(record);
        const auto fields = MeterModel::splitFields(record);
        // START is searched with a comma on both sides, END with only the one before it, since an
        // END line may stop right there, as "OVKQ112BT,ELB,END" does.
        if (line.find(",START,") != std::string::npos) {
            starts += marker == M::MARKER_START;
            // Some Functions, such as VOLTS, make no record from a START line, so an empty result
            // is accepted and simply not counted.
            EXPECT_TRUE(record.empty() || marker == M::MARKER_START);
        } else if (line.find(",END") != std::string::npos) {
            ends += marker == M::MARKER_END;
        } else {
            ++readings;
            ASSERT_GE(fields.size(), 10u);
            EXPECT_EQ(marker, M::MARKER_NONE);
            functions.insert(fields[7]);
        }
        // Every line of the session also makes a drawing record but the charger's.
        if (line.find("EV/") == std::string::npos) {
            // This holds for START lines as well, including those that gave no live record above.
            EXPECT_FALSE(meter.drawing(line).empty());
        }
    }
    // The count of END lines is exact, while starts and readings only have a lower bound.
    EXPECT_EQ(ends, 16);
    EXPECT_GE(starts, 10);
    EXPECT_GE(readings, 25);
    // ELB lines count as three Functions here, ELB, ELB RAMP and ELB AUTO, because the mode
    // changes the name in field 7.
    EXPECT_EQ(functions.size(), 15u); // every Function a line can make
}

} // namespace

// The line parser alone: a line in, the record from its Function on (to be
// headed), the raw end line or nothing out; no host, clock or link.
TEST(OVKQ112BTLineParserTest, LinesParseByTheModelsTable) {
    // In each row the first flag is true where the text still needs the head, so it is false for
    // the raw END line and for empty results. The second is true for the START line alone, which
    // is thereby told apart from a line with another tag, though both give an empty text.
    modeltest::expectParses(OVKQ112BTRecords::lineTable(),
                            {
                                {"continuity", "OVKQ112BT,CONT,MEAS,OFF,ON,0.50,PASS,0.12,Ω,0.0",
                                 "CONT,MEAS,0.12,OFF,ON,PASS:0.50,0.0", true, false},
                                {"surge protector", "OVKQ112BT,SPD,MEAS,512,V", "SPD,MEAS,512", true, false},
                                {"an end line comes back raw", "OVKQ112BT,SPD,END", "SPD,END", false, false},
                                {"a voltage's start makes no record", "OVKQ112BT,VOLTS,START", "", false, true},
                                {"another tag", "OVKQ113BT,SPD,MEAS,512,V", "", false, false},
                            });
}
