// Model Q112's data sets outside the instrument display: the CSV body in
// blocks under per-Function header rows (byte for byte, and read back by the
// data set), the data-list cells and row heights, and the drawing list's
// function cell and summary.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "InstallationTestSupport.h"
#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "core/DataListColInfo.h"
#include "engine/Label.h"
#include "models/OVKQ112BT.h"

namespace {

using modeltest::CellCase;

// No is the running number written in front of a record, so Date is record field 0 and Status
// field 8. The columns a block adds to this head therefore begin at field 9.
const std::string HEAD = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";
// Seven fields and a closing comma, so what record() appends starts at field 7, the Function.
const std::string PLACE = "2024/03/05,07:08:09,35.5,139.25,,,2310452,";

std::string record(const std::string& rest) { return PLACE + rest; }

class OVKQ112BTDataFileTest : public modeltest::InstallationTest<OVKQ112BT> {};

TEST_F(OVKQ112BTDataFileTest, BodyOpensABlockForEveryChangeOfFunction) {
    const std::string volts1 = record("VOLTS,MEAS,230,50.0,229,1");
    const std::string volts2 = record("VOLTS,MEAS,231,50.0,230,1");
    const std::string cont = record("CONT,MEAS,0.12,OFF,ON,PASS:2.00,0.0");
    const std::string echeck = record("EARTH,MEAS,25.3,E-CHECK,230,50.0,OK,OK,OK,PASS,100");
    const std::string earth = record("EARTH,MEAS,12.5,2W,ON,PASS:100,0.0");
    const std::string evEarth = record("EV/EARTH,MEAS,8.4,2W,ON,PASS:100,0.0");
    const std::string lock = record("EV/LOCK,MEAS,0.85,PASS,1.20,PASS,W");
    // The five-field record is left out but uses up number 4, so the second volts1 is numbered 5.
    // It opens a new block because CONT came between. The two EARTH records share one block under
    // the head of the first, the E-CHECK one, since a change of mode alone opens none.
    const std::string text = body({volts1, volts2, cont, "a,b,c,d,e", volts1, echeck, earth, evEarth, lock});
    const std::string expected = "\r\n" + HEAD + ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n" + "1," + volts1 + "\r\n2," +
                                 volts2 + "\r\n" + "\r\n" + HEAD + ",CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]\r\n3," + cont +
                                 "\r\n" + "\r\n" + HEAD + ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n5," + volts1 + "\r\n" +
                                 "\r\n" + HEAD + ",EARTH[Ω],MODE,Mains[V],Mains[Hz],L-PE,L-N,Wiring,COMP,COMP\r\n6," +
                                 echeck + "\r\n7," + earth + "\r\n" + "\r\n" + HEAD + "\r\n8," + evEarth + "\r\n" +
                                 "\r\n" + HEAD + ",LOCK[Ω],LOCK,UNLOCK[Ω],UNLOCK\r\n9," + lock + "\r\n";
    EXPECT_EQ(text, expected);

    // Read back, the records come in order without the short one; written
    // again, they give the same body renumbered.
    const std::vector<std::string> back = readBack(text);
    const std::vector<std::string> kept = {volts1, volts2, cont, volts1, echeck, earth, evEarth, lock};
    EXPECT_EQ(back, kept);
    const std::string again = body(back);
    // Without the short record no number is skipped, so the fourth record is now volts1. Both
    // searches must therefore end at the same place.
    EXPECT_EQ(again.find("\r\n4," + volts1), again.find("\r\n4,"));
    EXPECT_EQ(readBack(again), kept);
}

TEST_F(OVKQ112BTDataFileTest, BodyEdgeCases) {
    // No records give no text at all, not even a head.
    EXPECT_EQ(body({}), "");
    // The kept Function starts empty: a first record without one opens no block.
    const std::string blank = record(",MEAS");
    const std::string spd = record("SPD,MEAS,512,0,35.0");
    // The first record's empty Function equals the kept one, so its line stands at the top without
    // a head, and SPD then opens the first block.
    EXPECT_EQ(body({blank, spd}), "1," + blank + "\r\n\r\n" + HEAD + ",SPD[DCV],SPD[ACV]\r\n2," + spd + "\r\n");
    // An earth record takes its row by its mode field; a Function no row names gets the head alone.
    EXPECT_EQ(body({record("EARTH,MEAS,12.5")}),
              "\r\n" + HEAD + ",EARTH[Ω],MODE,Buzzer,COMP,LIVE[V]\r\n1," + record("EARTH,MEAS,12.5") + "\r\n");
    EXPECT_EQ(body({record("LOOP X,MEAS,1")}), "\r\n" + HEAD + "\r\n1," + record("LOOP X,MEAS,1") + "\r\n");
}

TEST_F(OVKQ112BTDataFileTest, ReadingBackKeepsRecordsWhoseCommentsHoldNo) {
    // The comments hold "Room No" and "No", the word that also opens a head row. The record must
    // still be read as a record and not be passed over as a head.
    const std::string commented = "2024/03/05,07:08:09,35.5,139.25,Room No,No,2310452,CONT,MEAS,0.12,OFF,ON,PASS:2.00";
    EXPECT_EQ(readBack(body({commented, commented})), (std::vector<std::string>{commented, commented}));
}

// A memory record holding NUL bytes is written without them: the reader
// stops at a NUL, which would lose every later record.
TEST_F(OVKQ112BTDataFileTest, ReadingBackKeepsEveryRecordAfterOneHoldingNulBytes) {
    const std::string cont = "2026/03/15,10:01:00,-,-,DATA No.1,,2212001,CONT,STBY,0.1,,,";
    std::string held = cont;
    // The form with count and character is needed here: "\0" given as a C string would insert
    // nothing. The NUL lands just before the value.
    held.insert(held.find("0.1"), 1, '\0');
    const std::string text = body({cont, held, cont});
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // Once the NUL is dropped the middle record equals cont, hence three equal records.
    EXPECT_EQ(readBack(text), (std::vector<std::string>{cont, cont, cont}));
}

// Column 20 is the Function's cell, 30 its value, 40 the location and 70 the serial number;
// "(none)" means there is no cell. A blank reading, or one of its unit alone, shows six dashes,
// but an empty RCD reading has no cell. RCD AUTO readings are padded to eight characters and
// paired with one blank between them. At 0° alone only the first of a pair is shown, and an empty
// one leaves no line.
const CellCase CELL_CASES[] = {
    {"Volts", "VOLTS,MEAS,230,50.0,229,1", 30, "230V"},
    {"BlankVolts", "VOLTS,MEAS,   ,50.0,229,1", 30, "------V"},
    {"VoltsName", "VOLTS,MEAS,230,50.0,229,1", 20, "VOLTS"},
    {"EvVolts", "EV/VOLTS,MEAS,400,50.0,401,399", 30, "400V\n401V\n399V"},
    {"EvVoltsName", "EV/VOLTS,MEAS,400,50.0,401,399", 20, "EV/VOLTS"},
    {"PhaseNormal", "PHASE,MEAS,NORMAL,1.2.3,400,50.0,401,399", 30, "1.2.3"},
    {"PhaseMotor", "PHASE,MEAS,MOTOR,3.2.1,400,50.0,401,399", 20, "MOTOR"},
    {"PhaseReversed", "PHASE,MEAS,NORMAL,3.2.1,400", 30, "3.2.1"},
    {"PhaseTooShortShowsItsFunction", "PHASE,MEAS", 20, "PHASE"},
    {"PhaseTooShortHasNoValue", "PHASE,MEAS", 30, "(none)"},
    {"EarthName", "EARTH,MEAS,12.5,2W,ON,PASS:100,0.0", 20, "EARTH\n2W"},
    {"EarthUnknownModeShowsTheMode", "EARTH,MEAS,12.5,4W,ON,PASS:100,0.0", 20, "EARTH\n4W"},
    {"EvEarthName", "EV/EARTH,MEAS,8.4,2W,ON,PASS:100,0.0", 20, "EV/EARTH\n2W"},
    {"EarthValue", "EARTH,MEAS,12.5,2W", 30, "12.5Ω"},
    {"InsuName", "INSU,MEAS,520,515,0:30,480,1.08,1.25,500V,ON,PASS:1.0", 20, "INSU\n500V"},
    {"InsuValue", "INSU,MEAS,>1000,515", 30, ">1000MΩ"},
    {"Spd", "SPD,MEAS,512", 30, "512V"},
    {"RcdOfItsUnitAlone", "ELB,MEAS, ms,,,,,,230,50.0,OK,OK,OK,-,x1,30mA,0°(+),", 30, "------ms"},
    {"RcdEmptyHasNoValue", "ELB,MEAS,,,,,,,230,50.0,OK,OK,OK,-,x1,30mA,0°(+),", 30, "(none)"},
    {"RcdName", "ELB,MEAS,18ms,,,,,,230,50.0,OK,OK,OK,-,x1,30mA,0°(+),", 20, "RCD\n0°(+)"},
    {"RcdUcName", "ELB Uc,MEAS,12V", 20, "RCD\nUc"},
    {"RcdAutoAtZero", "ELB AUTO,MEAS,12ms,14ms,,17ms,21mA,22mA,230,50.0,OK,OK,OK,-,AUTO,30mA,0°,", 30,
     "    12ms\n    21mA"},
    {"RcdAutoBothPhases", "ELB AUTO,MEAS,12ms,14ms,16ms,17ms,21mA,22mA,230,50.0,OK,OK,OK,-,AUTO,30mA,0°/180°,", 30,
     "    12ms     14ms\n    16ms     17ms\n    21mA     22mA"},
    {"RcdAutoStepWithoutResultYet", "ELB AUTO,MEAS,ms,,,,,,230,50.0,OK,OK,OK,-,AUTO,30mA,0°/180°,", 30,
     "------ms         "},
    {"EvRcd", "EV/ELB,MEAS,19ms,23ms,,,24mA,,230,50.0,OK,OK,OK,-,x1,30mA,0°,", 30, "    19ms\n    24mA"},
    {"Cplt", "EV/CPLT,MEAS,9.0,-12.0,26.7,1000,16,B", 30, "16A\nB：Connected"},
    {"CpltOtherState", "EV/CPLT,MEAS,9.0,-12.0,26.7,1000,16,E", 30, "16A\nE"},
    {"LockFailedAndEmpty", "EV/LOCK,MEAS,,FAIL,,FAIL,", 30, " ---.-Ω ×\n ---.-Ω ×"},
    {"LockPassed", "EV/LOCK,MEAS,0.85,PASS,1.20,PASS,", 30, "0.85Ω 〇\n1.20Ω 〇"},
    {"LoopHighModeUpToColon", "LOOP HIGH,MEAS,0.35,1.2k,,,0,230,50,OK,OK,OK,OFF,B16,A  B,L-PE:HIGH", 20,
     "LOOP HIGH\nL-PE"},
    {"UnknownFunctionShowsItself", "FOO,MEAS,1,2", 20, "FOO"},
    {"UnknownFunctionHasNoValue", "FOO,MEAS,1,2", 30, "(none)"},
    {"Location", "SPD,MEAS,512", 40, "With"},
    {"Serial", "SPD,MEAS,512", 70, "2310452"},
    {"OtherColumn", "SPD,MEAS,512", 80, "(none)"},
};

TEST_F(OVKQ112BTDataFileTest, ListCellsShowEachFunctionsTexts) {
    for (const CellCase& c : CELL_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell(fields(record(c.record)), c.column), c.expected);
    }
}

