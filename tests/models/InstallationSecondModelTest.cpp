// The installation testers' shared record code driven by a second model's
// tables, with the forms that model Q112 does not use: loop currents in kA,
// limits, the remaining-time field, a long and a short form of one kind,
// an auto sequence with steps of long lines only and an EV mode, and a row
// height that depends on a field.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "models/InstallationDataList.h"
#include "models/InstallationDrawingRecords.h"
#include "models/InstallationLineConverter.h"

namespace {

using C = InstallationLineConverter;
using D = InstallationDrawingRecords;

const C::Source LOOP[] = {C::copy(16), C::kilo(18), C::limit(9, 13), C::join(11, 12, "  "), C::join(14, 15, " ")};
const C::Source AUTO_LONG[] = {C::concat(30, 31), C::left(14)};
const C::Source AUTO_SHORT[] = {C::empty(), C::left(14)};
const C::Rule RULES[] = {
    {"HIGH", true, -1, nullptr, false, "LOOP HIGH", 21, false, false, LOOP},
    {"RCD", true, 10, "AUTO", false, "RCD AUTO", 34, true, false, AUTO_LONG},
    {"RCD", true, 10, "AUTO", false, "RCD AUTO", 30, false, false, AUTO_SHORT},
};
const C::Table TABLE{"OVKQ113BT,", RULES};

// Line fields 0 .. n-1, each "" unless set.
std::vector<std::string> line(std::size_t n, std::initializer_list<std::pair<std::size_t, const char*>> set) {
    std::vector<std::string> f(n);
    for (const auto& [i, text] : set) f[i] = text;
    return f;
}

TEST(InstallationSecondModelTest, LineSourcesOfLoopAndRcdRecords) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        const char* expected;
    } cases[] = {
        {"KiloWithAPoint", line(21, {{0, "HIGH"}, {1, "MEAS"}, {16, "0.35"}, {18, "1.25"}, {11, "A"}, {12, "B"}}),
         "LOOP HIGH,MEAS,0.35,1.25k,OFF,A  B, "},
        {"NoKiloWithoutAPointAndALimit",
         line(21, {{0, "HIGH"}, {1, "MEAS"}, {18, "125"}, {9, "PASS"}, {13, "0.5"}, {14, "L-PE"}, {15, "3P"}}),
         "LOOP HIGH,MEAS,,125,PASS;0.5,  ,L-PE 3P"},
        {"LongFormFirst", line(34, {{0, "RCD"}, {1, "MEAS"}, {10, "AUTO"}, {30, "8"}, {31, "ms"}, {14, "30"}}),
         "RCD AUTO,MEAS,8ms,30"},
        {"ShortFormBelowItsLength", line(33, {{0, "RCD"}, {1, "MEAS"}, {10, "AUTO"}, {14, "31"}}), "RCD AUTO,MEAS,,"},
        {"TooShortForEither", line(29, {{0, "RCD"}, {1, "MEAS"}, {10, "AUTO"}}), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(C::convertFields(TABLE, c.fields), c.expected) << c.name;

    // The remaining time passes up to 30, or when it holds no number.
    const C::Source left = C::left(14);
    for (const auto& [text, kept] :
         std::initializer_list<std::pair<const char*, bool>>{{"30", true},
                                                             {" 0", true},
                                                             {"--", true},
                                                             {"", true},
                                                             {"31", false},
                                                             {"-1", false},
                                                             {"120", false},
                                                             {"99999999999999999999", false}}) {
        EXPECT_EQ(C::sourceText(left, line(15, {{14, text}})), kept ? text : "") << text;
    }
    EXPECT_EQ(C::sourceText(left, line(14, {})), "");
}

TEST(InstallationSecondModelTest, AutoSequenceWithLongLineStepsAndEvMode) {
    const D::AutoStep steps[] = {
        {"      0°(+)", 30, 31, 33, 34, false},
        {"  180°(-)", 32, 33, 17, 34, false},
        {"x1/2     0°(+)", 16, 17, 19, 0, true},
        {"x1/2 180°(-)", 18, 19, -1, 0, true},
    };
    const D::Table table{"OVKQ113BT,", {}, {"RCD", "RCD", 11, 18, 28, steps, 34, 12, "EV", "AC30mA"}};
    D::AutoState state;
    auto autoLine = [](std::size_t n, const char* type,
                       std::initializer_list<std::pair<std::size_t, const char*>> set) {
        auto f = line(n, set);
        f[0] = "RCD";
        f[1] = "MEAS";
        f[10] = "AUTO";
        f[11] = "30mA";
        f[12] = type;
        return f;
    };
    // Only the DC steps: the rated current of field 11, even in EV mode.
    EXPECT_EQ(D::convertFields(table, autoLine(34, "TYPE EV", {{30, "8"}, {31, "ms"}}), state),
              "RCD       0°(+):30mA TYPE EV,8,ms,");
    // An x-step in EV mode names the EV current.
    EXPECT_EQ(D::convertFields(table, autoLine(34, "TYPE EV", {{30, "8"}, {31, "ms"}, {16, "12"}, {17, "ms"}}), state),
              "RCD x1/2     0°(+):AC30mA TYPE EV,12,ms,");
    // A short line: no DC steps and no EV mode.
    state = {};
    EXPECT_EQ(D::convertFields(table, autoLine(28, "TYPE EV", {{16, "12"}, {17, "ms"}}), state),
              "RCD x1/2     0°(+):30mA TYPE EV,12,ms,");
}

class InstallationSecondModelListTest : public modeltest::ModelTest {};

TEST_F(InstallationSecondModelListTest, RowHeightByAFieldOfTheRecord) {
    const InstallationDataList::HeightRow heights[] = {{"RCD AUTO", 1.5f, 26, "TYPE EV", 4.0 / 3.0}};
    const InstallationDataList::ListTable table{{}, {}, heights};
    std::vector<std::string> f(27);
    f[7] = "RCD AUTO";
    EXPECT_FLOAT_EQ(InstallationDataList::rowHeight(table, f, 48), 72);
    f[26] = "TYPE EV";
    EXPECT_FLOAT_EQ(InstallationDataList::rowHeight(table, f, 48), 96);
    f.resize(26);
    EXPECT_FLOAT_EQ(InstallationDataList::rowHeight(table, f, 48), 72);
}

} // namespace
