// Installation tester Q113: the report sheet's measurement windows, fed
// with literal records: which rows each Function shows, the plates' texts
// with and without unit, the kept report text, the minimum and maximum
// hold, the limit replacement, the loop captions, the RCD units, the grid
// of the automatic RCD sequence and pictures of every window.

#include <gtest/gtest.h>

#include <cfloat>
#include <map>

#include "InstallationWindowTestSupport.h"
#include "engine/ui/Layout.h"
#include "models/OVKQ113BT.h"
#include "support/PictureCompare.h"

using engine::ui::Layout;

namespace {

// A record of n fields with Function and Status "MEAS"; the given fields
// set, every other value field empty.
std::string rec(const std::string& function, std::size_t n, const std::map<int, std::string>& set = {}) {
    // The literal supplies fields 0 to 8, with the Function in field 7 and the Status in field 8,
    // so a record has at least nine fields even when n is smaller.
    std::string r = "2025/01/02,10:11:12,35.5,139.25,,,3301001," + function + ",MEAS";
    // Only fields 9 to n - 1 are looked up, so an entry of set beyond them is dropped silently:
    // with n = 12 an entry for field 12 does not reach the record. The short records of the first
    // test rely on this.
    for (std::size_t i = 9; i < n; ++i) {
        const auto found = set.find(int(i));
        r += "," + (found == set.end() ? std::string() : found->second);
    }
    return r;
}

// Gives the shared window fixture this model and a suite name of its own. The picture suite
// further down derives from it, so both drive the model in the same way.
class OVKQ113BTWindowTest : public windowtest::InstallationWindowTest<OVKQ113BT> {};

using windowtest::Shown;

// One record with everything it must produce: the texts in both rows and the report text in both
// forms. Row "0" is the form with the unit joined to the value, row "1" the form with value and
// unit in separate labels.
struct WindowCase {
    const char* label;
    const char* function;
    // A count, not an index: 13 means that field 12 must exist. The test builds one record above
    // this count and one just below it.
    std::size_t needs; // fields the window reads
    std::map<int, std::string> set;
    const char* stem; // rows stem + "0" and stem + "1"
    std::vector<Shown> shown;
    // The report texts equal the first plate of row "0" and of row "1". The exception is RCD AUTO,
    // whose grid has no single value to report, so both are empty.
    const char* reportWithUnit;
    const char* reportWithout;
};

// In the joined row a reading is trimmed before its unit is added, while the split row keeps it as
// it came: " 230 " gives "230V" in volt0 and " 230 " in volt1. The loop reading " 0.42;" loses its
// semicolon in the joined row only. RCD readings carry their unit with them, so there the split
// row takes it off: "18mA" becomes "18" and "mA".
std::vector<WindowCase> windowCases() {
    return {
        {"VOLTS: trimmed with unit; an empty field gets no lone unit",
         "VOLTS",
         13,
         {{9, " 230 "}, {11, "229.8"}, {12, "0.4"}},
         "volt",
         {{"volt0", "lpevButton", "230V"},
          {"volt0", "lpehzButton", ""},
          {"volt0", "lnvButton", "229.8V"},
          {"volt0", "npevButton", "0.4V"},
          {"volt1", "lpevButton", " 230 "},
          {"volt1", "unit", "V"},
          {"volt1", "lpehz_unit", "Hz"},
          {"volt1", "npev_unit", "V"}},
         "230V",
         " 230 "},
        {"PHASE: the word of field 9; the other plates always append the unit",
         "PHASE",
         14,
         {{9, "1.2.3"}, {10, "400"}, {11, "50"}, {13, "399"}},
         "phase",
         {{"phase0", "resultButton", "Correct"},
          {"phase0", "l12vButton", "400V"},
          {"phase0", "l12hzButton", "50Hz"},
          {"phase0", "l23vButton", "V"},
          {"phase0", "l31vButton", "399V"},
          {"phase1", "resultButton", "Correct"},
          {"phase1", "l23vButton", ""},
          {"phase1", "l12hz_unit", "Hz"}},
         "Correct",
         "Correct"},
        {"PHASE: reversed",
         "PHASE",
         14,
         {{9, "3.2.1"}},
         "phase",
         {{"phase0", "resultButton", "Reversed"}},
         "Reversed",
         "Reversed"},
        {"PHASE: no sequence shows nothing",
         "PHASE",
         14,
         {{9, "-.-.-"}},
         "phase",
         {{"phase1", "resultButton", ""}},
         "",
         ""},
        {"PHASE: any other code is an error",
         "PHASE",
         14,
         {{9, "1.2"}},
         "phase",
         {{"phase0", "resultButton", "Error"}},
         "Error",
         "Error"},
        {"EARTH: the mode as it came",
         "EARTH",
         12,
         {{9, "12.5"}, {10, "2W"}},
         "earth",
         {{"earth0", "valueButton", "12.5Ω"},
          {"earth0", "range", "2W"},
          {"earth1", "range", "2W"},
          {"earth1", "valueButton", "12.5"},
          {"earth1", "unit", "Ω"}},
         "12.5Ω",
         "12.5"},
        {"CONT: test current on the second line",
         "CONT",
         15,
         {{9, "0.52"}, {13, " 200mA"}},
         "cont",
         {{"cont0", "valueButton", "0.52Ω"}, {"cont0", "range", " 200mA"}, {"cont1", "unit", "Ω"}},
         "0.52Ω",
         "0.52"},
        {"INSU: one-minute value with unit, DAR and PI as they came",
         "INSU",
         16,
         {{9, "52.4"}, {12, "60.1"}, {13, "1.25"}, {14, " 2.5"}, {15, "500V"}},
         "insu",
         {{"insu0", "valueButton", "52.4MΩ"},
          {"insu0", "1minButton", "60.1MΩ"},
          {"insu0", "DARButton", "1.25"},
          {"insu0", "PIButton", " 2.5"},
          {"insu0", "range", "500V"},
          {"insu1", "1min_unit", "MΩ"},
          {"insu1", "unit", "MΩ"}},
         "52.4MΩ",
         "52.4"},
        {"SPD: fixed title and range, DC kept",
         "SPD",
         11,
         {{9, "600"}, {10, " 0.5"}},
         "spd",
         {{"spd0", "valueButton", "600V"},
          {"spd0", "acButton", "0.5V"},
          {"spd0", "range", "1000V"},
          {"spd1", "acButton", " 0.5"},
          {"spd1", "ac_unit", "V"}},
         "600V",
         "600"},
        {"LOOP HIGH: the mode before its colon names the current",
         "LOOP HIGH",
         23,
         {{9, " 0.42;"}, {10, "1.23k"}, {22, "L-PE 2W:NOTRIP"}},
         "loopHigh",
         {{"loopHigh0", "valueButton", "0.42Ω"},
          {"loopHigh0", "pfcLabel", "PFC:"},
          {"loopHigh0", "pfcButton", "1.23kA"},
          {"loopHigh0", "range", "L-PE 2W"},
          {"loopHigh1", "valueButton", " 0.42;"},
          {"loopHigh1", "unit", "Ω"},
          {"loopHigh1", "pfc_unit", "A"}},
         "0.42Ω",
         " 0.42;"},
        {"LOOP ATT: PFC, L-N and PSC",
         "LOOP ATT",
         23,
         {{9, "0.3"}, {10, "2.1k"}, {11, "1.9k"}, {12, "0.35"}, {22, "L-N 3W"}},
         "loopATT",
         {{"loopATT0", "valueButton", "0.3Ω"},
          {"loopATT0", "pfcButton", "2.1kA"},
          {"loopATT0", "lnButton", "0.35Ω"},
          {"loopATT0", "pscButton", "1.9kA"},
          {"loopATT0", "range", "L-N 3W"},
          {"loopATT1", "ln_unit", "Ω"},
          {"loopATT1", "psc_unit", "A"}},
         "0.3Ω",
         "0.3"},
        {"RCD RAMP: the unit comes from the reading",
         "RCD RAMP",
         25,
         {{9, "18mA"}, {24, "RAMP"}},
         "rcd",
         {{"rcd0", "valueButton", "18mA"},
          {"rcd1", "valueButton", "18"},
          {"rcd1", "unit", "mA"},
          {"rcd0", "range", "RAMP"}},
         "18mA",
         "18"},
        {"RCD Uc shows in the RCD window",
         "RCD Uc",
         25,
         {{9, "1.2V"}},
         "rcd",
         {{"rcd0", "valueButton", "1.2V"}},
         "1.2V",
         "1.2"},
        {"RCD AUTO: no report text",
         "RCD AUTO",
         25,
         {{11, "25ms"}, {12, "30ms"}},
         "rcdAuto",
         {{"rcdAuto0", "11Button", "25ms"}, {"rcdAuto1", "21Button", "30"}},
         "",
         ""},
    };
}

// Runs the whole table on one fixture, so each case also has to replace the rows left by the case
// before it.
TEST_F(OVKQ113BTWindowTest, EveryFunctionShowsItsRowsWithTheirTextsAndReportText) {
    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.label);
        std::map<int, std::string> other; // what the short record holds is never shown
        // Each value field gets a visible "X", so that reading a record that is too short would
        // show up as text. The entry for the last needed field is dropped by rec, because that
        // record ends one field earlier.
        for (int i = 9; i < int(c.needs); ++i) other[i] = "X";
        // For VOLTS, which needs 13 fields, the first record has 15 and the second 12. The two
        // surplus fields show that a longer record is accepted, and the missing one puts the
        // second record just under the bound.
        checkWindow(rec(c.function, c.needs + 2, c.set), rec(c.function, c.needs - 1, other), c.stem, c.shown,
                    c.reportWithUnit, c.reportWithout);
    }
}

