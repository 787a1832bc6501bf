// Q112 memory records to CSV records and ".mrv2" data lines, the ".mrv2"
// header, and the data file's body in blocks per Function. Expected texts are
// written out from the record formats, with the English texts of the assets.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/LocalizedString.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "models/OVKQ112BTCsvHeaders.h"
#include "models/OVKQ112BTMemoryRecord.h"

namespace {

using R = OVKQ112BTMemoryRecord;

// Points the resource root at the assets, whose English texts appear in the expected lines, and
// resets LocalizedString before and after each test so that no language state passes from one test
// to the next. The tests build a stored result with record(), turn it into text through toCsv or
// toMrv2 and compare the whole text, so an extra or absent comma fails as surely as a wrong value.
class OVKQ112BTMemoryRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // METER_ASSET_DIR has to be a macro for a string literal, since the slash is joined to it
        // by literal concatenation.
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(METER_ASSET_DIR "/");
        btframework::LocalizedString::reset();
    }
    void TearDown() override { btframework::LocalizedString::reset(); }
};

// A stored result of 25 fields: values f9..f16 are "v9".."v16", f19 "30".
std::vector<std::string> record(const std::string& code, const std::string& setting, const std::string& phase = "00",
                                const std::string& f16 = "v16") {
    // Fields not set below stay empty, so a formatter that reads one of them by mistake shows up
    // as a gap in the text.
    std::vector<std::string> f(25);
    f[0] = "004";
    f[1] = "7";
    f[4] = "01";
    // Date and time are cut by position: "20260315" comes out as 2026/03/15 and "101502" as
    // 10:15:02.
    f[5] = "20260315";
    f[6] = "101502";
    f[7] = code;
    f[8] = setting;
    for (int i = 9; i <= 16; ++i) f[std::size_t(i)] = "v" + std::to_string(i);
    // Has to follow the loop, which has just put "v16" here.
    f[16] = f16;
    f[19] = "30";
    // "00" is shown as 0°, "01" as 180° and "10" as 0°/180°. In an automatic RCD result the phase
    // also decides which of the measured values appear.
    f[21] = phase;
    return f;
}

// Seven fields stand ahead of the Function, which is therefore field 7 counted from 0, the index
// the header tests below use for it too.
constexpr const char* CSV_HEAD = "2026/03/15,10:15:02,-,-,DATA No.7,,S1,";
constexpr const char* MRV2_HEAD = "7,ON,2026/03/15 10:15:02,";

// The body leaves out the common head, which the tests put in front. An empty body expects an
// empty result, not a bare head.
struct Case {
    const char* code;
    const char* setting;
    const char* phase;
    const char* body; // "" = no record / no line
};

