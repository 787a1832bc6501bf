// Installation tester Q112: the report sheet's measurement windows, fed
// with literal records: which rows each Function shows, the plates' texts
// with and without unit, the kept report text, the minimum and maximum
// hold, the limit replacement, the grids of the automatic RCD sequences and
// pictures of every window.

#include <gtest/gtest.h>

#include <cfloat>

#include "InstallationWindowTestSupport.h"
#include "MeterTestSupport.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/OVKQ112BT.h"
#include "support/PictureCompare.h"

using engine::ui::Layout;

namespace {

// A record of the Function with the fields from 8 (Status) on.
std::string rec(const std::string& function, std::initializer_list<const char*> fromStatus) {
    // The literal supplies fields 0 to 7, the empty fields 4 and 5 included, so the first element
    // of fromStatus lands at index 8. One comma more or less here would shift all the fields that
    // the windows read by index.
    std::string r = "2024/03/05,07:08:09,35.5,139.25,,,2212001," + function;
    for (const char* f : fromStatus) r += std::string(",") + f;
    return r;
}

// A record of n fields of the Function whose values all read "X".
std::string shortRecord(const std::string& function, std::size_t n) {
    std::string r = "2024/03/05,07:08:09,35.5,139.25,,,2212001," + function;
    // n counts the whole record, not the added values: n = 12 appends four X and makes 11 the last
    // index. With n at 8 or below nothing is added, and the record still has its eight leading
    // fields.
    for (std::size_t i = 8; i < n; ++i) r += ",X";
    return r;
}

// An automatic RCD record: the six results (fields 9-14) and the phase (23).
std::string autoRec(const std::string& function, std::initializer_list<const char*> results, const char* phase) {
    std::string r = rec(function, {"MEAS"});
    for (const char* f : results) r += std::string(",") + f;
    // Pads with empty fields up to index 22, so that the phase lands at 23 however many results
    // are given. Six results fill 9 to 14 and leave eight fields to pad; an empty list leaves all
    // of 9 to 22 empty.
    for (std::size_t i = 9 + results.size(); i < 23; ++i) r += ",";
    return r + "," + phase;
}

class OVKQ112BTWindowTest : public windowtest::InstallationWindowTest<OVKQ112BT> {
protected:
    // Writes the three settings of one limit to the store only. The model takes them over in
    // onBeginTransaction, so a test has to call that after its last setLimit and before it shows a
    // record.
    void setLimit(int code, const char* bound, const char* display, bool on = true) {
        auto* store = engine::SettingsStore::getInstance();
        const std::string key = "devsup.common." + std::to_string(code);
        store->setStringForKey((key + ".enable").c_str(), on ? "on" : "off");
        store->setStringForKey((key + ".ubound").c_str(), bound);
        store->setStringForKey((key + ".udisp").c_str(), display);
    }
};

using windowtest::Shown;

// One record and what both of its rows must show. Row stem + "0" has the unit joined to the
// reading on the plate, and row stem + "1" has the bare reading with the unit in a node of its
// own.
struct WindowCase {
    const char* label;
    std::string record;
    std::size_t needs; // fields the window reads
    const char* stem;  // rows stem + "0" and stem + "1"
    // Each entry gives the row, the name of the child node and the text expected on it.
    std::vector<Shown> shown;
    const char* reportWithUnit;
    const char* reportWithout;
};

std::vector<WindowCase> windowCases() {
    // Joined texts are mostly trimmed before the unit is added, while split texts keep the field
    // as it came: " 230.1" gives "230.1V" and " 230.1". Blank fields differ by window: VOLTS
    // leaves the joined plate empty, but PHASE still shows a lone "V". The RCD readings bring
    // their own unit, so there " 25ms" is cut into " 25" and "ms" for the split row.
    return {
        {"VOLTS: trimmed with unit; a blank field gets no lone unit",
         rec("VOLTS", {"MEAS", " 230.1", "50.0", "229.8", ""}),
         13,
         "volt",
         {{"volt0", "lpevButton", "230.1V"},
          {"volt0", "lpehzButton", "50.0Hz"},
          {"volt0", "lnvButton", "229.8V"},
          {"volt0", "npevButton", ""},
          {"volt1", "lpevButton", " 230.1"},
          {"volt1", "unit", "V"},
          {"volt1", "lpehz_unit", "Hz"},
          {"volt1", "npev_unit", "V"}},
         "230.1V",
         " 230.1"},
        {"EV/VOLTS: its own plate names",
         rec("EV/VOLTS", {"MEAS", "400", "50", "401", "399"}),
         13,
         "voltEV",
         {{"voltEV0", "l1l2vButton", "400V"},
          {"voltEV0", "l1l2hzButton", "50Hz"},
          {"voltEV0", "l3l1vButton", "399V"},
          {"voltEV1", "l2l3vButton", "401"},
          {"voltEV1", "l3l1v_unit", "V"}},
         "400V",
         "400"},
        {"PHASE: the result word; voltages untrimmed with unit, even when empty",
         rec("PHASE", {"MEAS", "MODE", " 1.2.3", "400 ", "50", "", "399"}),
         15,
         "phase",
         {{"phase0", "resultButton", "Correct"},
          {"phase0", "l12vButton", "400 V"},
          {"phase0", "l12hzButton", "50Hz"},
          {"phase0", "l23vButton", "V"},
          {"phase1", "resultButton", "Correct"},
          {"phase1", "l23vButton", ""},
          {"phase1", "l31v_unit", "V"}},
         "Correct",
         "Correct"},
        {"PHASE: reversed",
         rec("PHASE", {"MEAS", "M", "3.2.1", "", "", "", ""}),
         15,
         "phase",
         {{"phase0", "resultButton", "Reversed"}},
         "Reversed",
         "Reversed"},
        {"PHASE: no result shows nothing",
         rec("PHASE", {"MEAS", "M", "-.-.-", "", "", "", ""}),
         15,
         "phase",
         {{"phase0", "resultButton", ""}},
         "",
         ""},
        {"PHASE: anything else is an error",
         rec("PHASE", {"MEAS", "M", "", "", "", "", ""}),
         15,
         "phase",
         {{"phase1", "resultButton", "Error"}},
         "Error",
         "Error"},
        {"EARTH: the mode by its key",
         rec("EARTH", {"MEAS", " 12.5", "E-CHECK", "230", "50", ""}),
         14,
         "earth",
         {{"earth0", "valueButton", "12.5Ω"},
          {"earth0", "range", "E-CHECK"},
          {"earth1", "valueButton", " 12.5"},
          {"earth1", "unit", "Ω"}},
         "12.5Ω",
         " 12.5"},
        {"EV/EARTH: a mode without a key shows as it came",
         rec("EV/EARTH", {"MEAS", "3.1", "2P", "", "", ""}),
         14,
         "earthEV",
         {{"earthEV0", "range", "2P"}, {"earthEV1", "range", "2P"}, {"earthEV0", "valueButton", "3.1Ω"}},
         "3.1Ω",
         "3.1"},
        {"CONT",
         rec("CONT", {"MEAS", "0.52 ", "a", "b", "c", ""}),
         14,
         "cont",
         {{"cont0", "valueButton", "0.52Ω"}, {"cont1", "valueButton", "0.52 "}, {"cont1", "unit", "Ω"}},
         "0.52Ω",
         "0.52 "},
        {"INSU: the main value, one-minute value, DAR and PI",
         rec("INSU", {"MEAS", " 52.4", "1", "2", " 60.1", "1.25 ", "2.5", "500V"}),
         16,
         "insu",
         {{"insu0", "valueButton", "52.4MΩ"},
          {"insu0", "range", "500V"},
          {"insu0", "1minButton", "60.1MΩ"},
          {"insu0", "DARButton", "1.25 "},
          {"insu0", "PIButton", "2.5"},
          {"insu1", "valueButton", " 52.4"},
          {"insu1", "unit", "MΩ"},
          {"insu1", "1minButton", " 60.1"},
          {"insu1", "1min_unit", "MΩ"}},
         "52.4MΩ",
         " 52.4"},
        {"EV/INSU: a blank one-minute value",
         rec("EV/INSU", {"MEAS", "99", "", "", "  ", "", "", "250V"}),
         16,
         "insuEV",
         {{"insuEV0", "1minButton", ""}, {"insuEV1", "1minButton", "  "}},
         "99MΩ",
         "99"},
        {"SPD: the DC reading is kept",
         rec("SPD", {"MEAS", " 600 ", "0.5"}),
         11,
         "spd",
         {{"spd0", "valueButton", "600V"},
          {"spd0", "acButton", "0.5V"},
          {"spd0", "range", "1000V"},
          {"spd1", "valueButton", " 600 "},
          {"spd1", "ac_unit", "V"}},
         "600V",
         " 600 "},
        {"ELB: the unit is split off the reading",
         rec("ELB", {"MEAS", " 25ms", "", "", "", "", "", "", "", "", "", "", "", "x1/2"}),
         22,
         "rcd",
         {{"rcd0", "valueButton", "25ms"},
          {"rcd0", "range", "x1/2"},
          {"rcd1", "valueButton", " 25"},
          {"rcd1", "unit", "ms"}},
         "25ms",
         " 25"},
        {"ELB RAMP",
         rec("ELB RAMP", {"MEAS", "18mA", "", "", "", "", "", "", "", "", "", "", "", "RAMP"}),
         22,
         "rcd",
         {{"rcd0", "valueButton", "18mA"}, {"rcd1", "unit", "mA"}},
         "18mA",
         "18"},
        {"ELB Uc: Hi ohm keeps no unit on the plate",
         rec("ELB Uc", {"MEAS", "Hi ohm", "", "", "", "", "", "", "", "", "", "", "", ""}),
         22,
         "rcd",
         {{"rcd0", "valueButton", "Hi ohm"}, {"rcd1", "valueButton", "Hi ohm"}, {"rcd1", "unit", "ms"}},
         "Hi ohm",
         "Hi ohm"},
        {"ELB: a reading of its unit alone, and one without a unit",
         rec("ELB", {"MEAS", "ms", "", "", "", "", "", "", "", "", "", "", "", ""}),
         22,
         "rcd",
         {{"rcd0", "valueButton", ""}, {"rcd1", "unit", "ms"}},
         "",
         ""},
        {"ELB: no unit counts as ms",
         rec("ELB", {"MEAS", "---", "", "", "", "", "", "", "", "", "", "", "", ""}),
         22,
         "rcd",
         {{"rcd0", "valueButton", "---ms"}, {"rcd1", "valueButton", "---"}},
         "---ms",
         "---"},
        {"EV/CPLT: seven plates, no report text",
         rec("EV/CPLT", {"MEAS", " 12.0 ", "-12.0", "53", "1000", "32", "B"}),
         15,
         "cplt",
         {{"cplt0", "11Button", "12.0V"},
          {"cplt0", "21Button", "-12.0V"},
          {"cplt0", "12Button", "53%"},
          {"cplt0", "22Button", "1000Hz"},
          {"cplt0", "13Button", "32A"},
          {"cplt0", "23Button", "B"},
          {"cplt0", "24Button", "Connected"},
          {"cplt1", "11Button", " 12.0 "},
          {"cplt1", "11unit", "V"},
          {"cplt1", "22unit", "Hz"},
          {"cplt1", "24Button", "Connected"}},
         "",
         ""},
        {"EV/CPLT: a DC frequency has no Hz; an unknown state shows ---",
         rec("EV/CPLT", {"MEAS", "", "", "", "DC", "", "E"}),
         15,
         "cplt",
         {{"cplt0", "22Button", "DC"},
          {"cplt0", "11Button", ""},
          {"cplt0", "23Button", "---"},
          {"cplt0", "24Button", ""}},
         "",
         ""},
        {"EV/LOCK: two plates, no report text",
         rec("EV/LOCK", {"MEAS", " 0.12", "OK", " 0.15"}),
         12,
         "lock",
         {{"lock0", "lockButton", "0.12Ω"},
          {"lock0", "unlockButton", "0.15Ω"},
          {"lock1", "lockButton", " 0.12"},
          {"lock1", "unit", "Ω"},
          {"lock1", "unlock_unit", "Ω"}},
         "",
         ""},
    };
}

TEST_F(OVKQ112BTWindowTest, EveryFunctionShowsItsRowsWithTheirTextsAndReportText) {
    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.label);
        // The second record has the same Function but is one field short of what the window reads.
        // VOLTS needs 13 fields, so its short record ends at index 11, and an X on a plate would
        // give away that it had been used.
        checkWindow(c.record, shortRecord(fields(c.record)[7], c.needs - 1), c.stem, c.shown, c.reportWithUnit,
                    c.reportWithout);
    }
}