// Follows one model through a change of state at each step: texts kept, Function lost, Function
// regained, Function unknown and texts cleared. The steps build on each other, so their order
// matters.
TEST_F(OVKQ113BTWindowTest, DispatcherKeepsTextsPerFunctionAndReadsNoMissingField) {
    const std::string cont = rec("CONT", 15, {{9, "0.52"}});
    show(cont);
    show(rec("CONT", 15, {{9, "0.61"}}));
    // Two CONT records in a row count as one series, so the maximum moves from 0.52 to 0.61.
    EXPECT_EQ(model->getWindowTexts().minMax.maxValue, "0.61");
    EXPECT_EQ(model->getReportText(cont, true, 0), "0.61Ω") << "the text last shown, whatever the record";
    // Seven fields end at index 6, just before the Function in field 7, and the empty string has
    // no Function either. Both must reset the remembered Function without touching the rows.
    for (const char* record : {"a,b,c,d,e,f,g", ""}) {
        SCOPED_TRACE(record);
        show(record);
        EXPECT_EQ(model->getWindowTexts().function, "");
        EXPECT_EQ(text("cont0", "valueButton"), "0.61Ω") << "the window stays";
        // The window still shows 0.61Ω, but a record without a Function gets no report text.
        EXPECT_EQ(model->getReportText(record, true, 0), "");
    }
    show(cont);
    // The records without a Function ended the series. Had it continued, the maximum would still
    // be 0.61.
    EXPECT_EQ(model->getWindowTexts().minMax.maxValue, "0.52") << "the same Function counts as new";

    // A Function and nothing more: every window finds too few fields.
    for (const char* function : {"VOLTS", "PHASE", "EARTH", "CONT", "INSU", "SPD", "LOOP HIGH", "LOOP ATT", "RCD",
                                 "RCD RAMP", "RCD Uc", "RCD AUTO"}) {
        SCOPED_TRACE(function);
        // A new window for each Function, so that a child left by an earlier one cannot hide a row
        // created by mistake. The test gives up its reference at the end of the round.
        Layout* fresh = newWindow();
        model->updateMeasWindow(std::string("a,b,c,d,e,f,g,") + function, fresh, nullptr, true, 2, true);
        EXPECT_EQ(fresh->getChildrenCount(), 0u);
        // The size is set even when no row can be built, so a layout around the window can count
        // on 864 by 48.
        EXPECT_EQ(fresh->getContentSize(), engine::Size(864, 48));
        fresh->release();
    }
    // A Function no window answers removes every row and empties the texts.
    show(rec("ELB", 30, {{9, "1"}}));
    // Unlike a record without a Function, which leaves the rows in place, an unknown Function
    // clears the window.
    EXPECT_EQ(window->getChildrenCount(), 0u);
    EXPECT_EQ(model->getReportText(cont, true, 0), "");
    // A larger window layout keeps its size.
    window->setContentSize({1000, 120});
    show(cont);
    // 864 by 48 is therefore a lower bound: a bigger layout is not shrunk when the rows are built.
    EXPECT_EQ(window->getContentSize(), engine::Size(1000, 120));
    model->clearWindowTexts();
    // CONT has just been shown and would have a report text, so the empty result comes from
    // clearWindowTexts alone.
    EXPECT_EQ(model->getReportText(cont, true, 0), "");
}

