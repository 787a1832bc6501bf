// Model Q113's data sets outside the instrument display: the CSV body in
// blocks under per-Function header rows (byte for byte, and read back by the
// data set), the data-list cells and row heights, and the range limits that
// a transaction reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "InstallationTestSupport.h"
#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "core/DataListColInfo.h"
#include "core/RangeSetupSettings.h"
#include "engine/Label.h"
#include "models/OVKQ113BT.h"

namespace {

using modeltest::CellCase;

// The ten columns that the per-Function header rows share. A tail with its own leading comma is
// appended to it. It opens with "No,", while the generic row in the tests below opens with "No.,",
// so the generic row can't be built from it.
const std::string HEAD = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";
// Fills record fields 0 to 6, with both comments empty. The trailing comma makes the Function
// field 7, the status field 8 and the first measured value field 9, which is the base for the
// indexes used below.
const std::string PLACE = "2024/03/05,07:08:09,35.5,139.25,,,2310452,";

std::string record(const std::string& rest) { return PLACE + rest; }

class OVKQ113BTDataFileTest : public modeltest::InstallationTest<OVKQ113BT> {};

// A block starts with an empty line and a header row whenever the Function differs from the one
// before, so a return to VOLTS after EARTH repeats its header. Record numbers run on across blocks
// instead of restarting.
TEST_F(OVKQ113BTDataFileTest, BodyOpensABlockForEveryChangeOfFunction) {
    const std::string volts1 = record("VOLTS,MEAS,230,50.0,229,1");
    const std::string volts2 = record("VOLTS,MEAS,231,50.0,230,1");
    const std::string earth = record("EARTH,MEAS,12.5,2W,0.0");
    const std::string rcd = record("RCD AUTO,MEAS,8ms,9ms,12ms,14ms,16ms,17ms,21ms,22ms,,230,50.0,OK,OK,OK,50,AUTO,"
                                   "30mA,TYPE EV,,W");
    // The fourth entry has only seven fields and so no Function. It is left out of the text but
    // still uses up its number, which is why the expected numbers go from 3 to 5.
    const std::string text = body({volts1, volts2, earth, "a,b,c,d,e,f,g", volts1, rcd});
    const std::string expected =
        "\r\n" + HEAD + ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n1," + volts1 + "\r\n2," + volts2 + "\r\n\r\n" + HEAD +
        ",EARTH[Ω],MODE,LIVE[V]\r\n3," + earth + "\r\n\r\n" + HEAD + ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n5," + volts1 +
        "\r\n\r\n" + HEAD +
        ",xDC6mA_0,xDC6mA_180,x1/2_0,x1/2_180,x1_0,x1_180,x5_0,x5_180,Left[S],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],"
        "Mode,Idn,Type,-\r\n6," +
        rcd + "\r\n";
    EXPECT_EQ(text, expected);

    // Reading back drops the empty lines, header rows and record numbers, leaving the records as
    // they were passed in, minus the seven-field one.
    const std::vector<std::string> kept = {volts1, volts2, earth, volts1, rcd};
    EXPECT_EQ(readBack(text), kept);
}

TEST_F(OVKQ113BTDataFileTest, HeaderRowsPerFunctionAndTheGenericRow) {
    // With no records there is no header row either, since a block opens only when a record calls
    // for it.
    EXPECT_EQ(body({}), "");
    struct Case {
        const char* function;
        const char* tail; // after HEAD; null: the generic row
    } cases[] = {
        {"PHASE", ",PHASE,L1-L2[V],L1-L2[Hz],L2-L3[V],L3-L1[V]"},
        {"CONT", ",CONT[Ω],NULL,Buzzer,PAT,mA,LIVE[V]"},
        {"INSU", ",INSU[MΩ],Out[V],TIME,1min[MΩ],DAR,PI,Range,PAT,LIVE[V]"},
        {"SPD", ",SPD[DCV],SPD[ACV]"},
        {"LOOP HIGH", ",LOOP[Ω],PFC/PSC[A],-,-,Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,-"},
        {"LOOP ATT", ",LOOP[Ω],PFC[A],PSC[A],L-N[Ω],Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,Pulse"},
        {"RCD", ",RCD,-,-,-,-,-,-,-,Left[S],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],Mode,Idn,Type,Phase"},
        {"RCD RAMP", ",RCD,-,-,-,-,-,-,-,Left[S],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],Mode,Idn,Type,-"},
        {"RCD Uc", ",Uc[V],-,-,-,-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],Mode,Idn,-,-"},
        {"ELB", nullptr},
    };
    // Each case writes a body of its own, so its single record is always number 1 and differs from
    // the empty starting Function, which forces a header.
    for (const Case& c : cases) {
        const std::string r = record(std::string(c.function) + ",MEAS,1");
        const std::string header =
            c.tail ? HEAD + c.tail : "No.,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";
        EXPECT_EQ(body({r}), "\r\n" + header + "\r\n1," + r + "\r\n") << c.function;
    }
    // The kept Function starts empty: a first record without one opens no block; a later one gets the generic row.
    const std::string blank = record(",MEAS");
    const std::string spd = record("SPD,MEAS,512");
    EXPECT_EQ(body({blank, spd, blank}), "1," + blank + "\r\n\r\n" + HEAD + ",SPD[DCV],SPD[ACV]\r\n2," + spd +
                                             "\r\n\r\nNo.,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,"
                                             "Function,Status\r\n3," +
                                             blank + "\r\n");
}

// Column 20 shows the Function, with a mode or range on a second line where the record has one,
// and column 30 shows the value with its unit. A blank value becomes six dashes before the unit,
// but an empty RCD field gives no value at all. RCD AUTO pads each time to eight characters and
// puts two on a line. The first pair gets a line only if one of its fields is filled: "8ms" and
// "ms" give four lines, two empty fields give three.
const CellCase CELL_CASES[] = {
    {"Volts", "VOLTS,MEAS,230,50.0,229,1", 30, "230V"},
    {"BlankVolts", "VOLTS,MEAS,  ,50.0,229,1", 30, "------V"},
    {"VoltsName", "VOLTS,MEAS,230,50.0,229,1", 20, "VOLTS"},
    {"Phase", "PHASE,MEAS,1.2.3,400,50.0,401,399", 30, "1.2.3"},
    {"EarthName", "EARTH,MEAS,12.5,2W,0.0", 20, "EARTH\n2W"},
    {"EarthValue", "EARTH,MEAS,12.5,2W", 30, "12.5Ω"},
    {"EarthTooShortShowsItsFunction", "EARTH,MEAS,12.5", 20, "EARTH"},
    {"ContName", "CONT,MEAS,0.12,OFF,ON,2.00:PASS,200mA", 20, "CONT\n200mA"},
    {"InsuName", "INSU,MEAS,520,515,0:30,480,1.08,1.25,500V,1.0:PASS", 20, "INSU\n500V"},
    {"InsuValue", "INSU,MEAS,>1000,515", 30, ">1000MΩ"},
    {"Spd", "SPD,MEAS,512,230", 30, "512V"},
    {"LoopHighModeUpToColon", "LOOP HIGH,MEAS,0.35,1.25k,,,0,230,50.0,OK,OK,OK,OFF,B16,L-PE  3P,L-PE:NO TRIP", 20,
     "LOOP HIGH\nL-PE"},
    {"LoopHighModeWithoutColon", "LOOP HIGH,MEAS,0.35,1.25k,,,0,230,50.0,OK,OK,OK,OFF,B16,L-PE  3P,L-PE NO TRIP", 20,
     "LOOP HIGH\nL-PE NO TRIP"},
    {"LoopAttValue", "LOOP ATT,MEAS,0.41,560", 30, "0.41Ω"},
    {"RcdName", "RCD,MEAS,18ms,,,,,,,,30,230,50.0,OK,OK,OK,50,x1,30mA,TYPE AC,0°(+),", 20, "RCD\nx1"},
    {"RcdRampName", "RCD RAMP,MEAS,21mA", 20, "RCD\nRAMP"},
    {"RcdUcName", "RCD Uc,MEAS,12.0V", 20, "RCD\nUc"},
    {"RcdOfItsUnitAlone", "RCD,MEAS, ms", 30, "------ms"},
    {"RcdEmptyHasNoValue", "RCD,MEAS,,", 30, "(none)"},
    {"RcdAutoThreeLines", "RCD AUTO,MEAS,,,12ms,14ms,16ms,17ms,21ms,22ms", 30,
     "    12ms     14ms\n    16ms     17ms\n    21ms     22ms"},
    {"RcdAutoFourLines", "RCD AUTO,MEAS,8ms,ms,12ms,14ms,16ms,17ms,21ms,22ms", 30,
     "     8ms ------ms\n    12ms     14ms\n    16ms     17ms\n    21ms     22ms"},
    {"RcdAutoName", "RCD AUTO,MEAS", 20, "RCD\nAUTO"},
    {"UnknownFunctionShowsItself", "FOO,MEAS,1,2", 20, "FOO"},
    {"UnknownFunctionHasNoValue", "FOO,MEAS,1,2", 30, "(none)"},
    {"Location", "SPD,MEAS,512", 40, "With"},
    {"Serial", "SPD,MEAS,512", 70, "2310452"},
};

TEST_F(OVKQ113BTDataFileTest, ListCellsShowEachFunctionsTexts) {
    for (const CellCase& c : CELL_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell(fields(record(c.record)), c.column), c.expected);
    }
    // The cell also reports its text size, and the multi-line RCD AUTO value is expected at 14.
    float size = 0;
    cell(fields(record("RCD AUTO,MEAS,,,12ms,14ms")), 30, &size);
    EXPECT_EQ(size, 14);
    // A latitude of "-" is enough for "Without", even though the longitude is filled in.
    EXPECT_EQ(cell(fields("2024/03/05,07:08:09,-,139.25,c1,c2,S1,SPD,MEAS,1"), 40), "Without");
}