TEST_F(OVKQ112BTDataFileTest, ShortRecordsAndPlaceholders) {
    // With no fields at all, even the date column has no cell.
    EXPECT_EQ(cell({}, 10), "(none)");
    float size = 0;
    EXPECT_EQ(cell(fields(record("SPD,MEAS,512")), 10, &size), "2024/03/05\n07:08:09");
    EXPECT_EQ(size, 14);
    // Fewer than 8 fields: no function or value, but the fields it has.
    const auto shortRecord = fields("2024/03/05,07:08:09,-,139.25,c1,c2,S1");
    EXPECT_EQ(cell(shortRecord, 20), "(none)");
    EXPECT_EQ(cell(shortRecord, 30), "(none)");
    // A latitude of "-" alone means no location. The -1.5 further down is a real latitude and
    // counts as one, so the whole field decides and not its first character.
    EXPECT_EQ(cell(shortRecord, 40), "Without");
    EXPECT_EQ(cell(shortRecord, 50), "c1");
    EXPECT_EQ(cell(shortRecord, 70), "S1");
    EXPECT_EQ(cell(fields("2024/03/05,07:08:09,-1.5,139.25,,,S1,SPD,MEAS,1"), 40), "With");
    EXPECT_EQ(cell(fields(record("EV/VOLTS,MEAS,400,50.0,401,399")), 30, &size), "400V\n401V\n399V");
    EXPECT_EQ(size, 14);

    OVKQ112BT& m = *meter.model;
    // RCD AUTO and EV/VOLTS, whose values can fill three lines, raise the given 48 to 72. ELB, and
    // a record too short to name a Function, keep the height passed in.
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields(record("ELB AUTO,MEAS")), 48), 72);
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields(record("EV/VOLTS,MEAS")), 48), 72);
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields(record("ELB,MEAS")), 48), 48);
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields("a,b,c"), 48), 48);
    // Id 50 leads to field 4, the first comment. 55 lies between two ids and gives -1.
    EXPECT_EQ(m.getRecordColumnIndex(50), 4);
    EXPECT_EQ(m.getRecordColumnIndex(10), 0);
    EXPECT_EQ(m.getRecordColumnIndex(55), -1);
    // There is no detail view for this record: the answer is null, which a caller has to check
    // before using it.
    EXPECT_EQ(m.createMeasDetail(fields(record("SPD,MEAS,512")), engine::Size(100, 100)), nullptr);
    const auto* columns = m.getDataListColInfo();
    ASSERT_EQ(btframework::DataListColInfo::countColumns(columns), 7);
    EXPECT_FLOAT_EQ(columns[2].width, 1.6f);
    EXPECT_FALSE(columns[6].visible);
}