// The arguments after the record are the choice of row with unit, the hold (1 minimum, 2 maximum)
// and the automatic mark.
TEST_F(OVKQ113BTWindowTest, MarksFollowTheFlags) {
    show(rec("INSU", 16, {{9, "5"}}), true, 2, true);
    // Both rows carry the marks, not just the one on display, so switching between the unit forms
    // does not lose them.
    for (const char* r : {"insu0", "insu1"}) {
        EXPECT_TRUE(mark(r, "valueButton", "auto")) << r;
        EXPECT_TRUE(mark(r, "valueButton", "max")) << r;
        EXPECT_FALSE(mark(r, "valueButton", "min")) << r;
    }
    show(rec("INSU", 16, {{9, "5"}}), true, 1, false);
    // The mark set by the show before must be gone again, and the minimum mark replaces the
    // maximum one.
    EXPECT_FALSE(mark("insu0", "valueButton", "auto"));
    EXPECT_TRUE(mark("insu1", "valueButton", "min"));
    // Loop plates other than the first carry no mark; the grid none at all.
    show(rec("LOOP ATT", 23), true, 0, true);
    EXPECT_TRUE(mark("loopATT0", "valueButton", "auto"));
    // A null child means that this plate has no mark node at all, which is stricter than a hidden
    // one.
    EXPECT_EQ(node("loopATT0", "pfcButton")->getChildByName("auto"), nullptr);
    show(rec("RCD AUTO", 27, {{11, "25ms"}}), true, 0, true);
    EXPECT_EQ(node("rcdAuto0", "11Button")->getChildByName("auto"), nullptr);
}