// A two-character code puts "EV/" before the name of its second character, as 7 gives VOLTS and 17
// EV/VOLTS. For an automatic RCD result (3/20) phase 00 fills the columns of f9, f11 and f13,
// phase 01 those of f10, f12 and f14, and phase 10 all six; the unused columns stay as empty
// fields. Code 13 starts with f11 instead of f9. A phase without a text, such as 07, drops the
// phase field together with its comma.
TEST_F(OVKQ112BTMemoryRecordTest, CsvRecordPerFunction) {
    const std::vector<Case> cases = {
        {"7", "00", "00", "VOLTS,STBY,v9,v12,v10,v11"},
        {"17", "00", "00", "EV/VOLTS,STBY,v9,v12,v10,v11"},
        {"8", "01", "00", "PHASE,STBY,MOTOR,v16,v9,v10,v11,v12"},
        {"8", "00", "00", "PHASE,STBY,,v16,v9,v10,v11,v12"},
        {"9", "00", "00", "EARTH,STBY,v9,3W,,,,,,,"},
        {"9", "01", "00", "EARTH,STBY,v9,2W,,,,,,,"},
        {"19", "02", "00", "EV/EARTH,STBY,v9,E-CHECK,,,,,,,"},
        {"9", "03", "00", ""},
        {"5", "00", "00", "CONT,STBY,v9,,,"},
        {"6", "05", "00", "INSU,STBY,v9,,,v11,v13,v14,500V,,,"},
        {"16", "06", "00", "EV/INSU,STBY,v9,,,v11,v13,v14,1000V,,,"},
        {"6", "09", "00", "INSU,STBY,v9,,,v11,v13,v14,,,,"},
        {"A", "00", "00", "SPD,STBY,v9,v10"},
        {"1B", "00", "00", "EV/CPLT,STBY,v9,v10,v11,v12,v13,v14"},
        {"1C", "00", "00", "EV/LOCK,STBY,v9,v11,v10,v12"},
        {"3", "00", "00", "ELB,STBY,v9ms,,,,,,v15,v16,,,,,x1/2,30mA,0°,"},
        {"3", "01", "01", "ELB,STBY,v9ms,,,,,,v15,v16,,,,,x1,30mA,180°,"},
        {"3", "10", "10", "ELB RAMP,STBY,v9mA,,,,,,v15,v16,,,,,RAMP,30mA,0°/180°,"},
        {"3", "00", "07", "ELB,STBY,v9ms,,,,,,v15,v16,,,,,x1/2,30mA,"},
        {"3", "20", "00", "ELB AUTO,STBY,v9ms,,v11ms,,v13mA,,v15,v16,,,,,AUTO,30mA,0°,"},
        {"3", "20", "01", "ELB AUTO,STBY,,v10ms,,v12ms,,v14mA,v15,v16,,,,,AUTO,30mA,180°,"},
        {"3", "20", "10", "ELB AUTO,STBY,v9ms,v10ms,v11ms,v12ms,v13mA,v14mA,v15,v16,,,,,AUTO,30mA,0°/180°,"},
        {"13", "20", "00", "EV/ELB,STBY,v11ms,,,,v13mA,,v15,v16,,,,,AUTO,30mA,0°,"},
        {"13", "20", "10", "EV/ELB,STBY,v11ms,v12ms,,,v13mA,,v15,v16,,,,,AUTO,30mA,0°/180°,"},
        {"13", "10", "00", "EV/ELB RAMP,STBY,v9mA,,,,,,v15,v16,,,,,RAMP,30mA,0°,"},
        // No mode part: the name runs into the current.
        {"13", "20", "01", "EV/ELB30mA,180°,"},
        {"3", "99", "00", "ELB30mA,0°,"},
        {"4", "00", "00", ""},
        {"", "00", "00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.setting + "/" + c.phase);
        const std::string got = R::toCsv(record(c.code, c.setting, c.phase), "S1");
        EXPECT_EQ(got, *c.body ? std::string(CSV_HEAD) + c.body : "");
    }
}

// Values carry their units here, and a text with a comma inside is quoted so that it remains one
// field, as in "30mA, PHASE 0°". For 6/05 the setting becomes "500V" in the name and f9 becomes
// v9MΩ; setting 77 has no voltage, so the name is plain "Insulation". Code 8 shows the three
// voltages and the frequency only with setting 00, because 01 makes it a motor rotation with f16
// alone.
TEST_F(OVKQ112BTMemoryRecordTest, Mrv2LinePerFunction) {
    const std::vector<Case> cases = {
        {"5", "00", "00", "Continuity,,v9Ω,,,,,,"},
        {"6", "05", "00", "Insulation 500V,v9MΩ,1min:v11MΩ,DAR:v13,PI:v14,,,"},
        {"16", "00", "00", "EV/Insulation 25V,v9MΩ,1min:v11MΩ,DAR:v13,PI:v14,,,"},
        {"6", "77", "00", "Insulation,v9MΩ,1min:v11MΩ,DAR:v13,PI:v14,,,"},
        {"7", "00", "00", "Voltage,,v9V,L-N:v10V,N-PE:v11V,,v12Hz,,"},
        {"17", "00", "00", "EV/Voltage,,v9V,L2(N)-PE:v10V,L1-L2:v11V,,v12Hz,,"},
        {"8", "01", "00", "Motor rotation,,v16,,,,,,"},
        {"8", "00", "00", "Phase rotation,,v16,L1-L2:v9V,L2-L3:v10V,L3-L1:v11V,v12Hz,,"},
        {"9", "00", "00", "Earth 3-wire,,v9Ω,,,,,,"},
        {"19", "02", "00", "EV/Earth E-CHECK,,v9Ω,,,,,,"},
        {"9", "05", "00", "Earth,,v9Ω,,,,,,"}, // an unlisted method still gives a line
        {"A", "00", "00", "SPD,,DC v9V,AC v10V,,,,,"},
        {"1B", "00", "00", "EV/Control pilot,,CP STATE:v14,Max charge:v13A,Duty:v11%,v12Hz,Vtop:v9V,Vbase:v10V,"},
        {"1C", "00", "00", "EV/Lock,,\"Lock:v11,Unlock:v12\",\"Lock:v9Ω,Unlock:v10Ω\",,,,,"},
        {"3", "00", "00", "RCD x1/2,\"30mA, PHASE 0°\",v9ms,,,,,,"},
        {"3", "01", "01", "RCD x1,\"30mA, PHASE 180°\",v9ms,,,,,,"},
        {"3", "10", "10", "RCD Ramp,\"30mA, PHASE 0°/180°\",v9mA,,,,,,"},
        {"3", "20", "00", "RCD AUTO,\"30mA, PHASE 0°\",\"x1,0°:v11ms\",,\"x1/2,0°:v9ms\",,\"Ramp,0°:v13mA\",,"},
        {"3", "20", "01", "RCD AUTO,\"30mA, PHASE 180°\",,\"x1,180°:v12ms\",,\"x1/2,180°:v10ms\",,\"Ramp,0°:v14mA\","},
        {"3", "20", "10",
         "RCD AUTO,\"30mA, PHASE 0°/180°\",\"x1,0°:v11ms\",\"x1,180°:v12ms\",\"x1/2,0°:v9ms\",\"x1/2,180°:v10ms\","
         "\"Ramp,0°:v13mA\",\"Ramp,0°:v14mA\","},
        {"13", "00", "00", "EV/RCD x1/2,\"30mA, PHASE 0°\",\"x1,0°:v11ms\",,,,\"Ramp,0°:v13mA\",,"},
        {"13", "20", "10",
         "EV/RCD AUTO,\"30mA, PHASE 0°/180°\",\"x1,0°:v11ms\",\"x1,180°:v12ms\",,,\"Ramp,0°:v13mA\",,"},
        {"13", "10", "01", "EV/RCD Ramp,\"30mA, PHASE 180°\","},
        {"4", "00", "00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.setting + "/" + c.phase);
        const std::string got = R::toMrv2(record(c.code, c.setting, c.phase));
        EXPECT_EQ(got, *c.body ? std::string(MRV2_HEAD) + c.body : "");
    }
}

TEST_F(OVKQ112BTMemoryRecordTest, PhaseRotationTextsAndTheOnOffFlag) {
    struct Row {
        const char* f16;
        const char* shown;
    };
    // A leading R is dropped from the rotation text; texts without it pass unchanged.
    for (const Row& r : {Row{"R1.2.3", "1.2.3"}, Row{"3.2.1", "3.2.1"}, Row{"1.3.2", "1.3.2"}}) {
        auto f = record("8", "01", "00", r.f16);
        EXPECT_EQ(R::toMrv2(f), std::string(MRV2_HEAD) + "Motor rotation,," + r.shown + ",,,,,,");
    }
    auto f = record("5", "00");
    f[4] = "00";
    // "7,OFF," is six characters long, so the comparison ends just after the flag.
    EXPECT_EQ(R::toMrv2(f).substr(0, 6), "7,OFF,");
}

TEST_F(OVKQ112BTMemoryRecordTest, TwentyFiveFieldsAreNeededAndShortDatesNeverFail) {
    auto f = record("5", "00");
    EXPECT_NE(R::toCsv(f, "S"), "");
    // The removed last field is empty, so the refusal comes from the count of 24 alone, not from a
    // lost value.
    f.pop_back();
    EXPECT_EQ(R::toCsv(f, "S"), "");
    EXPECT_EQ(R::toMrv2(f), "");

    auto g = record("5", "00");
    // A date of four characters fills the year and leaves month and day empty, while the
    // separators stay: "2026//" and, for the empty time, "::". The fields behind them keep their
    // places.
    g[5] = "2026";
    g[6] = "";
    EXPECT_EQ(R::toCsv(g, "S"), "2026//,::,-,-,DATA No.7,,S,CONT,STBY,v9,,,");
    EXPECT_EQ(R::toMrv2(g), "7,ON,2026// ::,Continuity,,v9Ω,,,,,,");
}

TEST_F(OVKQ112BTMemoryRecordTest, Mrv2HeaderAndFileName) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so these values mean March 2026. Day,
    // hour, minute and second have one digit each to show the padding with zeros.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(R::mrv2Header(t), "[Model]\r\nOVKQ112BT\r\n\r\n[Date]\r\n2026/03/05 09:07:03\r\n\r\n[Operator]\r\n"
                                "OVK Lumbo Advanced\r\n\r\n[Header]\r\nInstallation test report\r\n\r\n"
                                "[Custom_Header]\r\nInstallation test report\r\n\r\n[DATA]\r\n");
    // The same time is joined with hyphens here, since a slash would split the name into
    // directories.
    EXPECT_EQ(R::mrv2FileName(t), "OVKQ112BT_2026-03-05-09-07-03.mrv2");
}