TEST_F(OVKQ113BTDataFileTest, RowHeightsColumnsAndRecordIndexes) {
    OVKQ113BT& m = *meter.model;
    // Nine empty value fields follow the status, so 230 lands in field 18 and the type in field
    // 26, the one changed below.
    std::vector<std::string> autoRecord =
        fields(record("RCD AUTO,MEAS,,,,,,,,,,230,50.0,OK,OK,OK,50,AUTO,30mA,TYPE B"));
    // Three lines of text need one and a half times the base height: 48 * 1.5 = 72.
    EXPECT_FLOAT_EQ(m.getDataListHeight(autoRecord, 48), 72);
    autoRecord[26] = "TYPE EV";
    // TYPE EV doubles the height, 48 * 2 = 96, to fit a fourth line. The type decides this, not
    // the times, which are all empty here.
    EXPECT_FLOAT_EQ(m.getDataListHeight(autoRecord, 48), 96);
    // Without a type field the row falls back to the three-line height, and other Functions or
    // short records keep the base height.
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields(record("RCD AUTO,MEAS")), 48), 72);
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields(record("RCD,MEAS")), 48), 48);
    EXPECT_FLOAT_EQ(m.getDataListHeight(fields("a,b,c"), 48), 48);
    // Column ids step by ten and map to record fields from 0, so 10 gives 0 and 70 gives 6. An id
    // past the last column gives -1.
    EXPECT_EQ(m.getRecordColumnIndex(10), 0);
    EXPECT_EQ(m.getRecordColumnIndex(70), 6);
    EXPECT_EQ(m.getRecordColumnIndex(80), -1);
    EXPECT_EQ(m.createMeasDetail(fields(record("SPD,MEAS,512")), engine::Size(100, 100)), nullptr);
    const auto* columns = m.getDataListColInfo();
    // This has to be an ASSERT, because the next check indexes the seventh column and must not run
    // on a shorter list.
    ASSERT_EQ(btframework::DataListColInfo::countColumns(columns), 7);
    EXPECT_FALSE(columns[6].visible);
    EXPECT_TRUE(m.isMinMaxEnabled());
    EXPECT_FALSE(m.checkBuzzer(record("SPD,MEAS,512")));
    EXPECT_TRUE(m.isAutoHold());
}