// The steps run in order on one model, and each builds on the minimum and maximum gathered so far.
// Hold 0 shows the current reading but still records it, hold 1 shows the minimum and hold 2 the
// maximum.
TEST_F(OVKQ113BTWindowTest, ContinuityAndInsulationKeepTheMinimumAndMaximum) {
    struct Step {
        const char* function;
        const char* reading;
        int hold;
        // After 0.52 and 0.48, a reading of 0.50 shows 0.48Ω under hold 1 and 0.52Ω under hold 2.
        // Blank and "---" readings must not enter the series: toFloat turns both into FLT_MIN,
        // which would beat 0.48 as the minimum. The first INSU reading starts afresh, since
        // otherwise 0.48 would remain the minimum instead of 90.
        const char* joined; // the first plate with unit
    } steps[] = {
        {"CONT", "0.52", 0, "0.52Ω"},    {"CONT", "0.48", 0, "0.48Ω"}, {"CONT", "0.50", 1, "0.48Ω"},
        {"CONT", "0.50", 2, "0.52Ω"},    {"CONT", "0.5", 0, "0.5Ω"},   {"CONT", "  ", 1, "0.48Ω"},
        {"CONT", "  ", 0, ""},           {"CONT", "---", 2, "0.52Ω"},  {"INSU", "150", 0, "150MΩ"},
        {"INSU", ">2000", 2, ">2000MΩ"}, {"INSU", "90", 1, "90MΩ"},    {"INSU", "OL", 1, "90MΩ"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.function) + " " + s.reading);
        // One length of 16 fields serves both Functions, because INSU needs 16 and CONT only 15.
        show(rec(s.function, 16, {{9, s.reading}}), true, s.hold);
        const std::string row = std::string(s.function) == "CONT" ? "cont0" : "insu0";
        EXPECT_EQ(text(row.c_str(), "valueButton"), s.joined);
        // Field 9 of this record is empty, so the expected text can only come from what the window
        // last showed.
        EXPECT_EQ(model->getReportText(rec(s.function, 16), true, s.hold), s.joined);
    }
    // The extremes are kept as the text of the reading, which is how ">2000" keeps its sign. They
    // belong to INSU alone, and nothing of the CONT series is left.
    EXPECT_EQ(model->getWindowTexts().minMax.minValue, "90");
    EXPECT_EQ(model->getWindowTexts().minMax.maxValue, ">2000");
}