TEST(OVKQ112BTCsvHeadersTest, ALineBreakInsideARecordIsWrittenAsABlank) {
    // Else the reader would take the rest of the record for a line of its own.
    std::ostringstream out;
    // The \r stands inside the comment field and the \n at the end of a value. Each becomes one
    // blank, so "2\n,3" is written as "2 ,3" and the record still fills a single numbered line.
    InstallationCsvBody::write(out, {"d,t,-,-,c1\rc2,,S,VOLTS,STBY,1,2\n,3,4"}, OVKQ112BTCsvHeaders::table());
    const std::string head = OVKQ112BTCsvHeaders::table().head;
    EXPECT_EQ(out.str(),
              "\r\n" + head + ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n1,d,t,-,-,c1 c2,,S,VOLTS,STBY,1,2 ,3,4\r\n");
}

// A change of field 7 opens a block: an empty line, a header row, then the numbered records.
// Returning to VOLTS after CONT opens a second VOLTS block. The five-field record is too short to
// have a Function; it writes nothing but uses up number 3, so CONT gets number 4.
TEST(OVKQ112BTCsvHeadersTest, BlocksOpenWhenTheFunctionChanges) {
    const std::string volts = "d,t,-,-,c,,S,VOLTS,STBY,1,2,3,4";
    const std::string cont = "d,t,-,-,c,,S,CONT,STBY,1,,,";
    const std::string earthCheck = "d,t,-,-,c,,S,EARTH,STBY,5,E-CHECK,,,,,,,";
    // Follows the E-CHECK record under the same Function, so it stays in that block and under the
    // header chosen by the block's first record, although a block starting with 3W would get other
    // columns.
    const std::string earth = "d,t,-,-,c,,S,EARTH,STBY,5,3W,,,,,,,";
    const std::string evEarth = "d,t,-,-,c,,S,EV/EARTH,STBY,5,3W,,,,,,,";
    std::ostringstream out;
    InstallationCsvBody::write(out, {volts, volts, "a,b,c,d,e", cont, volts, earthCheck, earth, evEarth},
                               OVKQ112BTCsvHeaders::table());
    const std::string head = OVKQ112BTCsvHeaders::table().head;
    EXPECT_EQ(out.str(), "\r\n" + head + ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n1," + volts + "\r\n2," + volts +
                             "\r\n\r\n" + head + ",CONT[Ω],0ADJ,Buzzer,COMP,LIVE[V]\r\n4," + cont + "\r\n\r\n" + head +
                             ",L-PE[V],L-PE[Hz],L-N[V],N-PE[V]\r\n5," + volts + "\r\n\r\n" + head +
                             ",EARTH[Ω],MODE,Mains[V],Mains[Hz],L-PE,L-N,Wiring,COMP,COMP\r\n6," + earthCheck +
                             "\r\n7," + earth + "\r\n\r\n" + head + "\r\n8," + evEarth + "\r\n");

    struct Row {
        const char* function;
        const char* tail;
    };
    // A Function without an entry in the table gets the common head alone. The lookup is exact, so
    // "volts" does not find VOLTS.
    for (const Row& r : {Row{"EARTH", ",EARTH[Ω],MODE,Buzzer,COMP,LIVE[V]"},
                         Row{"ELB AUTO", ",x1/2_0[ms],x1/2_180[ms],x1_0[ms],x1_180[ms],Ramp_0[mA],Ramp_180[mA],L-PE[V],"
                                         "L-PE[Hz],L-PE,L-N,Wiring,-,Mode,Idn,Phase"},
                         Row{"EV/ELB RAMP", ""}, Row{"volts", ""}}) {
        // Eight fields are just enough to reach index 7. The method field of an EARTH record lies
        // beyond them, so the plain EARTH columns are expected, not those of E-CHECK.
        std::vector<std::string> fields(8);
        fields[7] = r.function;
        EXPECT_EQ(InstallationCsvBody::headerRow(OVKQ112BTCsvHeaders::table(), fields), head + r.tail) << r.function;
    }
}

} // namespace