TEST_F(OVKQ112BTWindowTest, MarksFollowTheFlagsAndRowsAreBuiltOnce) {
    // The arguments after the record are the unit display, the hold and the automatic flag. Hold 1
    // means the minimum, 2 the maximum and 0 no hold, and the marks have to follow on both rows,
    // the hidden one included.
    show(rec("CONT", {"MEAS", "0.5", "", "", "", ""}), true, 2, true);
    // The pointer is kept to compare identity later: a rebuilt row would carry the same name and
    // texts, so only the address can tell that the row was reused.
    Layout* row = window->getChildByNameAs<Layout>("cont0");
    for (const char* r : {"cont0", "cont1"}) {
        EXPECT_TRUE(mark(r, "valueButton", "auto")) << r;
        EXPECT_TRUE(mark(r, "valueButton", "max")) << r;
        EXPECT_FALSE(mark(r, "valueButton", "min")) << r;
    }
    show(rec("CONT", {"MEAS", "0.6", "", "", "", ""}), true, 1, false);
    EXPECT_EQ(window->getChildByNameAs<Layout>("cont0"), row) << "found again, not rebuilt";
    for (const char* r : {"cont0", "cont1"}) {
        EXPECT_FALSE(mark(r, "valueButton", "auto")) << r;
        EXPECT_TRUE(mark(r, "valueButton", "min")) << r;
        EXPECT_FALSE(mark(r, "valueButton", "max")) << r;
    }
    // The earth window has no min or max mark; the grids and charger windows no auto mark.
    show(rec("EARTH", {"MEAS", "1", "E-CHECK", "", "", ""}), true, 2, true);
    EXPECT_TRUE(mark("earth0", "valueButton", "auto"));
    // A null child means that the plate was built without this mark, which is more than a mark
    // that exists and is hidden.
    EXPECT_EQ(node("earth0", "valueButton")->getChildByName("max"), nullptr);
    show(rec("EV/LOCK", {"MEAS", "1", "", "2"}), true, 0, true);
    EXPECT_EQ(node("lock0", "lockButton")->getChildByName("auto"), nullptr);
}