// The limits are set on the model directly, each as enabled, bound and replacement text. They
// apply to the text shown, and the unit is still added to the replacement.
TEST_F(OVKQ113BTWindowTest, LimitsReplaceEarthAndInsulationReadingsBeyondTheirBound) {
    model->earthLimit = {true, 100, "HIGH"};
    model->insuLimit500V = {true, 100, "OK"};
    model->insuLimit1000V = {false, 100, "NO"};
    // The bound itself is allowed: 100 stays and 150 is replaced. A ">" reading is replaced once
    // its number reaches the bound, so ">100" goes and ">50" stays. Text without a number, such as
    // "OL", is left alone, and an empty reading stays empty. For INSU the voltage picks the limit,
    // with blanks ignored but case respected: " 500V" finds it and "500v" does not.
    struct Case {
        const char* function;
        const char* value;
        const char* voltage;
        const char* joined;
        const char* split;
    } cases[] = {
        {"EARTH", "150", "", "HIGHΩ", "HIGH"},   {"EARTH", "100", "", "100Ω", "100"},
        {"EARTH", ">100", "", "HIGHΩ", "HIGH"},  {"EARTH", ">50", "", ">50Ω", ">50"},
        {"EARTH", "OL", "", "OLΩ", "OL"},        {"EARTH", "", "", "", ""},
        {"INSU", "150", "500V", "OKMΩ", "OK"},   {"INSU", "100", "500V", "100MΩ", "100"},
        {"INSU", ">100", " 500V", "OKMΩ", "OK"}, {"INSU", ">50", "500V", ">50MΩ", ">50"},
        {"INSU", "150", "125V", "150MΩ", "150"}, {"INSU", "150", "1000V", "150MΩ", "150"},
        {"INSU", "150", "500v", "150MΩ", "150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.value + " " + c.voltage);
        const std::string record = rec(c.function, 16, {{9, c.value}, {15, c.voltage}});
        show(record);
        const std::string stem = std::string(c.function) == "EARTH" ? "earth" : "insu";
        EXPECT_EQ(text((stem + "0").c_str(), "valueButton"), c.joined);
        EXPECT_EQ(text((stem + "1").c_str(), "valueButton"), c.split);
        // The report has to carry the replacement as well, or it would contradict the sheet.
        EXPECT_EQ(model->getReportText(record, true, 0), c.joined);
    }
    // Under hold 2 the kept maximum is what meets the limit.
    show(rec("CONT", 16));
    // The last reading, 60, is within the bound, but the maximum held is 120 and is therefore
    // replaced.
    for (const char* v : {"50", "120", "60"}) show(rec("INSU", 16, {{9, v}, {15, "500V"}}), true, 2);
    EXPECT_EQ(text("insu0", "valueButton"), "OKMΩ");
    show(rec("INSU", 16, {{9, "60"}, {15, "500V"}}), true, 1);
    // The minimum from the same series is 50, below the bound of 100, so it is shown unchanged.
    EXPECT_EQ(text("insu0", "valueButton"), "50MΩ");
    // The bound and the replacement text stay in place, so the flag alone decides: 150 is shown as
    // it came.
    model->earthLimit.enabled = false;
    show(rec("EARTH", 12, {{9, "150"}}));
    EXPECT_EQ(text("earth0", "valueButton"), "150Ω");
}

// Both loop windows take their mode from field 22 but treat it differently. LOOP HIGH cuts it at
// the colon, LOOP ATT shows it whole.
TEST_F(OVKQ113BTWindowTest, LoopModesChooseTheCurrentCaptionAndTheLnPlates) {
    struct HighCase {
        const char* mode;
        const char* range;
        // The caption is PFC only if the part before the colon is exactly "L-PE 2W". A different
        // case, an empty mode or a leading colon, which leaves an empty range, all give PSC.
        const char* caption;
    } highs[] = {
        {"L-PE 2W", "L-PE 2W", "PFC:"}, {"L-N 3W", "L-N 3W", "PSC:"},   {"L-N:L-PE", "L-N", "PSC:"},
        {":L-PE", "", "PSC:"},          {"l-pe 2W", "l-pe 2W", "PSC:"}, {"", "", "PSC:"},
    };
    for (const HighCase& c : highs) {
        SCOPED_TRACE(c.mode);
        show(rec("LOOP HIGH", 23, {{22, c.mode}}));
        for (const char* row : {"loopHigh0", "loopHigh1"}) {
            EXPECT_EQ(text(row, "range"), c.range);
            EXPECT_EQ(text(row, "pfcLabel"), c.caption);
        }
    }
    struct AttCase {
        const char* mode;
        // The L-N and PSC plates are hidden only for exactly "L-PE 2W". One trailing blank is
        // enough to make it another mode and show them.
        bool showLn;
    } atts[] = {{"L-PE 2W", false}, {"L-PE 2W ", true}, {"L-N:3W", true}};
    for (const AttCase& c : atts) {
        SCOPED_TRACE(c.mode);
        show(rec("LOOP ATT", 23, {{22, c.mode}}), false);
        EXPECT_EQ(window->getChildByName("loopHigh0"), nullptr) << "the other loop window is gone";
        for (const char* row : {"loopATT0", "loopATT1"}) {
            EXPECT_EQ(text(row, "range"), c.mode);
            for (const char* name : {"lnLabel", "lnButton", "pscLabel", "pscButton"})
                EXPECT_EQ(node(row, name)->isVisible(), c.showLn) << row << " " << name;
            // The PFC plate belongs to every mode here, so hiding its neighbours must not take it
            // along.
            EXPECT_TRUE(node(row, "pfcButton")->isVisible());
        }
        // The unit labels stand apart from their plates in the split row, so they have to be
        // hidden separately or a lone unit would remain.
        EXPECT_EQ(node("loopATT1", "psc_unit")->isVisible(), c.showLn);
        EXPECT_EQ(node("loopATT1", "ln_unit")->isVisible(), c.showLn);
    }
}

// The endings ms, s, mA and V are split off the reading. A reading without a known ending gets ms,
// except "Hi ohm", which has no unit. An empty reading stays empty in the joined row, although the
// split row still names ms.
TEST_F(OVKQ113BTWindowTest, RcdReadingsSplitIntoValueAndUnit) {
    struct Case {
        const char* reading;
        const char* joined;
        const char* split;
        const char* unit;
    } cases[] = {
        {"40ms", "40ms", "40", "ms"},       {"1.5s", "1.5s", "1.5", "s"},
        {"18mA", "18mA", "18", "mA"},       {"1.2V", "1.2V", "1.2", "V"},
        {" 40ms", "40ms", " 40", "ms"},     {"---", "---ms", "---", "ms"},
        {"Hi ohm", "Hi ohm", "Hi ohm", ""}, {"", "", "", "ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        const std::string record = rec("RCD", 25, {{9, c.reading}});
        show(record);
        EXPECT_EQ(text("rcd0", "valueButton"), c.joined);
        EXPECT_EQ(text("rcd1", "valueButton"), c.split);
        EXPECT_EQ(text("rcd1", "unit"), c.unit);
        // In both forms the report repeats the matching row, including the untrimmed " 40" of the
        // split one.
        EXPECT_EQ(model->getReportText(record, true, 0), c.joined);
        EXPECT_EQ(model->getReportText(record, false, 0), c.split);
    }
    EXPECT_EQ(captions("rcd0").front(), "RCD");
}

// The cell name is the half-wave followed by the column: 1 stands for 0° and 2 for 180°, so "23"
// is the 180° step of the third column.
TEST_F(OVKQ113BTWindowTest, AutomaticSequenceGridFollowsTheTypeAndCarriesTheUnit) {
    struct Cell {
        const char* cell;
        const char* joined; // null: the cell is hidden
        const char* split;
        const char* unit;
        const char* caption;
    };
    // For TYPE EV, fields 9 to 16 fill the cells 11, 21, 12, 22 and so on to 24. For another type
    // the first column is left out and fields 11 to 16 fill 11 to 23, so field 12 is cell 22 for
    // TYPE EV but cell 21 for TYPE A. Here "---" gets no unit, unlike in the plain RCD window,
    // while a bare "15" becomes "15ms".
    struct Case {
        const char* label;
        // The number of fields in the record: 27 includes the type in field 26, while 25 ends
        // before it.
        std::size_t size;
        std::map<int, std::string> set;
        std::vector<Cell> cells;
    } cases[] = {
        {"TYPE EV: eight steps, DC 6 mA in front",
         27,
         {{9, "25ms"},
          {10, "30ms"},
          {11, "1.2s"},
          {12, "Hi ohm"},
          {13, "---"},
          {14, " 40ms"},
          {15, "15"},
          {16, "16"},
          {26, "TYPE EV"}},
         {{"11", "25ms", "25", "ms", "[DC6mA]\n\u30000°(＋)"},
          {"21", "30ms", "30", "ms", "\n180°(－)"},
          {"12", "1.2s", "1.2", "s", "[×1/2]\n\u30000°(＋)"},
          {"22", "Hi ohm", "Hi ohm", "", "\n180°(－)"},
          {"13", "---", "---", "", "[×1]\n\u30000°(＋)"},
          {"23", "40ms", " 40", "ms", "\n180°(－)"},
          {"14", "15ms", "15", "ms", "[×5]\n\u30000°(＋)"},
          {"24", "16ms", "16", "ms", "\n180°(－)"}}},
        {"TYPE A: three columns; fields 9 and 10 unread; an empty step hides its cell",
         27,
         {{9, "9ms"}, {10, "10ms"}, {11, "---"}, {12, "25ms"}, {14, "40"}, {15, "41ms"}, {16, "42ms"}, {26, "TYPE A"}},
         {{"11", "---", "---", "", "[×1/2]\n\u30000°(＋)"},
          {"21", "25ms", "25", "ms", "\n180°(－)"},
          {"12", nullptr, "", "", ""},
          {"22", "40ms", "40", "ms", "\n180°(－)"},
          {"13", "41ms", "41", "ms", "[×5]\n\u30000°(＋)"},
          {"14", nullptr, "", "", ""},
          {"24", nullptr, "", "", ""}}},
        {"A type with a suffix is another type",
         27,
         {{11, "5ms"}, {26, "TYPE EVX"}},
         {{"11", "5ms", "5", "ms", "[×1/2]\n\u30000°(＋)"}}},
        {"No field 26: another type, nothing read past the end",
         25,
         {{9, "9ms"}, {11, "5ms"}},
         {{"11", "5ms", "5", "ms", "[×1/2]\n\u30000°(＋)"}, {"14", nullptr, "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string record = rec("RCD AUTO", c.size, c.set);
        // Asks for the row without unit. The checks below still read both rows, because both are
        // filled whichever is on display.
        show(record, false, 2, true);
        EXPECT_TRUE(visible("rcdAuto1"));
        for (const Cell& cell : c.cells) {
            SCOPED_TRACE(cell.cell);
            const std::string plate = std::string(cell.cell) + "Button", label = std::string(cell.cell) + "Label",
                              unit = std::string(cell.cell) + "unit";
            const bool shown = cell.joined != nullptr;
            for (const char* row : {"rcdAuto0", "rcdAuto1"}) {
                EXPECT_EQ(visible(row, plate.c_str()), shown) << row;
                EXPECT_EQ(visible(row, label.c_str()), shown) << row;
                EXPECT_EQ(text(row, label), cell.caption) << row;
            }
            EXPECT_EQ(visible("rcdAuto1", unit.c_str()), shown);
            // A hidden cell must be emptied too. Cells 14 and 24 are filled by the TYPE EV case
            // and must hold nothing once TYPE A follows on the same window.
            EXPECT_EQ(text("rcdAuto0", plate), shown ? cell.joined : "");
            EXPECT_EQ(text("rcdAuto1", plate), cell.split);
            EXPECT_EQ(text("rcdAuto1", unit), cell.unit);
        }
        EXPECT_EQ(model->getReportText(record, true, 0), "");
        EXPECT_EQ(model->getReportText(record, false, 0), "");
        // Two lines of steps need twice the 48 of the other windows.
        EXPECT_EQ(window->getContentSize(), engine::Size(864, 96));
    }
    // Another Function removes the grid.
    show(rec("RCD", 25, {{9, "40ms"}}));
    EXPECT_EQ(window->getChildByName("rcdAuto0"), nullptr);
    EXPECT_EQ(window->getChildByName("rcdAuto1"), nullptr);
    EXPECT_TRUE(visible("rcd0"));
}

// A missing number gives FLT_MIN and a leading ">" gives FLT_MAX whatever number follows, so such
// readings still have a place in comparisons. GΩ is scaled to MΩ, 1.05 becoming 1050, whereas kΩ
// is not scaled.
TEST(OVKQ113BTValueParserTest, ToFloatNeverFailsAndReadsTheLeadingNumber) {
    struct Case {
        const char* value;
        const char* unit;
        float expected;
    } cases[] = {
        {">2000", "MΩ", FLT_MAX}, {"  ", "MΩ", FLT_MIN}, {".", "Ω", FLT_MIN},
        {"1.05", "GΩ", 1050.0f},  {"0.52", "MΩ", 0.52f}, {"12.3", "kΩ", 12.3f},
        {"---", "Ω", FLT_MIN},    {"OL", "MΩ", FLT_MIN}, {"12abc", "Ω", 12.0f},
    };
    // The comparison allows only a few units in the last place, so a result of 0 would not pass
    // for FLT_MIN.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(OVKQ113BT::toFloat(c.value, c.unit), c.expected) << c.value;
}

// --- Pictures ------------------------------------------------------------------------------

// The window pictures, one case each so that no case runs long under the
// sanitizers.
const std::vector<windowtest::Shot>& shots() {
    // Built once, on the first call. The test body, the range and the naming function all index
    // this one list, so their indices agree.
    static const std::vector<windowtest::Shot> all = {
        {"q113-window-volts.png",
         rec("VOLTS", 13, {{9, "230"}, {10, "50.0"}, {11, "229.8"}, {12, "0.4"}}),
         true,
         {{128, 24}, {256, 24}, {448, 24}, {640, 24}},
         {340, 40}},
        {"q113-window-phase.png",
         rec("PHASE", 14, {{9, "1.2.3"}, {10, "400"}, {11, "50"}, {12, "401"}, {13, "399"}}),
         true,
         {{112, 24}, {800, 24}},
         {184, 44}},
        {"q113-window-earth.png", rec("EARTH", 12, {{9, "12.5"}, {10, "2W"}}), true, {{128, 24}}, {500, 24}},
        {"q113-window-cont.png", rec("CONT", 15, {{9, "0.52"}, {13, "200mA"}}), false, {{112, 24}}, {500, 24}},
        {"q113-window-insu.png",
         rec("INSU", 16, {{9, "52.4"}, {12, "60.1"}, {13, "1.25"}, {14, "2.5"}, {15, "500V"}}),
         true,
         {{128, 24}, {320, 24}, {496, 24}, {656, 24}},
         {800, 24}},
        {"q113-window-spd.png", rec("SPD", 11, {{9, "600"}, {10, "0.5"}}), true, {{192, 24}, {384, 24}}, {700, 24}},
        {"q113-window-loop-high.png",
         rec("LOOP HIGH", 23, {{9, "0.42"}, {10, "1.23k"}, {22, "L-PE 2W"}}),
         true,
         {{192, 24}, {384, 24}},
         {700, 24}},
        {"q113-window-loop-att.png",
         rec("LOOP ATT", 23, {{9, "0.3"}, {10, "2.1k"}, {11, "1.9k"}, {12, "0.35"}, {22, "L-N 3W"}}),
         false,
         {{176, 24}, {368, 24}, {560, 24}, {752, 24}},
         {850, 24}},
        {"q113-window-rcd.png", rec("RCD", 25, {{9, "40ms"}, {24, "x1"}}), true, {{128, 24}}, {500, 24}},
        {"q113-window-rcd-auto-ev.png",
         rec("RCD AUTO", 27,
             {{9, "25ms"},
              {10, "26ms"},
              {11, "27ms"},
              {12, "28ms"},
              {13, "29ms"},
              {14, "30ms"},
              {15, "31ms"},
              {16, "32ms"},
              {26, "TYPE EV"}}),
         true,
         {{192, 72}, {384, 24}, {576, 72}, {768, 24}},
         {850, 48}},
        {"q113-window-rcd-auto.png",
         rec("RCD AUTO", 27,
             {{11, "27ms"}, {12, "28ms"}, {13, "29ms"}, {14, "30ms"}, {15, "31ms"}, {16, "32ms"}, {26, "TYPE A"}}),
         false,
         {{176, 72}, {368, 24}, {560, 72}},
         {768, 72}},
    };
    return all;
}

// The parameter is an index into shots(), not the shot itself, which keeps the parameter a plain
// number.
class OVKQ113BTWindowPictureTest : public OVKQ113BTWindowTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OVKQ113BTWindowPictureTest, PictureShowsTheWindowsPlatesAndTexts) { checkPictures({shots()[GetParam()]}); }

// The range excludes its end, so the indices run from 0 to size - 1 and a shot added to the list
// becomes a test by itself. The names come from the picture files and must be unique, as
// googletest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Windows, OVKQ113BTWindowPictureTest, ::testing::Range<std::size_t>(0, shots().size()),
                         [](const auto& info) { return windowtest::shotName(shots()[info.param].file); });

} // namespace
