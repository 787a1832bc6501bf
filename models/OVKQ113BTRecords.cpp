/*
 * Supplies the per-model data with which the shared installation tester code reads live lines,
 * draws values, fills data lists and writes CSV headers. A live line is matched to a rule by its
 * code and turned into a record whose values start at field 9; the list texts and CSV titles then
 * find their values by that record position. The drawing rules work from the live line instead, so
 * their indices are line fields. Moving a source in a line rule therefore also means changing the
 * Field enum, the list texts and the CSV titles, but not the drawing rules. Everything is constant
 * and reached through the static accessors at the end.
 */
#include "models/OVKQ113BTRecords.h"

namespace {

using C = InstallationLineConverter;
using L = InstallationDataList;
using Fields = L::Fields;

// --- Live line rules --------------------------------------------------------------

const C::Source VOLTS[] = {C::copy(2), C::copy(4), C::copy(6), C::copy(8)};
// The rotation is the last value on the line but the first in the record, because field 9 holds
// the main reading of every Function. The minimum of 11 guarantees that line field 10 exists.
const C::Source PHASE[] = {C::copy(10), C::copy(2), C::copy(4), C::copy(6), C::copy(8)};
// The second number of a copy is the field count the line needs. EARTH lines are accepted from 4
// fields, so line field 5 is taken only when there are at least 6.
const C::Source EARTH[] = {C::copy(3), C::copy(2), C::copy(5, 6)};
// The test current sits between the two PAT parts on the line: with 4 = "1", 5 = "200" and 6 =
// "3", the record gets "1:3" in field 12 and "200" in field 13.
const C::Source CONT[] = {C::copy(7), C::copy(2), C::copy(3), C::colon(4, 6), C::copy(5), C::copy(9, 10)};
// In standby, line field 7 is the live voltage, not the output voltage. It goes to field 17, and
// the empty source holds field 10 open so that the later values keep their positions.
const C::Source INSU_STBY[] = {C::copy(5),  C::empty(), C::copy(9),     C::copy(10), C::copy(12),
                               C::copy(13), C::copy(2), C::colon(3, 4), C::copy(7)};
const C::Source INSU[] = {C::copy(5),  C::copy(7),  C::copy(9), C::copy(10),
                          C::copy(12), C::copy(13), C::copy(2), C::colon(3, 4)};
// The live voltage (field 11) only on a line that brings it, as the Q112's.
const C::Source SPD[] = {C::copy(2), C::copy(4, 5), C::copy(6, 7)};

// The loop methods: mains, wiring, limit, protection and the pair of words they share.
#define LOOP_SHARED                                                                                                    \
    C::copy(2), C::copy(4), C::copy(6), C::copy(7), C::copy(8), C::limit(9, 13), C::copy(10), C::join(11, 12, "  ")
// The two empty sources stand where ATT has its PSC and L-N values, so the noise and the shared
// block land in fields 13 to 21 for both methods.
const C::Source LOOP_HIGH[] = {C::copy(16), C::kilo(18), C::empty(),          C::empty(),
                               C::copy(20), LOOP_SHARED, C::join(14, 15, " ")};
const C::Source LOOP_ATT[] = {C::copy(16), C::kilo(18), C::kilo(20), C::copy(22),
                              C::copy(24), LOOP_SHARED, C::copy(14), C::copy(15)};
#undef LOOP_SHARED

// The RCD kinds: eight value fields, the remaining time, then the fields they all share.
#define RCD_SHARED C::copy(2), C::copy(4), C::copy(6), C::copy(7), C::copy(8), C::copy(9), C::copy(10), C::copy(11)
// One reading joined to its unit, such as "25" and "ms" to "25ms", then seven empty places. Like
// the eight auto steps it fills fields 9 to 16, so the remaining time is at 17 for every RCD kind.
#define RCD_ONE_VALUE                                                                                                  \
    C::concat(16, 17), C::empty(), C::empty(), C::empty(), C::empty(), C::empty(), C::empty(), C::empty()
#define RCD_X_STEPS                                                                                                    \
    C::concat(16, 17), C::concat(18, 19), C::concat(20, 21), C::concat(22, 23), C::concat(24, 25), C::concat(26, 27)
// Eight values, the remaining time, eight shared fields and three closing ones make 20 sources;
// with the nine head fields that gives the 29 of RCD_FIELDS. A change to one RCD list must keep
// this count.
const C::Source RCD[] = {RCD_ONE_VALUE, C::left(14), RCD_SHARED, C::copy(12), C::copy(13), C::copy(18)};
const C::Source RCD_UC[] = {RCD_ONE_VALUE, C::left(14), RCD_SHARED, C::empty(), C::empty(), C::copy(18)};
// The DC 6 mA steps come last on the line, in 30 to 33, but go first in the record. Reading field
// 33 is why this rule needs 34 fields.
const C::Source RCD_AUTO_LONG[] = {C::concat(30, 31), C::concat(32, 33), RCD_X_STEPS, C::left(14),
                                   RCD_SHARED,        C::copy(12),       C::empty(),  C::copy(29)};
const C::Source RCD_AUTO[] = {C::empty(), C::empty(),  RCD_X_STEPS, C::left(14),
                              RCD_SHARED, C::copy(12), C::empty(),  C::copy(29)};
#undef RCD_X_STEPS
#undef RCD_ONE_VALUE
#undef RCD_SHARED

// code, end test, when field/text/not, Function (null: the code), minimum, next when short, no START, fields
const C::Rule LINE_RULES[] = {
    {"VOLTS", false, -1, nullptr, false, "VOLTS", 10, false, true, VOLTS},
    {"PHASE", false, -1, nullptr, false, "PHASE", 11, false, true, PHASE},
    {"EARTH", true, -1, nullptr, false, "EARTH", 4, false, false, EARTH},
    {"CONT", true, -1, nullptr, false, "CONT", 8, false, false, CONT},
    {"INSU", true, 1, "STBY", false, "INSU", 14, false, false, INSU_STBY},
    {"INSU", true, -1, nullptr, false, "INSU", 14, false, false, INSU},
    {"SPD", true, -1, nullptr, false, "SPD", 3, false, false, SPD},
    {"HIGH", true, -1, nullptr, false, "LOOP HIGH", 21, false, false, LOOP_HIGH},
    {"ATT", true, -1, nullptr, false, "LOOP ATT", 25, false, false, LOOP_ATT},
    {"RCD", true, 10, "Uc", false, "RCD Uc", 18, false, false, RCD_UC},
    {"RCD", true, 10, "RAMP", false, "RCD RAMP", 18, false, false, RCD},
    {"RCD", true, 10, "AUTO", false, "RCD AUTO", 34, true, false, RCD_AUTO_LONG},
    {"RCD", true, 10, "AUTO", false, "RCD AUTO", 30, false, false, RCD_AUTO},
    {"RCD", true, -1, nullptr, false, "RCD", 18, false, false, RCD},
};

// Rule order matters where a code repeats. Conditional rows come before the general one, or a
// standby INSU line would get the plain layout. An AUTO line of 31 fields is too short for the
// 34-field rule and moves on to the 30-field one, which leaves the DC steps empty.
const C::Table LINE_TABLE{OVKQ113BTRecords::TAG, LINE_RULES};

// --- Drawing rules ----------------------------------------------------------------

using D = InstallationDrawingRecords;
// code, marker name, minimum, label, detail, detail 2, value, unit
const D::Rule DRAWING_RULES[] = {
    {"CONT", "CONT", 9, "CONT", -1, -1, 7, 8},
    {"INSU", "INSU", 9, "INSU", 2, -1, 5, 6},
    {"VOLTS", "VOLTS", 10, "VOLTS:L-PE", -1, -1, 2, 3},
    {"PHASE", "PHASE", 11, "PHASE", -1, -1, 10, -1},
    {"EARTH", "EARTH", 5, "EARTH", 2, -1, 3, 4},
    {"SPD", "SPD", 4, "SPD", -1, -1, 2, 3},
    {"HIGH", "LOOP HIGH", 21, "LOOP HIGH", 14, 15, 16, 17},
    {"ATT", "LOOP ATT", 25, "LOOP ATT", 14, -1, 16, 17},
};
// label, value, unit, next step's unit, fields needed, names the EV current
const D::AutoStep AUTO_STEPS[OVKQ113BTRecords::AUTO_STEPS] = {
    {"      0°(+)", 30, 31, 33, 34, false},  {"  180°(-)", 32, 33, 17, 34, false},
    {"x1/2     0°(+)", 16, 17, 19, 0, true}, {"x1/2 180°(-)", 18, 19, 21, 0, true},
    {"x1     0°(+)", 20, 21, 23, 0, true},   {"x1 180°(-)", 22, 23, 25, 0, true},
    {"x5     0°(+)", 24, 25, 27, 0, true},   {"x5 180°(-)", 26, 27, -1, 0, true},
};
// Indices here count line fields: the CONT value is 7, though its record field is 9. The first two
// auto steps ask for 34 fields because they read 30 to 33, which the short AUTO line lacks.
const D::Table DRAWING_TABLE{
    OVKQ113BTRecords::TAG, DRAWING_RULES, {"RCD", "RCD", 11, 18, 28, AUTO_STEPS, 34, 12, "EV", "AC30mA"}};

// --- Data-list texts --------------------------------------------------------------

using F = OVKQ113BTRecords;

// The Function, a line break and a detail.
std::string withDetail(const Fields& f, const std::string& detail) { return L::at(f, F::FUNCTION) + "\n" + detail; }
std::string nameEarth(const Fields& f) { return withDetail(f, L::at(f, F::EARTH_MODE)); }
std::string nameCont(const Fields& f) { return withDetail(f, L::at(f, F::CONT_CURRENT)); }
std::string nameInsu(const Fields& f) { return withDetail(f, L::at(f, F::INSU_RANGE)); }
// Keeps only the mode's part before its first ":", so "L-PE:x" shows as "L-PE". Without a colon,
// find gives npos and substr returns the whole mode.
std::string nameLoopHigh(const Fields& f) {
    const std::string& mode = L::at(f, F::LOOP_MODE);
    return withDetail(f, mode.substr(0, mode.find(':')));
}
std::string nameLoopAtt(const Fields& f) { return withDetail(f, L::at(f, F::LOOP_MODE)); }
std::string nameRcd(const Fields& f) { return "RCD\n" + L::at(f, F::RCD_MODE); }
// The Function is already "RCD RAMP" here, so putting it through withDetail would repeat the word;
// the same holds for AUTO and Uc.
std::string nameRcdRamp(const Fields&) { return "RCD\nRAMP"; }
std::string nameRcdAuto(const Fields&) { return "RCD\nAUTO"; }
std::string nameRcdUc(const Fields&) { return "RCD\nUc"; }

// VOLTS, PHASE, SPD and any other Function show field 7 as it stands.
const L::TextRow NAMES[] = {
    {"EARTH", 11, 16, nameEarth},        {"CONT", 14, 16, nameCont},        {"INSU", 16, 16, nameInsu},
    {"LOOP HIGH", 23, 16, nameLoopHigh}, {"LOOP ATT", 23, 16, nameLoopAtt}, {"RCD", 25, 16, nameRcd},
    {"RCD RAMP", 8, 16, nameRcdRamp},    {"RCD AUTO", 8, 16, nameRcdAuto},  {"RCD Uc", 8, 16, nameRcdUc},
};

// Up to four lines of "%8s %8s": the DC 6 mA pair (ending its own line), then x1/2, x1, x5.
std::string valueRcdAuto(const Fields& f) {
    auto pair = [&](std::size_t i) {
        return L::pair8(L::listRcdValueText(L::at(f, i)), L::listRcdValueText(L::at(f, i + 1)));
    };
    std::string out;
    // The size test uses the 180° index, the higher of the two that pair reads, so both fields
    // exist. Only the 0° reading decides whether the pair is shown.
    if (f.size() > F::AUTO_DC_180 && L::present(f, F::AUTO_DC_0)) out += pair(F::AUTO_DC_0) + "\n";
    if (f.size() > F::AUTO_HALF_180 && L::present(f, F::AUTO_HALF_0)) out += pair(F::AUTO_HALF_0);
    // The break comes before this pair, not after it, so the text never ends with an empty line
    // when x5 is absent.
    if (f.size() > F::AUTO_ONE_180 && L::present(f, F::AUTO_ONE_0)) out += "\n" + pair(F::AUTO_ONE_0);
    if (f.size() > F::AUTO_FIVE_180 && L::present(f, F::AUTO_FIVE_0)) out += "\n" + pair(F::AUTO_FIVE_0);
    return out;
}

// The first number is the field count a row needs: 10 reaches field 9. RCD AUTO asks only for 8,
// enough for the Function, since valueRcdAuto checks the size for each pair itself.
const L::TextRow VALUES[] = {
    {"VOLTS", 10, 16, L::valueVolts},   {"PHASE", 10, 16, L::valuePlain},  {"EARTH", 10, 16, L::valueOhm},
    {"CONT", 10, 16, L::valueOhm},      {"INSU", 10, 16, L::valueMegaOhm}, {"SPD", 10, 16, L::valueVolts},
    {"LOOP HIGH", 10, 16, L::valueOhm}, {"LOOP ATT", 10, 16, L::valueOhm}, {"RCD", 10, 16, L::valueRcd},
    {"RCD RAMP", 10, 16, L::valueRcd},  {"RCD Uc", 10, 16, L::valueRcd},   {"RCD AUTO", 8, 14, valueRcdAuto},
};

// The step table's three or four lines; "TYPE EV" records twice the height.
const L::HeightRow HEIGHTS[] = {{"RCD AUTO", 1.5f, F::RCD_TYPE, "TYPE EV", 4.0 / 3.0}};

const L::ListTable LIST_TABLE{NAMES, VALUES, HEIGHTS};

// --- CSV header rows --------------------------------------------------------------

constexpr const char* HEAD = "No,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";
// Differs from HEAD only in the "No." of its first title.
constexpr const char* FALLBACK = "No.,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status";

// The common head has a number column and then titles for record fields 0 to 8, so the first title
// here belongs to field 9. A "-" keeps a column in place: the "RCD" title and seven dashes cover 9
// to 16, which puts "Left[S]" on field 17.
const InstallationCsvBody::HeaderRow CSV_ROWS[] = {
    {"VOLTS", -1, nullptr, "L-PE[V],L-PE[Hz],L-N[V],N-PE[V]"},
    {"PHASE", -1, nullptr, "PHASE,L1-L2[V],L1-L2[Hz],L2-L3[V],L3-L1[V]"},
    {"EARTH", -1, nullptr, "EARTH[Ω],MODE,LIVE[V]"},
    {"CONT", -1, nullptr, "CONT[Ω],NULL,Buzzer,PAT,mA,LIVE[V]"},
    {"INSU", -1, nullptr, "INSU[MΩ],Out[V],TIME,1min[MΩ],DAR,PI,Range,PAT,LIVE[V]"},
    {"SPD", -1, nullptr, "SPD[DCV],SPD[ACV]"},
    {"LOOP HIGH", -1, nullptr, "LOOP[Ω],PFC/PSC[A],-,-,Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,-"},
    {"LOOP ATT", -1, nullptr,
     "LOOP[Ω],PFC[A],PSC[A],L-N[Ω],Noise,Mains[V],Mains[Hz],L-PE,L-N,Wiring,Limit,Prot.,-,Mode,Pulse"},
    {"RCD", -1, nullptr, "RCD,-,-,-,-,-,-,-,Left[S],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],Mode,Idn,Type,Phase"},
    {"RCD RAMP", -1, nullptr, "RCD,-,-,-,-,-,-,-,Left[S],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],Mode,Idn,Type,-"},
    {"RCD AUTO", -1, nullptr,
     "xDC6mA_0,xDC6mA_180,x1/2_0,x1/2_180,x1_0,x1_180,x5_0,x5_180,Left[S],L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],"
     "Mode,Idn,Type,-"},
    {"RCD Uc", -1, nullptr, "Uc[V],-,-,-,-,-,-,-,-,L-PE[V],L-PE[Hz],L-PE,L-N,Wiring,UL[V],Mode,Idn,-,-"},
};

const InstallationCsvBody::HeaderTable CSV_TABLE{HEAD, FALLBACK, CSV_ROWS};

const InstallationTester::Tables TABLES{LINE_TABLE, DRAWING_TABLE, LIST_TABLE, CSV_TABLE};

} // namespace

// The accessors return references to the constant tables above, which last as long as the program,
// so callers neither copy nor free them.
const InstallationLineConverter::Table& OVKQ113BTRecords::lineTable() { return LINE_TABLE; }
const InstallationDrawingRecords::Table& OVKQ113BTRecords::drawingTable() { return DRAWING_TABLE; }
const InstallationDataList::ListTable& OVKQ113BTRecords::listTable() { return LIST_TABLE; }
const InstallationCsvBody::HeaderTable& OVKQ113BTRecords::csvHeaders() { return CSV_TABLE; }
const InstallationTester::Tables& OVKQ113BTRecords::tables() { return TABLES; }