TEST_F(OVKQ113BTDataFileTest, ReportTransactionsReadTheRangeLimits) {
    // The settings are static and sit outside the model, so they must be filled in before
    // onBeginTransaction(false) copies them into the limits.
    auto set = [](int code, const char* enable, const char* bound) {
        btframework::RangeSetupSettings::setSetupEnable(code, enable);
        btframework::RangeSetupSettings::setRangeUBound(code, bound);
    };
    OVKQ113BT& m = *meter.model;
    set(120, "on", "209.95");
    set(140, "on", "210");
    set(150, "on", "1049.05");
    set(160, "On", "100");
    set(200, "on", "1049");
    // "on" alone does not enable a limit, as the bound must also be in range: 209.95 passes where
    // 210 does not, and 1049 passes where 1049.05 does not. The enable text is case-sensitive, so
    // "On" leaves its limit off.
    m.onBeginTransaction(false);
    EXPECT_TRUE(m.insuLimit100V.enabled);
    EXPECT_FALSE(m.insuLimit250V.enabled);
    EXPECT_FALSE(m.insuLimit500V.enabled);
    EXPECT_FALSE(m.insuLimit1000V.enabled);
    EXPECT_TRUE(m.earthLimit.enabled);
    // The bound is stored even when the limit stays disabled, so enabled has to be checked before
    // bound is used.
    EXPECT_FLOAT_EQ(m.insuLimit250V.bound, 210);
    EXPECT_EQ(m.earthLimit.displayText, "100");
    // A measuring transaction switches them off and keeps bound and text.
    m.onBeginTransaction(true);
    EXPECT_FALSE(m.insuLimit100V.enabled);
    EXPECT_FALSE(m.earthLimit.enabled);
    EXPECT_FLOAT_EQ(m.earthLimit.bound, 1049);
}

} // namespace