TEST_F(OVKQ112BTWindowTest, DispatcherForgetsTheFunctionOnARecordWithoutOne) {
    const std::string cont = rec("CONT", {"MEAS", "0.52", "", "", "", ""});
    show(cont);
    show(rec("CONT", {"MEAS", "0.61", "", "", "", ""}));
    // Two records of one Function share their kept texts, so the maximum moves from 0.52 to 0.61.
    // The value matters further down, where the same record must start from nothing.
    EXPECT_EQ(model->getWindowTexts().minMax.maxValue, "0.61");
    // Seven fields have no field 7: nothing is read past the end, nothing changes on screen.
    for (const char* record : {"a,b,c,d,e,f,g", "a,b,c,d,e,f", ""}) {
        SCOPED_TRACE(record);
        show(record);
        // The model forgets the Function while the window goes on showing the last reading. State
        // and screen differ on purpose at this point, so the plate still reads 0.61Ω although the
        // report text is already empty.
        EXPECT_EQ(model->getWindowTexts().function, "");
        EXPECT_EQ(text("cont0", "valueButton"), "0.61Ω");
        EXPECT_EQ(model->getReportText(record, true, 0), "");
        EXPECT_GE(window->getContentSize().width, 864);
    }
    // The same Function then counts as new: the kept texts start again.
    show(cont);
    // Had the earlier state survived the records without a Function, the maximum would still be
    // 0.61 here.
    EXPECT_EQ(model->getWindowTexts().minMax.maxValue, "0.52");
    EXPECT_EQ(model->getWindowTexts().minMax.minValue, "0.52");

    // A Function and nothing more: every window finds too few fields and reads none of them.
    for (const char* function : {"VOLTS", "EV/VOLTS", "PHASE", "EARTH", "EV/EARTH", "CONT", "INSU", "EV/INSU", "SPD",
                                 "ELB", "ELB RAMP", "ELB Uc", "ELB AUTO", "EV/ELB", "EV/CPLT", "EV/LOCK"}) {
        SCOPED_TRACE(function);
        Layout* fresh = newWindow();
        // The record has exactly eight fields, with the Function at index 7 as the last one. The
        // call goes straight to the model with a new window, so rows left by an earlier Function
        // can't hide a wrongly built one.
        model->updateMeasWindow(std::string("a,b,c,d,e,f,g,") + function, fresh, nullptr, true, 2, true);
        EXPECT_EQ(fresh->getChildrenCount(), 0u);
        // The window gets its size even when no row is built: one line of 48 at the full width of
        // 864.
        EXPECT_EQ(fresh->getContentSize(), engine::Size(864, 48));
        // Gives back the reference that came with newWindow, once in each round of the loop.
        fresh->release();
    }

    // A Function that no window answers removes every row and empties the texts.
    show(rec("LOOP HIGH", {"MEAS", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    // Removal goes further than the record without a Function, which left the rows standing. Here
    // the Function is present but has no window, so stale rows of another measurement must not
    // stay.
    EXPECT_EQ(window->getChildrenCount(), 0u);
    EXPECT_EQ(model->getReportText(cont, true, 0), "");
    EXPECT_EQ(window->getContentSize(), engine::Size(864, 48));

    // "ELB AUTO" has no report text even while texts are kept; a START line empties them.
    show(cont);
    // The Function is looked at before the kept text is returned: the grids answer with an empty
    // text although "0.52Ω" from the continuity record is still kept.
    EXPECT_EQ(model->getReportText(autoRec("ELB AUTO", {}, ""), true, 0), "");
    EXPECT_EQ(model->getReportText("x,x,x,x,x,x,x,ANY", true, 0), "0.52Ω") << "the kept text, whatever the record";
    // After the texts are cleared, the same call with the same record finds nothing, which shows
    // that the report text is never worked out from the record itself.
    model->clearWindowTexts();
    EXPECT_EQ(model->getReportText(cont, true, 0), "");
}

TEST_F(OVKQ112BTWindowTest, ContinuityKeepsTheMinimumAndMaximumForTheHold) {
    // Each case feeds its readings in order and names the texts that must be kept. The texts
    // survive as they came, not as numbers: after 0.50, 0.5 and 0.50 both ends still read "0.50".
    // In the case ".", ">1999", "0.3" the minimum goes from "." to ">1999" to "0.3", while the
    // maximum stops at ">1999".
    struct Case {
        const char* label;
        std::vector<const char*> readings;
        const char* min;
        const char* max;
    } cases[] = {
        {"numbers", {"0.52", "0.48", "0.61"}, "0.48", "0.61"},
        {"a no-number is replaced by the next reading", {".", "0.50"}, "0.50", "0.50"},
        {"a no-number never replaces a number", {"0.50", "", " . "}, "0.50", "0.50"},
        {"over-range is the largest", {"0.50", ">1999"}, "0.50", ">1999"},
        {"over-range replaces only a no-number minimum", {".", ">1999", "0.3"}, "0.3", ">1999"},
        {"a tie keeps the first", {"0.50", "0.5", "0.50"}, "0.50", "0.50"},
        {"not convertible counts as no number", {"---", "0.7", "---"}, "0.7", "0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without a different Function in between, the minimum and maximum of the previous case
        // would run on into this one.
        show(rec("INSU", {"MEAS", "1", "", "", "", "", "", "500V"})); // another Function: a fresh start
        for (const char* r : c.readings) show(rec("CONT", {"MEAS", r, "", "", "", ""}));
        EXPECT_EQ(model->getWindowTexts().minMax.minValue, c.min);
        EXPECT_EQ(model->getWindowTexts().minMax.maxValue, c.max);
        // The last reading is sent again just to switch the hold. It leaves the kept pair alone,
        // because a tie changes nothing and a text that is no number does not replace a number.
        const std::string last = rec("CONT", {"MEAS", c.readings.back(), "", "", "", ""});
        show(last, true, 1);
        EXPECT_EQ(text("cont0", "valueButton"), std::string(c.min) + "Ω");
        show(last, false, 2);
        EXPECT_EQ(text("cont1", "valueButton"), c.max);
        // The call asks for no hold, yet the maximum comes back, since the text was fixed when the
        // window was last shown. The arguments of getReportText do not select it anew.
        EXPECT_EQ(model->getReportText(last, false, 0), c.max) << "the shown text is the kept one";
        EXPECT_EQ(text("cont1", "unit"), "Ω");
    }
    // With hold on before the first reading, the first reading is kept and shown.
    model->clearWindowTexts();
    show(rec("CONT", {"MEAS", "0.9", "", "", "", ""}), true, 1);
    // The minimum must be set from the reading before the plate is written; in the opposite order
    // the plate would show an empty text for the first record.
    EXPECT_EQ(text("cont0", "valueButton"), "0.9Ω");
}

TEST_F(OVKQ112BTWindowTest, LimitsReplaceEarthAndInsulationReadingsBeyondTheirBound) {
    // Code 200 bounds the earth reading, and 100 to 160 bound the insulation reading by test
    // voltage. The display texts carry their code, so "L140" on a plate tells which limit was
    // applied.
    setLimit(200, "100", "D");
    for (int code : {100, 110, 120, 130, 140, 150, 160}) setLimit(code, "10", ("L" + std::to_string(code)).c_str());
    // Overwrites the entry written by the loop above: same bound and text, but switched off, so
    // 125V has a limit that must not act.
    setLimit(130, "10", "L130", false);
    // Loads the stored limits into the model; false means that no measuring transaction begins, so
    // the limits stay usable.
    model->onBeginTransaction(false);
    // A reading is replaced only when it lies above the bound: 100 against 100 stays, 150 becomes
    // "D". A leading ">" counts as above even with the same number. The unit is added after the
    // replacement, hence "DΩ" on the joined plate and "D" on the split one. Readings without a
    // number pass through unchanged.
    struct Case {
        const char* function;
        const char* value;
        const char* voltage; // insulation only
        const char* joined;
        const char* split;
    } cases[] = {
        {"EARTH", "150", "", "DΩ", "D"},
        {"EARTH", ">100", "", "DΩ", "D"}, // equal and over-range
        {"EARTH", "100", "", "100Ω", "100"},
        {"EV/EARTH", "99.9", "", "99.9Ω", "99.9"},
        {"EARTH", ".", "", ".Ω", "."},
        {"EARTH", "", "", "", ""},
        {"EARTH", "-500", "", "-500Ω", "-500"},
        {"INSU", "50", "250V", "L140MΩ", "L140"},
        {"INSU", "50", " 250V ", "L140MΩ", "L140"}, // the voltage is trimmed for the match
        {"INSU", "50", "100V", "L120MΩ", "L120"},
        {"INSU", "50", "25V", "L100MΩ", "L100"},
        {"INSU", "50", "125V", "50MΩ", "50"}, // limit switched off
        {"INSU", "50", "750V", "50MΩ", "50"}, // no limit for that voltage
        {"INSU", "5", "500V", "5MΩ", "5"},
        // The charging-station table maps its own way.
        {"EV/INSU", "50", "250V", "L110MΩ", "L110"},
        {"EV/INSU", "50", "100V", "L100MΩ", "L100"},
        {"EV/INSU", "50", "25V", "50MΩ", "50"},
        {"EV/INSU", "50", "50V", "50MΩ", "50"},
        {"EV/INSU", ">10", "1000V", "L160MΩ", "L160"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.value + " " + c.voltage);
        const bool earth = std::string(c.function).find("EARTH") != std::string::npos;
        // The two Functions keep their deciding field in different places: the earth mode follows
        // the reading directly, while the insulation voltage is the last field, at index 15.
        const std::string record = earth ? rec(c.function, {"MEAS", c.value, "E-CHECK", "", "", ""})
                                         : rec(c.function, {"MEAS", c.value, "", "", "", "", "", c.voltage});
        show(record);
        // "EARTH" itself begins with E, so the second letter is needed to recognise "EV/EARTH".
        // For insulation the first letter is enough, because "INSU" begins with I.
        const std::string stem = earth ? (c.function[0] == 'E' && c.function[1] == 'V' ? "earthEV" : "earth")
                                       : (c.function[0] == 'E' ? "insuEV" : "insu");
        EXPECT_EQ(text((stem + "0").c_str(), "valueButton"), c.joined);
        EXPECT_EQ(text((stem + "1").c_str(), "valueButton"), c.split);
        // The report text gets the replacement as well, so a report can't show a reading that the
        // screen has replaced.
        EXPECT_EQ(model->getReportText(record, true, 0), c.joined);
        if (!earth) {
            // The voltage is trimmed for the lookup only. The range still shows the field as it
            // came, so " 250V " keeps its blanks on the split row.
            EXPECT_EQ(text((stem + "1").c_str(), "range"), c.voltage);
        }
    }
    // A held maximum is limited too; the one-minute value is not.
    show(rec("CONT", {"MEAS", "1", "", "", "", ""}));
    // The readings 5, 12 and 6 leave a held maximum of 12. That is above the bound of 10, so the
    // plate shows the limit text although the latest reading, 6, is within it.
    for (const char* v : {"5", "12", "6"}) show(rec("INSU", {"MEAS", v, "", "", "50", "", "", "500V"}), true, 2);
    EXPECT_EQ(text("insu0", "valueButton"), "L150MΩ");
    EXPECT_EQ(text("insu0", "1minButton"), "50MΩ");
    // The limit is applied to the value chosen by the hold and is not stored back. The kept
    // minimum is still 5, below the bound, and shows as a plain number.
    show(rec("INSU", {"MEAS", "6", "", "", "50", "", "", "500V"}), true, 1);
    EXPECT_EQ(text("insu0", "valueButton"), "5MΩ");
    // A measuring transaction switches every limit off.
    model->onBeginTransaction(true);
    // The same reading of 150 was shown as "DΩ" above while the earth limit was on.
    show(rec("EARTH", {"MEAS", "150", "E-CHECK", "", "", ""}));
    EXPECT_EQ(text("earth0", "valueButton"), "150Ω");
}

// The cache reads each bound by the one rule every model uses (RangeLimit),
// numbers with trailing text and texts that are no number included.
TEST_F(OVKQ112BTWindowTest, RangeCacheReadsBoundsAsEveryModelDoes) {
    // The order of the ids is the order of the cache, and ceilings runs parallel to it. Index i
    // must mean the same limit in both arrays and in getRangeCache, or the comparison would set
    // different limits against each other.
    const int ids[OVKQ112BT::RANGE_COUNT] = {100, 110, 120, 130, 140, 150, 160, 200};
    const double ceilings[OVKQ112BT::RANGE_COUNT] = {209.95, 209.95, 209.95, 209.95, 209.95, 1049.05, 2099.05, 2099.05};
    // The values sit around the ceilings or strain the conversion. As a float, 209.95 becomes
    // about 209.949997 and falls below its ceiling, whereas 1049.05 becomes about 1049.050049 and
    // lands above it. 1e39 is beyond the range of a float.
    for (const char* bound : {"209.95", "210.0", "1049.0", "1049.05", "12abc", " 15", "abc", "", "1e39", "-3"}) {
        SCOPED_TRACE(bound);
        for (int id : ids) setLimit(id, bound, "X");
        model->onBeginTransaction(false);
        for (int i = 0; i < OVKQ112BT::RANGE_COUNT; ++i) {
            RangeLimit expected;
            // The expected entry is read by RangeLimit from the same settings, so the cache is
            // held to the common rule and the test need not spell out how each odd text is parsed.
            expected.begin(false, ids[i], ceilings[i]);
            const RangeLimit& got = model->getRangeCache()[std::size_t(i)];
            EXPECT_EQ(got.enabled, expected.enabled) << ids[i];
            // The bound is compared only for a limit that is on. The display text is checked
            // either way, since it is loaded even when the limit ends up off.
            if (expected.enabled) {
                EXPECT_EQ(got.bound, expected.bound) << ids[i];
            }
            EXPECT_EQ(got.displayText, "X") << ids[i];
        }
    }
    setLimit(100, "209.95", "X");
    model->onBeginTransaction(false);
    EXPECT_TRUE(model->getRangeCache()[0].enabled) << "209.95 as a float is below the ceiling";
}

// The cells take the six results column by column: fields 9 to 14 fill 11, 21, 12, 22, 13 and 23.
// With a single phase only one half of each pair is used, so 0° takes the first, third and fifth
// result and 180° the others. The charging station puts the fifth and sixth result into its second
// column, cells 12 and 22.
TEST_F(OVKQ112BTWindowTest, AutomaticSequencesShowTheirGridsAndCarryTheUnit) {
    struct Slot {
        const char* row;
        const char* cell;
        const char* joined; // null: the slot is hidden
        const char* split;
        const char* unit;
    };
    // A result without a unit takes the last one seen, so "40" after "25ms" becomes "40ms". "Hi
    // ohm" clears it, and the following "18" stays bare. Only the results on show pass a unit on:
    // with 180°, "97" becomes "97ms" although the skipped field before it reads "18mA". An empty
    // result hides its slot, but one of blanks keeps the slot with an empty joined text.
    struct Case {
        const char* label;
        std::string record;
        const char* stem;
        float height;
        std::vector<Slot> slots;
    } cases[] = {
        {"no phase: six results, units carried, Hi ohm clears the unit",
         autoRec("ELB AUTO", {"25ms", "40", "0.3s", "Hi ohm", "18", "19mA"}, ""),
         "rcdAuto",
         96,
         {{"rcdAuto0", "11", "25ms", "25", "ms"},
          {"rcdAuto0", "21", "40ms", "40", "ms"},
          {"rcdAuto0", "12", "0.3s", "0.3", "s"},
          {"rcdAuto0", "22", "Hi ohm", "Hi ohm", ""},
          {"rcdAuto0", "13", "18", "18", ""},
          {"rcdAuto0", "23", "19mA", "19", "mA"}}},
        {"no phase: an empty result hides its slot and keeps the unit",
         autoRec("ELB AUTO", {" 25ms", "", "  ", "", "", ""}, "---"),
         "rcdAuto",
         96,
         {{"rcdAuto0", "11", "25ms", " 25", "ms"},
          {"rcdAuto0", "21", nullptr, "", ""},
          {"rcdAuto0", "12", "", "  ", "ms"},
          {"rcdAuto0", "13", nullptr, "", ""}}},
        {"phase 0°",
         autoRec("ELB AUTO", {"25ms", "99ms", "40ms", "98ms", "18mA", "97mA"}, "0°"),
         "rcdAuto0-",
         48,
         {{"rcdAuto0-0", "11", "25ms", "25", "ms"},
          {"rcdAuto0-0", "12", "40ms", "40", "ms"},
          {"rcdAuto0-0", "13", "18mA", "18", "mA"}}},
        {"phase 180°",
         autoRec("ELB AUTO", {"25ms", "99ms", "40ms", "120", "18mA", "97"}, "180°"),
         "rcdAuto180-",
         48,
         {{"rcdAuto180-0", "11", "99ms", "99", "ms"},
          {"rcdAuto180-0", "12", "120ms", "120", "ms"},
          {"rcdAuto180-0", "13", "97ms", "97", "ms"}}},
        {"charging station 0°",
         autoRec("EV/ELB", {"25ms", "", "", "", "18mA", ""}, "0°"),
         "rcdAuto0EV",
         48,
         {{"rcdAuto0EV0", "11", "25ms", "25", "ms"},
          {"rcdAuto0EV0", "12", "18mA", "18", "mA"},
          {"rcdAuto0EV0", "13", nullptr, "", ""},
          {"rcdAuto0EV0", "14", nullptr, "", ""}}},
        {"charging station, both phases",
         autoRec("EV/ELB", {"25ms", "30", "", "", "Hi ohm", ""}, "0°/180°"),
         "rcdAuto180EV",
         96,
         {{"rcdAuto180EV0", "11", "25ms", "25", "ms"},
          {"rcdAuto180EV0", "21", "30ms", "30", "ms"},
          {"rcdAuto180EV0", "12", "Hi ohm", "Hi ohm", ""},
          {"rcdAuto180EV0", "22", nullptr, "", ""},
          {"rcdAuto180EV0", "24", nullptr, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Layout* fresh = newWindow();
        // The helpers work on the fixture's window, so the new one is swapped in and the old one
        // waits in fresh. Each case then starts without rows, and the count of two below is exact.
        std::swap(window, fresh);
        show(c.record, true);
        EXPECT_EQ(window->getChildrenCount(), 2u);
        const std::string joined = std::string(c.stem) + "0", split = std::string(c.stem) + "1";
        // The record is shown with units, so the joined row is on top. The split row is built and
        // filled as well but stays hidden, which is why its texts can be checked without a second
        // call.
        EXPECT_TRUE(visible(joined.c_str()));
        EXPECT_FALSE(visible(split.c_str()));
        EXPECT_EQ(window->getContentSize(), engine::Size(864, c.height));
        for (const Slot& s : c.slots) {
            SCOPED_TRACE(s.cell);
            const std::string cell = s.cell;
            // Plate, unit and step label of a slot must appear and vanish together; a label left
            // over would point at an empty place in the grid.
            EXPECT_EQ(visible(joined.c_str(), (cell + "Button").c_str()), s.joined != nullptr);
            EXPECT_EQ(visible(split.c_str(), (cell + "unit").c_str()), s.joined != nullptr);
            EXPECT_EQ(visible(joined.c_str(), (cell + "Label").c_str()), s.joined != nullptr);
            // The joined text of a hidden slot is left open, while the split plate and unit must
            // be empty even then.
            if (s.joined) {
                EXPECT_EQ(text(joined.c_str(), cell + "Button"), s.joined);
            }
            EXPECT_EQ(text(split.c_str(), cell + "Button"), s.split);
            EXPECT_EQ(text(split.c_str(), cell + "unit"), s.unit);
        }
        EXPECT_EQ(model->getReportText(c.record, true, 0), "") << "the grids keep no text";
        // Releases the window of this case and then restores the fixture's own. Without the second
        // step the helpers would go on using a window that the test has given up.
        window->release();
        window = fresh;
    }
    // The step texts, and the phase windows replacing each other.
    show(autoRec("ELB AUTO", {"1ms", "2ms", "3ms", "4ms", "5mA", "6mA"}, "0°"));
    EXPECT_EQ(text("rcdAuto0-0", "11Label"), "[×1/2]\n\u30000°");
    EXPECT_EQ(text("rcdAuto0-1", "13Label"), "[Ramp]\n\u30000°");
    show(autoRec("ELB AUTO", {"1ms", "2ms", "3ms", "4ms", "5mA", "6mA"}, "180°"));
    // Each phase has rows under its own stem, so changing from 0° to 180° must remove the old
    // pair; both would otherwise lie on the same place.
    EXPECT_EQ(node("rcdAuto0-0"), nullptr);
    EXPECT_EQ(text("rcdAuto180-0", "12Label"), "[×1]\n180°");
    show(autoRec("EV/ELB", {"1ms", "2ms", "", "", "5mA", ""}, "180°"));
    // The lower line carries only the phase under an empty first line, because the step name
    // already stands on the upper label of the same column.
    EXPECT_EQ(text("rcdAuto180EV0", "21Label"), "\n180°");
    EXPECT_EQ(text("rcdAuto180EV0", "12Label"), "[Ramp]\n\u3000 ");
    EXPECT_EQ(captions("rcdAuto180EV0"), std::vector<std::string>{"EV/RCD"});
    EXPECT_EQ(captions("rcdAuto180-0"), std::vector<std::string>{}) << "gone";
    // Too short (23 fields) changes nothing.
    show(rec("EV/ELB", {"MEAS", "9ms", "9ms", "", "", "9mA", "", "", "", "", "", "", "", "", ""}));
    // The record ends at index 22, so the phase at 23 is lacking. The row keeps the "1ms" of the
    // previous record instead of taking the new 9ms.
    EXPECT_EQ(text("rcdAuto180EV0", "11Button"), "1ms");
}

// Pins centres, sizes and drawing order. The joined and split plates share their left edge: at
// centre 128 and width 128 the joined one starts at 64, and so does the split one at centre 112
// and width 96. The 32 saved on the right make room for the unit. In windows of two lines the
// upper line is centred at 72 and the lower at 24.
TEST_F(OVKQ112BTWindowTest, RowsAreLaidOutAsTheirTablesSay) {
    struct Place {
        std::string record;
        const char* row;
        const char* name;
        engine::Vec2 centre;
        engine::Size size; // zero: not checked
        int z;
    };
    const std::string volts = rec("VOLTS", {"MEAS", "1", "2", "3", "4"});
    const std::string insu = rec("INSU", {"MEAS", "1", "", "", "2", "3", "4", "500V"});
    // The phase 180° selects the charging station's two-line grid, just as 0°/180° does, so both
    // lines are there to be measured.
    const std::string ev180 = autoRec("EV/ELB", {"1ms", "2ms", "", "", "5mA", ""}, "180°");
    const std::string cplt = rec("EV/CPLT", {"MEAS", "1", "2", "3", "4", "5", "A"});
    const Place places[] = {
        {volts, "volt0", "lpevButton", {128, 24}, {128, 48}, 1},
        {volts, "volt1", "lpevButton", {112, 24}, {96, 48}, 1},
        {volts, "volt1", "npevButton", {624, 24}, {96, 48}, 0},
        {volts, "volt1", "npev_unit", {688, 24}, {}, 0},
        {insu, "insu0", "DARButton", {496, 24}, {96, 48}, 0},
        {insu, "insu1", "1min_unit", {368, 24}, {}, 0},
        {insu, "insu0", "PIButton", {656, 24}, {96, 48}, 0},
        {ev180, "rcdAuto180EV0", "21Button", {192, 24}, {128, 48}, 1},
        {ev180, "rcdAuto180EV0", "12Button", {384, 72}, {128, 48}, 0},
        {ev180, "rcdAuto180EV1", "12Button", {368, 72}, {96, 48}, 1},
        {ev180, "rcdAuto180EV1", "24unit", {816, 24}, {}, 0},
        {ev180, "rcdAuto180EV0", "14Label", {672, 72}, {}, 0},
        {cplt, "cplt0", "24Button", {736, 24}, {192, 48}, 0},
        {cplt, "cplt1", "23Button", {576, 24}, {128, 48}, 0},
        {cplt, "cplt1", "13unit", {624, 72}, {}, 0},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(p.row) + " " + p.name);
        // Shown again for each place, because a record of a different Function replaces the rows
        // that the lookup below needs.
        show(p.record);
        engine::Node* n = node(p.row, p.name);
        // Stops the test when the node is missing, since the lines below use the pointer.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getPosition(), p.centre);
        if (p.size.width > 0) {
            EXPECT_EQ(n->getContentSize(), p.size);
        }
        EXPECT_EQ(n->getLocalZOrder(), p.z);
        // Units and step labels are no buttons; the cast gives null for them and the scaling check
        // is left out.
        if (auto* plate = dynamic_cast<engine::ui::Button*>(n)) {
            EXPECT_TRUE(plate->isScale9Enabled());
        }
    }
    // Captions: lower edge on the row's middle; point labels: upper edge on it.
    show(volts);
    for (engine::Node* child : node("volt0")->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        // Captions carry no name, unlike the units and step labels, which are looked up by theirs.
        // The test therefore finds a caption by its text.
        if (!label || !child->getName().empty()) continue;
        const float h = child->getContentSize().height;
        if (label->getString() == "Voltage") {
            // Positions refer to the centre of a node, so half the label's height is added to the
            // row's middle at 24 to bring the lower edge onto it. The height is taken from the
            // label, which keeps the check independent of the font's size.
            EXPECT_FLOAT_EQ(child->getPositionY(), 24 + h / 2);
        }
        if (label->getString() == "L-N:") {
            EXPECT_FLOAT_EQ(child->getPositionY(), 24 - h / 2);
            EXPECT_FLOAT_EQ(child->getPositionX(), 352);
        }
    }
    EXPECT_EQ(captions("volt0"), (std::vector<std::string>{"Voltage", "L-PE:", "L-N:", "N-PE:"}));
    show(rec("EV/VOLTS", {"MEAS", "1", "2", "3", "4"}));
    EXPECT_EQ(captions("voltEV1"), (std::vector<std::string>{"EV/Voltage", "L1-PE:", "L2(N)-PE:", "L1-L2(N):"}));
    show(insu);
    // The split row is wider by 64 because the unit has its own place there. Both rows keep the
    // height of one line.
    EXPECT_EQ(window->getChildByName("insu0")->getContentSize(), engine::Size(704, 48));
    EXPECT_EQ(window->getChildByName("insu1")->getContentSize(), engine::Size(768, 48));
    show(rec("EV/LOCK", {"MEAS", "1", "", "2"}));
    EXPECT_EQ(captions("lock1"), (std::vector<std::string>{"LOCK", "Locked:", "Unlocked:"}));
}

// --- Pictures ------------------------------------------------------------------------------

// The window pictures, one case each so that no case runs long under the
// sanitizers.
const std::vector<windowtest::Shot>& shots() {
    // Built on the first call and then shared, so the indices handed to the cases and the entries
    // behind them always belong to the same list. With the unit flag on, the points lie on the
    // joined plates, as {128, 24} for volts; with it off, on the narrower split ones, as {112,
    // 24}.
    static const std::vector<windowtest::Shot> all = {
        {"q112-window-volts.png",
         rec("VOLTS", {"MEAS", "230.1", "50.0", "229.8", "0.4"}),
         true,
         {{128, 24}, {256, 24}, {448, 24}, {640, 24}},
         {340, 40}},
        {"q112-window-ev-volts-bare.png",
         rec("EV/VOLTS", {"MEAS", "400", "50", "401", "399"}),
         false,
         {{112, 24}, {240, 24}},
         {800, 24}},
        {"q112-window-phase.png",
         rec("PHASE", {"MEAS", "M", "1.2.3", "400", "50", "401", "399"}),
         true,
         {{112, 24}, {800, 24}},
         {184, 44}},
        {"q112-window-earth.png", rec("EARTH", {"MEAS", "12.5", "E-CHECK", "", "", ""}), true, {{128, 24}}, {500, 24}},
        {"q112-window-cont.png", rec("CONT", {"MEAS", "0.52", "", "", "", ""}), false, {{112, 24}}, {500, 24}},
        {"q112-window-insu.png",
         rec("INSU", {"MEAS", "52.4", "", "", "60.1", "1.25", "2.5", "500V"}),
         true,
         {{128, 24}, {320, 24}, {496, 24}, {656, 24}},
         {800, 24}},
        {"q112-window-ev-insu.png",
         rec("EV/INSU", {"MEAS", "52.4", "", "", "60.1", "1.25", "2.5", "250V"}),
         false,
         {{112, 24}},
         {800, 24}},
        {"q112-window-spd.png", rec("SPD", {"MEAS", "600", "0.5"}), true, {{192, 24}, {384, 24}}, {700, 24}},
        {"q112-window-rcd.png",
         rec("ELB", {"MEAS", "25ms", "", "", "", "", "", "", "", "", "", "", "", "x1"}),
         true,
         {{128, 24}},
         {500, 24}},
        {"q112-window-rcd-auto.png",
         autoRec("ELB AUTO", {"25ms", "30ms", "40ms", "45ms", "18mA", "19mA"}, ""),
         true,
         {{192, 72}, {384, 24}, {576, 72}},
         {800, 48}},
        {"q112-window-rcd-auto-0.png",
         autoRec("ELB AUTO", {"25ms", "", "40ms", "", "18mA", ""}, "0°"),
         false,
         {{176, 24}, {560, 24}},
         {800, 24}},
        {"q112-window-rcd-auto-180.png",
         autoRec("ELB AUTO", {"", "30ms", "", "45ms", "", "19mA"}, "180°"),
         true,
         {{192, 24}, {576, 24}},
         {800, 24}},
        {"q112-window-ev-rcd-0.png",
         autoRec("EV/ELB", {"25ms", "", "", "", "18mA", ""}, "0°"),
         true,
         {{192, 24}, {384, 24}},
         {576, 24}},
        {"q112-window-ev-rcd-180.png",
         autoRec("EV/ELB", {"25ms", "30ms", "", "", "18mA", ""}, "0°/180°"),
         true,
         {{192, 72}, {192, 24}, {384, 72}},
         {384, 24}},
        {"q112-window-cplt.png",
         rec("EV/CPLT", {"MEAS", "12.0", "-12.0", "53", "1000", "32", "B"}),
         true,
         {{192, 72}, {576, 24}, {736, 24}},
         {760, 72}},
        {"q112-window-lock.png",
         rec("EV/LOCK", {"MEAS", "0.12", "", "0.15"}),
         false,
         {{240, 24}, {496, 24}},
         {700, 24}},
    };
    return all;
}

// The parameter is an index into shots() and not the Shot itself, so a case carries only a number
// and looks up its record when it runs.
class OVKQ112BTWindowPictureTest : public OVKQ112BTWindowTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OVKQ112BTWindowPictureTest, PictureShowsTheWindowsPlatesAndTexts) { checkPictures({shots()[GetParam()]}); }

// The range ends at the size of the list, so a new entry becomes a case by itself. Test names are
// formed from the picture's file name and have to be unique within the suite, so no two entries
// may use the same file.
INSTANTIATE_TEST_SUITE_P(Windows, OVKQ112BTWindowPictureTest, ::testing::Range<std::size_t>(0, shots().size()),
                         [](const auto& info) { return windowtest::shotName(shots()[info.param].file); });

} // namespace