TEST_F(OVKQ112BTDataFileTest, DrawingListFunctionCellAndSummary) {
    OVKQ112BT& m = *meter.model;
    auto functionCell = [&](const std::string& drawingRecord, int column = 20) -> std::string {
        // The column is built by hand so that the helper can also ask for one other than the
        // Function's.
        const btframework::DataListColInfo info{"c", 1, engine::TextHAlignment::CENTER, column, true};
        auto* label = dynamic_cast<engine::Label*>(
            m.createDrawingDataListContent(fields(drawingRecord), &info, engine::Size(200, 42)));
        return label ? label->getString() : "(none)";
    };
    const std::string tail = ",35.5,139.25,,,2310452";
    // The colon parts the Function from its mode, which goes on a second line. EARTH is shown by
    // its text, while SPD and LOOP HIGH appear as they stand.
    EXPECT_EQ(functionCell("OVKQ112BT,d,t,EARTH:2W,12.5,Ω" + tail), "Earth resistance\n2W");
    EXPECT_EQ(functionCell("OVKQ112BT,d,t,SPD,512,V" + tail), "SPD");
    EXPECT_EQ(functionCell("OVKQ112BT,d,t,LOOP HIGH:A B,0.35,Ω" + tail), "LOOP HIGH\nA B");
    EXPECT_EQ(functionCell("OVKQ112BT,d,t,SPD,512,V" + tail, 30), "(none)");
    // Five fields are enough for this cell, but not for the summary below, which stays empty for
    // them and also for an empty value.
    EXPECT_EQ(functionCell("OVKQ112BT,d,t,SPD,512"), "SPD");
    // The summary turns the colon into a slash and puts a blank before value and unit. An empty
    // unit, as with PHASE, therefore leaves a blank at the end.
    EXPECT_EQ(m.createMiniMeasViewText(fields("OVKQ112BT,d,t,VOLTS:L-PE,230,V" + tail)), "Voltage/L-PE 230 V");
    EXPECT_EQ(m.createMiniMeasViewText(fields("OVKQ112BT,d,t,PHASE,1.2.3," + tail)), "Phase rotation 1.2.3 ");
    EXPECT_EQ(m.createMiniMeasViewText(fields("OVKQ112BT,d,t,ELB x1 180°(-):30mA AC,18,ms" + tail)),
              "ELB x1 180°(-)/30mA AC 18 ms");
    EXPECT_EQ(m.createMiniMeasViewText(fields("OVKQ112BT,d,t,SPD,512")), "");
    EXPECT_EQ(m.createMiniMeasViewText(fields("OVKQ112BT,d,t,SPD,,V" + tail)), "");
    // What follows "ELB AUTO" does not hinder the taller row, while "ELB x1" keeps the 48 passed
    // in.
    EXPECT_FLOAT_EQ(m.getDrawingDataListHeight(fields("OVKQ112BT,d,t,ELB AUTO x1:30mA,12,ms"), 48), 72);
    EXPECT_FLOAT_EQ(m.getDrawingDataListHeight(fields("OVKQ112BT,d,t,ELB x1:30mA,12,ms"), 48), 48);
}

} // namespace
