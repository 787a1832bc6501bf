// Voltage, earth and insulation tester Q111: lines to records and drawing
// records, the live-state keys, the beep, the lit pictures of its display,
// the list cells and texts, and the report sheet's windows with the minimum
// and maximum hold and the range limits.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "ParseCases.h"
#include "core/DataListColInfo.h"
#include "core/RangeSetupSettings.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Layout.h"
#include "models/DEDA111ZO.h"
#include "models/MeterViews.h"

using engine::ui::Layout;

namespace {

// A missing key reads as the empty string, the same as a key holding an empty value, so tests that
// care about removal ask hasKey instead.
std::string key(const char* name) { return engine::SettingsStore::getInstance()->getStringForKey(name, ""); }
bool hasKey(const char* name) { return engine::SettingsStore::getInstance()->hasKey(name); }
void setKey(const char* name, const std::string& value) {
    engine::SettingsStore::getInstance()->setStringForKey(name, value);
}

// Every test starts in an ordinary transaction (true), where state lines come back as text and the
// range limits are off. Tests of report behaviour begin a second transaction with false.
class DEDA111ZOTest : public modeltest::SingleMeterTest<DEDA111ZO> {
protected:
    void SetUp() override {
        SingleMeterTest::SetUp();
        meter.model->onBeginTransaction(true);
    }
    // What follows the unit in a record without SAVE, up to the AC/DC field. The caller adds that
    // field, a comma and the earth switch, so "AC," means AC with an empty switch and ",ON" means
    // no AC/DC with the switch on.
    std::string tail() const { return "," + LOCATION + ",,," + modeltest::SERIAL + ","; }
    std::string line(const std::string& payload) { return meter.record("DEDA111ZO," + payload); }
};

// The sign field is joined to the value (">" and "2000" give ">2000"), and an empty sign leaves
// the plain number. The stored test voltage appears in the insulation records alone: the earth and
// voltage rows leave that field empty although 500V is stored.
TEST_F(DEDA111ZOTest, LinesBecomeRecords) {
    setKey(DEDA111ZO::VRNG, "500V");
    const struct {
        const char* payload;
        std::string record; // after the date and time
    } rows[] = {
        {"DATA,MEGG,MEGG,>,2000", "MEGG,MEGG,500V,>2000,MΩ" + tail() + ","},
        {"DATA,MEGG,MEGG,,1.5", "MEGG,MEGG,500V,1.5,MΩ" + tail() + ","},
        {"DATA,EARTH,VOLT,AC,,12", "EARTH,VOLT,,12,V" + tail() + "AC,"},
        {"DATA,EARTH,EARTH,,21.5,ON", "EARTH,EARTH,,21.5,Ω" + tail() + ",ON"},
        {"DATA,EARTH,EARTH,,21.5,OFF", "EARTH,EARTH,,21.5,Ω" + tail() + ",OFF"},
        // The sign of a voltage reading comes from the field before the value.
        {"DATA,VOLT,VOLT,DC,<,5", "VOLT,VOLT,,<5,V" + tail() + "DC,"},
        // ",ON" anywhere cuts the last three characters.
        {"DATA,EARTH,EARTH,,21.5,ONX", "EARTH,EARTH,,21.5,Ω" + tail() + ",ON"},
        {"DATA,EARTH,EARTH,,21.3,H,ON", "EARTH,EARTH,,21.3,Ω" + tail() + ",ON,SAVE,H"},
        {"END", "END,,,,,," + tail() + ","},
    };
    for (const auto& r : rows) {
        // Stored again for every row, so that no row depends on what the previous line did to the
        // key.
        setKey(DEDA111ZO::VRNG, "500V");
        EXPECT_EQ(line(r.payload), PREFIX + r.record) << r.payload;
    }
}

// The lines go to meter.record whole, because line() would put the correct tag in front. The
// RIRO103VU line carries a well-formed 500V state, so the 250V still stored at the end shows that
// another tag's state is not taken over.
TEST_F(DEDA111ZOTest, UnusableLinesGiveNothingAndKeepKeys) {
    setKey(DEDA111ZO::VRNG, "250V");
    for (const char* l : {"DEDA111ZO", "DEDA111Z,", " DEDA111ZO,DATA,MEGG,MEGG,,1.5", "RIRO103VU,VRNG,500V,",
                          "DEDA111ZO,DATA,EARTH,EARTH,>,2DEDA111ZO,DATA", "DEDA111ZO,X,>,2ARTH,EARTH,",
                          "DEDA111ZO,DAT\nDEDA111ZO,DATA,EARTH,EARTH",
                          // cut short, or a value holding bytes of no value
                          "DEDA111ZO,DATA,VOLT,VOLT,DC", "DEDA111ZO,DATA,MEGG,MEGG,,abc.6,SAVE"})
        EXPECT_EQ(meter.record(l), "") << l;
    EXPECT_EQ(key(DEDA111ZO::VRNG), "250V");
}

// The return value and the stored key are checked apart: a state line updates its key in both
// kinds of transaction, but its text comes back in the ordinary kind alone.
TEST_F(DEDA111ZOTest, StateLinesSetKeysAndReachOrdinaryTransactionsOnly) {
    const struct {
        const char* payload;
        const char* key;
        const char* value;
    } rows[] = {
        {"VRNG,125V,", DEDA111ZO::VRNG, "125V"}, {"WARNING,RED,", DEDA111ZO::WARNING, "RED"},
        {"LED,ON,", DEDA111ZO::LED, "ON"},       {"COMP,ON,", DEDA111ZO::COMP, "ON"},
        {"BZR,ON,", DEDA111ZO::BZR, "ON"},
    };
    for (bool notReport : {true, false}) {
        meter.model->onBeginTransaction(notReport);
        for (const auto& r : rows) {
            EXPECT_EQ(line(r.payload), notReport ? r.payload : "") << r.payload;
            EXPECT_EQ(key(r.key), r.value) << r.payload;
        }
        // A start line reaches the context in both kinds and clears the state.
        EXPECT_EQ(line("START,MEGG,"), "START,MEGG,");
        // The second pass begins with these keys gone, so its checks cannot succeed on values left
        // over from the first.
        for (const auto& r : rows) EXPECT_FALSE(hasKey(r.key)) << r.key;
    }
    // Fewer than three fields change no state key.
    line("LED,ON");
    // The trailing comma makes the difference: "LED,ON," splits into three fields, the last one
    // empty, and sets the key in the loop above, while "LED,ON" has two. The key was absent before
    // this line because the last START cleared it.
    EXPECT_FALSE(hasKey(DEDA111ZO::LED));
}

// WARNING,EARTH moves the voltage from VRNG to B_VRNG. An insulation reading taken in that state
// therefore has an empty voltage field, which is index 4 after date, time and the two function
// names.
TEST_F(DEDA111ZOTest, EarthStateMovesTheTestVoltageAndSaveLinesKeepHold) {
    line("VRNG,500V,");
    line("WARNING,EARTH,");
    EXPECT_EQ(key(DEDA111ZO::B_VRNG), "500V");
    EXPECT_FALSE(hasKey(DEDA111ZO::VRNG));
    EXPECT_EQ(fields(line("DATA,MEGG,MEGG,,1.5"))[4], "");

    // The three keys are written directly so that the effect of the save line can be seen alone:
    // it removes the LED state and an older kept record, and puts SAVE and H behind the switch
    // field.
    setKey(DEDA111ZO::VRNG, "500V");
    setKey(DEDA111ZO::LED, "ON");
    setKey(DEDA111ZO::SAVE_STR, "old");
    const std::string saved = line("DATA,MEGG,MEGG,,501.2,SAVE");
    EXPECT_EQ(fields(saved).size(), 16u);
    EXPECT_EQ(saved.substr(saved.size() - 6), "SAVE,H");
    EXPECT_FALSE(hasKey(DEDA111ZO::LED));
    EXPECT_FALSE(hasKey(DEDA111ZO::SAVE_STR));
}

// A drawing record names the function once and joins the test voltage to it with a colon,
// "MEGG:500V", where the plain record has three separate fields. Earth has no voltage and so no
// colon. End lines and state lines draw nothing.
TEST_F(DEDA111ZOTest, DrawingRecords) {
    setKey(DEDA111ZO::VRNG, "500V");
    EXPECT_EQ(meter.drawing("DEDA111ZO,DATA,MEGG,MEGG,>,2000"),
              std::string("DEDA111ZO,") + PREFIX + "MEGG:500V,>2000,MΩ," + LOCATION + ",,," + modeltest::SERIAL + ",");
    setKey(DEDA111ZO::VRNG, "500V");
    // A saved reading closes its drawing with "END,", the last four characters.
    const std::string saved = meter.drawing("DEDA111ZO,DATA,MEGG,MEGG,,501.2,SAVE");
    EXPECT_EQ(saved.substr(saved.size() - 4), "END,");
    EXPECT_EQ(meter.drawing("DEDA111ZO,DATA,EARTH,EARTH,,21.5"),
              std::string("DEDA111ZO,") + PREFIX + "EARTH,21.5,Ω," + LOCATION + ",,," + modeltest::SERIAL + ",");
    EXPECT_EQ(meter.drawing("DEDA111ZO,END"), "");
    EXPECT_EQ(meter.drawing("DEDA111ZO,VRNG,500V,"), "");
}

// The buzzer answers to the text it is given: a warning ending in FAIL sounds, an ordinary reading
// does not.
TEST_F(DEDA111ZOTest, BeepOnFailAndKeysWrittenOnlyWhenChanged) {
    EXPECT_TRUE(meter.model->checkBuzzer("WARNING,RED,FAIL"));
    EXPECT_FALSE(meter.model->checkBuzzer(line("DATA,MEGG,MEGG,,1.5")));

    // Repeating the same state changes nothing in the store file until a flush.
    line("VRNG,500V,");
    engine::SettingsStore::getInstance()->flush();
    const std::string file = engine::SettingsStore::getInstance()->getFilePath();
    // Checked with ASSERT because last_write_time throws when the file does not exist.
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto stamp = std::filesystem::last_write_time(file);
    const std::string record = line("DATA,MEGG,MEGG,,1.5");
    // Five frames with alternating blink stand for a running display. If drawing a frame flushed
    // the store, the file's time would move away from the stamp.
    for (int frame = 0; frame < 5; ++frame) meter.model->createDisplay(record, false, frame % 2, 0.016f);
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    meter.model->onEndTransaction();
    EXPECT_FALSE(hasKey(DEDA111ZO::VRNG));
}

// An earth bound of 2099.0 still counts as a limit, while 2099.05 and 2100 switch the limit off
// even though its setup is "on". The insulation limit, code 150, keeps its own state whatever the
// earth bound is.
TEST_F(DEDA111ZOTest, RangeLimitsOnlyInReportTransactions) {
    using btframework::RangeSetupSettings;
    for (int code : {110, 150, 200}) RangeSetupSettings::setSetupEnable(code, "on");
    RangeSetupSettings::setRangeUBound(150, "100");
    const struct {
        const char* earthBound;
        bool enabled;
    } rows[] = {{"2099.0", true}, {"2099.05", false}, {"2100", false}};
    for (const auto& r : rows) {
        RangeSetupSettings::setRangeUBound(200, r.earthBound);
        meter.model->onBeginTransaction(false);
        EXPECT_EQ(meter.model->rangeLimit(200).enabled, r.enabled) << r.earthBound;
        EXPECT_TRUE(meter.model->rangeLimit(150).enabled);
        // The same settings give no limit here, so the kind of transaction decides and not the
        // stored setup alone.
        meter.model->onBeginTransaction(true);
        EXPECT_FALSE(meter.model->rangeLimit(200).enabled);
        EXPECT_FALSE(meter.model->rangeLimit(150).enabled);
    }
}

// --- Display --------------------------------------------------------------------------

class DEDA111ZODisplayTest : public DEDA111ZOTest {
protected:
    // The elapsed time is fixed at zero, so two calls with the same record and stored keys differ
    // in the blink phase alone.
    engine::Node* show(const std::string& record, bool blink = true) {
        return meter.model->createDisplay(record, false, blink, 0);
    }
    // Left edges of the digit pictures, measured from x 333 where the digit area begins. The
    // decimal point is left out because it takes no cell. The order is that of the children, not
    // sorted, so a comparison also checks the order in which the digits were added.
    static std::vector<float> digitXs(engine::Node* display) {
        std::vector<float> xs;
        for (auto* child : display->getChildren())
            if (child->getName().rfind("standard/seg_", 0) == 0 && child->getName() != "standard/seg_dot.png")
                xs.push_back(child->getBoundingBox().getMinX() - 333);
        return xs;
    }
};

// Each frame loads each picture once: no probe made only to be measured.
TEST_F(DEDA111ZODisplayTest, AFrameMakesNoObjectItDoesNotShow) {
    auto& pool = engine::AutoreleasePool::getInstance();
    for (const char* payload : {"DATA,MEGG,MEGG,,50.0", "DATA,VOLT,VOLT,DC,,-102", "DATA,EARTH,EARTH,>,2000"}) {
        const std::string rec = line(payload);
        show(rec); // pictures are loaded once
        // The pool is measured after a first display has loaded the pictures. From here its growth
        // must equal the number of nodes in the new tree; a sprite created just to read its size
        // would make the growth larger.
        const std::size_t before = pool.size();
        engine::Node* root = show(rec);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(pool.size() - before, modeltest::treeSize(root)) << payload;
    }
}

// The state line goes first because the display takes its marks from the stored keys: an earth
// record has no field for COMP, yet mater_comp is lit. The minus of "-5.2" has its own picture
// although the sign field is empty. BZR,ON lights the picture named bzr_off.
TEST_F(DEDA111ZODisplayTest, LitPicturesFollowRecordAndState) {
    const struct {
        const char* state; // a state line before the reading
        const char* payload;
        std::vector<std::string> lit;
        std::vector<std::string> dark;
    } rows[] = {
        {"VRNG,500V,",
         "DATA,MEGG,MEGG,>,2000",
         {"Q111/500V.png", "standard/ltgt_gt.png", "standard/seg_2.png", "standard/seg_0.png",
          "standard/unit_mohm.png"},
         {"standard/acdc_ac.png", "Q111/mater_hold.png"}},
        {"COMP,ON,",
         "DATA,EARTH,EARTH,,21.5",
         {"Q111/mater_comp.png", "standard/seg_dot.png", "standard/unit_ohm.png"},
         {"standard/ltgt_gt.png"}},
        {"BZR,ON,", "DATA,EARTH,VOLT,AC,,12", {"Q111/bzr_off.png", "standard/acdc_ac.png", "standard/unit_v.png"}, {}},
        {"LED,ON,",
         "DATA,VOLT,VOLT,DC,,-5.2",
         {"Q111/energization.png", "standard/acdc_dc.png", "standard/ltgt_minus.png"},
         {"standard/acdc_ac.png"}},
        {"VRNG,250V,", "DATA,MEGG,MEGG,,1.5,SAVE", {"Q111/250V.png", "Q111/mater_hold.png"}, {}},
    };
    for (const auto& r : rows) {
        meter.model->onBeginTransaction(true);
        line(r.state);
        const auto lit = shownPictures(show(line(r.payload)));
        for (const auto& name : r.lit) EXPECT_TRUE(has(lit, name)) << r.payload << " " << name;
        for (const auto& name : r.dark) EXPECT_FALSE(has(lit, name)) << r.payload << " " << name;
    }
}

// The list must hold in both directions: each name in it resolves to a file, and whatever a
// display shows is in it. The readings together use the digits 0 to 9 (36.79 brings 3, 6, 7 and 9;
// 48.6 brings 4 and 8), the signs >, < and minus, and four test voltages. When the display gains a
// picture, add a row that lights it.
TEST_F(DEDA111ZODisplayTest, DisplayPicturesNameEveryPictureTheDisplayShows) {
    const auto ahead = meter.model->displayPictures();
    for (const auto& picture : ahead)
        EXPECT_FALSE(engine::FileUtils::getInstance()->fullPathForFilename(picture).empty()) << picture;
    const struct {
        const char* state;
        const char* payload;
    } rows[] = {{"VRNG,500V,", "DATA,MEGG,MEGG,>,2000"}, {"COMP,ON,", "DATA,EARTH,EARTH,,21.5"},
                {"BZR,ON,", "DATA,EARTH,VOLT,AC,,12"},   {"LED,ON,", "DATA,VOLT,VOLT,DC,,-5.2"},
                {"VRNG,50V,", "DATA,MEGG,MEGG,<,0.01"},  {"VRNG,125V,", "DATA,MEGG,MEGG,,36.79,SAVE"},
                {"VRNG,250V,", "DATA,MEGG,MEGG,,48.6"}};
    for (const auto& r : rows) {
        meter.model->onBeginTransaction(true);
        line(r.state);
        // Both phases are needed, since a blinking mark may show a different picture in each.
        for (bool blink : {true, false})
            for (const auto& picture : shownPictures(show(line(r.payload), blink)))
                EXPECT_TRUE(has(ahead, picture)) << r.payload << ": " << picture;
    }
}

TEST_F(DEDA111ZODisplayTest, DigitsAndRangePicturePositions) {
    // Cells of 99 (the 132-wide digits at 0.75, so that five end before the
    // unit at 850). Earth 21.5: lead 0, width 4; 1.5 starts one blank further right.
    auto* earth = show(line("DATA,EARTH,EARTH,,21.5"));
    // Three digits fill cells 0, 1 and 2, and the decimal point does not shift the 5. Five cells
    // would end at 333 + 5 × 99 = 828, short of the unit.
    EXPECT_EQ(digitXs(earth), (std::vector<float>{0, 99, 198}));
    auto* shortEarth = show(line("DATA,EARTH,EARTH,,1.5"));
    EXPECT_EQ(digitXs(shortEarth), (std::vector<float>{99, 198}));
    // >2000 after one blank position.
    line("VRNG,500V,");
    auto* over = show(line("DATA,MEGG,MEGG,>,2000"));
    EXPECT_EQ(digitXs(over), (std::vector<float>{99, 198, 297, 396}));
    auto* range = findByName(over, "Q111/500V.png");
    ASSERT_NE(range, nullptr);
    // The offset is counted in widths of the picture itself: one 40 wide would stand at 250 + 420
    // = 670. Changing the picture's size therefore moves it.
    EXPECT_FLOAT_EQ(range->getPositionX(), 250 + 10.5f * range->getContentSize().width);
}

TEST_F(DEDA111ZODisplayTest, KeptSaveRecordAndWarnings) {
    line("VRNG,500V,");
    const std::string saved = line("DATA,MEGG,MEGG,,501.2,SAVE");
    // The record is stored by hand because a save line removes SAVE_STR instead of filling it. It
    // is stored again below, after the state line, so the key is sure to be there for the next
    // reading.
    setKey(DEDA111ZO::SAVE_STR, saved);
    // An insulation reading shows the kept record, a voltage reading itself.
    line("VRNG,500V,");
    setKey(DEDA111ZO::SAVE_STR, saved);
    // The digit 5 tells the two records apart: 501.2 contains it, while 3.0 and 102 do not.
    EXPECT_TRUE(has(shownPictures(show(line("DATA,MEGG,MEGG,,3.0"))), "standard/seg_5.png"));
    EXPECT_FALSE(has(shownPictures(show(line("DATA,VOLT,VOLT,AC,,102"))), "standard/seg_5.png"));

    // A state payload alone shows the function name and the state marks only.
    meter.model->onBeginTransaction(true);
    const std::string comp = line("COMP,ON,");
    auto* bare = show(comp);
    // The complete list is compared, so a digit, unit or range picture left from an earlier
    // reading would fail here.
    EXPECT_EQ(shownPictures(bare), (std::vector<std::string>{"Q111/mater_comp.png"}));

    // Red warning: the tag follows the blink phase; yellow: the LED blinks.
    line("WARNING,RED,");
    EXPECT_EQ(show(comp, true)->getTag(), 32);
    EXPECT_EQ(show(comp, false)->getTag(), 0);
    // START clears the red warning before the yellow one is tried.
    line("START,EARTH,");
    line("WARNING,YELLOW,");
    // The payload in comp names no function, so the earth function is supplied through its key.
    setKey(DEDA111ZO::FUNC, "EARTH");
    EXPECT_TRUE(has(shownPictures(show(comp, true)), "Q111/led_yellow.png"));
    EXPECT_TRUE(has(shownPictures(show(comp, false)), "Q111/led_gray.png"));
}

// Writes three pictures to look at. The test itself checks that writing succeeded and compares no
// pixels.
TEST_F(DEDA111ZODisplayTest, Screenshots) {
    line("VRNG,500V,");
    line("COMP,ON,");
    EXPECT_TRUE(writeDisplayShot(show(line("DATA,MEGG,MEGG,>,2000")), "q111-insulation.png"));
    line("START,EARTH,");
    line("WARNING,YELLOW,");
    EXPECT_TRUE(writeDisplayShot(show(line("DATA,EARTH,EARTH,,21.5")), "q111-earth.png"));
    EXPECT_TRUE(writeDisplayShot(show(line("DATA,VOLT,VOLT,DC,,-5.2")), "q111-volt.png"));
}

// --- Lists and texts -------------------------------------------------------------------

TEST_F(DEDA111ZOTest, ListCellsDetailAndSummary) {
    // Returns "<null>" when no label is made, which keeps a refused cell apart from a cell with
    // empty text.
    auto cell = [&](const std::string& record, int id) -> std::string {
        btframework::DataListColInfo column{"c", 1, engine::TextHAlignment::CENTER, id, true};
        auto* label = dynamic_cast<engine::Label*>(
            meter.model->createDataListContent(fields(record), &column, engine::Size(100, 40)));
        return label ? label->getString() : "<null>";
    };
    const std::string volt = MeterModel::localized("function.volt"), megg = MeterModel::localized("function.megg"),
                      earth = MeterModel::localized("function.earth");
    setKey(DEDA111ZO::VRNG, "500V");
    const std::string insulation = line("DATA,MEGG,MEGG,,1.5");
    const std::string earthVolt = line("DATA,EARTH,VOLT,AC,,12");
    EXPECT_EQ(cell(insulation, 20), megg + "\n500V");
    // The cell is named after the second function field: EARTH,VOLT reads as a voltage, without a
    // second line because it has no test voltage.
    EXPECT_EQ(cell(earthVolt, 20), volt);
    EXPECT_EQ(cell(insulation, 30), "1.5 MΩ");
    // Column 40 looks at the position. A "-" at index 7, where LOCATION begins in a full record,
    // gives the "without" text.
    EXPECT_EQ(cell("a,b,MEGG,MEGG,500V,1,MΩ,-,139", 40), MeterModel::localized("datalist.without"));
    EXPECT_EQ(cell(insulation, 40), MeterModel::localized("datalist.with"));
    // Two fields are too few for a function cell, so none is made.
    EXPECT_EQ(cell("a,b", 20), "<null>");
    EXPECT_EQ(meter.model->getRecordColumnIndex(30), 7);
    EXPECT_EQ(meter.model->getRecordColumnIndex(70), 11);
    // A column id with no record field behind it answers -1, which callers must not use as an
    // index.
    EXPECT_EQ(meter.model->getRecordColumnIndex(80), -1);

    // The summary reads the drawing layout, not the plain record: "MEGG:500V" is split at the
    // colon and its function name translated. With an empty value, as in the second record, the
    // whole text is empty.
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields("DEDA111ZO,d,t,MEGG:500V,>2000,MΩ,1,2,,,S,")),
              megg + "500V >2000 MΩ");
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields("DEDA111ZO,d,t,EARTH,,Ω,1,2,,,S,")), "");

    // The detail panel parks the live state for the next display.
    setKey(DEDA111ZO::COMP, "ON");
    setKey(DEDA111ZO::FUNC, "MEGG");
    auto* panel = meter.model->createMeasDetail(fields(insulation), engine::Size(600, 300));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(key(DEDA111ZO::B_VRNG), "500V");
    EXPECT_EQ(key(DEDA111ZO::B_COMP), "ON");
    EXPECT_FALSE(hasKey(DEDA111ZO::VRNG));
    EXPECT_FALSE(hasKey(DEDA111ZO::COMP));
    bool titled = false;
    // One matching label among the panel's direct children is enough; the others may hold any
    // text.
    for (auto* child : panel->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child)) titled |= l->getString() == megg + " 500V";
    EXPECT_TRUE(titled);
    // Drawing a display brings the parked state back, so COMP is live again without a new state
    // line.
    meter.model->createDisplay(insulation, false, true, 0);
    EXPECT_EQ(key(DEDA111ZO::COMP), "ON");
}

// --- Windows --------------------------------------------------------------------------

class DEDA111ZOWindowTest : public DEDA111ZOTest {
protected:
    // The window holds its own reference for the length of the test, and TearDown must release it
    // before the base class takes the meter down.
    void SetUp() override {
        DEDA111ZOTest::SetUp();
        window = Layout::create();
        window->retain();
    }
    void TearDown() override {
        window->release();
        DEDA111ZOTest::TearDown();
    }
    // Sends one reading and updates the window with it. The voltage is stored first so that the
    // record carries it. Hold 0 shows the reading as it is, 1 the lowest and 2 the highest; the
    // record is returned for use with getReportText.
    std::string show(const std::string& payload, bool withUnit = true, int hold = 0) {
        setKey(DEDA111ZO::VRNG, range);
        const std::string record = line(payload);
        meter.model->updateMeasWindow(record, window, nullptr, withUnit, hold, false);
        return record;
    }
    // A pane that does not exist counts as not visible, so false does not tell a hidden pane from
    // an absent one.
    bool visible(const char* pane) {
        auto* node = window->getChildByName(pane);
        return node && node->isVisible();
    }
    Layout* window = nullptr;
    // Test voltage for the following show calls; a test assigns it to change range between
    // readings.
    std::string range = "500V";
};

// The rows share one window and build on each other, so their order matters. At hold 2 the reading
// 10.0 shows 50.0, not the 80.0 that arrived during hold 1. ">2000" then wins as the highest
// because a value with ">" counts as FLT_MAX.
TEST_F(DEDA111ZOWindowTest, MinMaxHoldAndVisibleForms) {
    const struct {
        const char* payload;
        int hold;
        const char* shown;
    } rows[] = {
        {"DATA,MEGG,MEGG,,50.0", 0, "50.0MΩ"}, {"DATA,MEGG,MEGG,,20.0", 1, "20.0MΩ"},
        {"DATA,MEGG,MEGG,,80.0", 1, "20.0MΩ"}, // the lowest is held; the highest compares with it
        {"DATA,MEGG,MEGG,,10.0", 2, "50.0MΩ"}, {"DATA,MEGG,MEGG,>,2000", 2, ">2000MΩ"},
        {"DATA,MEGG,MEGG,,5.0", 1, "5.0MΩ"},
    };
    for (const auto& r : rows) {
        show(r.payload, true, r.hold);
        EXPECT_EQ(MeterViews::paneValue(window, "megg0"), r.shown) << r.payload;
    }
    EXPECT_TRUE(visible("megg0"));
    EXPECT_FALSE(visible("megg1"));
    EXPECT_FALSE(visible("volt0"));
    // A new test voltage restarts the keeping.
    range = "250V";
    // Without a restart the held 5.0 would still show here, being lower than 90.0.
    show("DATA,MEGG,MEGG,,90.0", true, 1);
    EXPECT_EQ(MeterViews::paneValue(window, "megg0"), "90.0MΩ");

    // Without a unit the panes ending in 1 are used, with a unit those ending in 0. Showing one
    // pane hides the panes of the other functions.
    const std::string volt = show("DATA,VOLT,VOLT,AC,,102", false);
    EXPECT_TRUE(visible("volt1"));
    EXPECT_FALSE(visible("megg0"));
    EXPECT_FALSE(visible("megg1"));
    EXPECT_EQ(meter.model->getReportText(volt, false, 0), "102");
    EXPECT_EQ(meter.model->getReportText(volt, true, 0), "102V");
    // A record with no reading answers nothing, not the previous reading.
    EXPECT_EQ(meter.model->getReportText(line("COMP,ON,"), true, 0), "");
    EXPECT_EQ(meter.model->getReportText(line("END"), true, 0), "");
}

// The panes' titles: the earth title (no "range" under it) centred at
// (32, 24); the voltage and insulation titles stand on y 24 over "range".
TEST_F(DEDA111ZOWindowTest, TitlesStandWhereThePanesSay) {
    show("DATA,EARTH,EARTH,,12.5");
    show("DATA,VOLT,VOLT,AC,,102");
    show("DATA,MEGG,MEGG,,50.0");
    const struct {
        const char* pane;
        float x, centreY;
        bool onTheLine;
    } panes[] = {
        {"earth0", 32, 24, false}, {"earth1", 32, 24, false}, {"volt0", 32, 24, true}, {"megg1", 45, 24, true}};
    for (const auto& p : panes) {
        engine::Node* pane = window->getChildByName(p.pane);
        ASSERT_NE(pane, nullptr) << p.pane;
        engine::Label* title = nullptr;
        // The title is recognised as the label without a name, since the value and unit labels are
        // looked up by name. A further unnamed label in a pane would replace it here, as the last
        // match wins.
        for (engine::Node* child : pane->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(child); l && child->getName().empty()) title = l;
        ASSERT_NE(title, nullptr) << p.pane;
        EXPECT_NEAR(title->getPosition().x, p.x, 0.01) << p.pane;
        // A title over "range" has its position raised by half its own height: one 20 high stands
        // at y 34 instead of 24.
        const float y = p.onTheLine ? p.centreY + title->getContentSize().height / 2 : p.centreY;
        EXPECT_NEAR(title->getPosition().y, y, 0.01) << p.pane;
    }
}

TEST_F(DEDA111ZOWindowTest, LimitsReplaceValuesBeyondThem) {
    using btframework::RangeSetupSettings;
    RangeSetupSettings::setSetupEnable(150, "on");
    RangeSetupSettings::setRangeUBound(150, "2000");
    RangeSetupSettings::setUDisp(150, "OVER");
    RangeSetupSettings::setSetupEnable(200, "on");
    RangeSetupSettings::setRangeUBound(200, "100");
    RangeSetupSettings::setUDisp(200, "HIGH");
    // Needed after the settings, because an ordinary transaction ignores limits and would show the
    // plain values.
    meter.model->onBeginTransaction(false);
    const struct {
        const char* range;
        const char* payload;
        const char* shown;
    } rows[] = {
        {"500V", "DATA,MEGG,MEGG,,1999", "1999MΩ"},
        {"500V", "DATA,MEGG,MEGG,>,2000", "OVERMΩ"},
        {"500V", "DATA,MEGG,MEGG,,2000", "2000MΩ"},
        {"250V", "DATA,MEGG,MEGG,>,2000", ">2000MΩ"},
    };
    // A limit is exceeded only above its bound: 2000 against 2000 stays, while ">2000" counts as
    // FLT_MAX and becomes OVER with the unit kept. Code 150 governs the 500V range, so the same
    // ">2000" at 250V is left alone.
    for (const auto& r : rows) {
        range = r.range;
        show(r.payload);
        EXPECT_EQ(MeterViews::paneValue(window, "megg0"), r.shown) << r.range << " " << r.payload;
    }
    show("DATA,EARTH,EARTH,,150");
    EXPECT_EQ(MeterViews::paneValue(window, "earth0"), "HIGHΩ");
    // 99.9 lies under the earth bound of 100 and is shown as it is, in the pane without a unit.
    show("DATA,EARTH,EARTH,,99.9", false);
    EXPECT_EQ(MeterViews::paneValue(window, "earth1"), "99.9");
    EXPECT_EQ(DEDA111ZO::toFloat(">5"), FLT_MAX);
    // FLT_MIN is the smallest normal positive float, not a negative number, so a "<" reading ranks
    // under ordinary positive readings but still above zero.
    EXPECT_EQ(DEDA111ZO::toFloat("<0.1"), FLT_MIN);
    EXPECT_EQ(DEDA111ZO::toFloat(" 2.5 "), 2.5f);
}

} // namespace

// The line parser alone: a line, the live state's test voltage and whether
// the transaction makes no report in, the record (or the state line as it
// came, or nothing) out; no host, clock, link or live state.
TEST(DEDA111ZOLineParserTest, DataLinesStateLinesAndRefusals) {
    using modeltest::fieldsFirst;
    // The test voltage is passed in as an argument, so a case needs no stored key. The same VRNG
    // line appears with notReport true and false to show that this flag alone decides whether it
    // comes back.
    const struct {
        const char* name;
        std::string line;
        std::string testVoltage;
        bool notReport;
        std::string record; // "" nothing
    } cases[] = {
        {"insulation takes the test voltage", "DEDA111ZO,DATA,MEGG,MEGG,>,2000", "500V", false,
         fieldsFirst("MEGG,MEGG,500V,>2000,MΩ", ",,")},
        {"a voltage's AC/DC", "DEDA111ZO,DATA,EARTH,VOLT,AC,,12", "", false, fieldsFirst("EARTH,VOLT,,12,V", ",AC,")},
        {"earth with its switch", "DEDA111ZO,DATA,EARTH,EARTH,,21.5,ON", "", false,
         fieldsFirst("EARTH,EARTH,,21.5,Ω", ",,ON")},
        {"a state line outside a report", "DEDA111ZO,VRNG,500V,", "", true, "VRNG,500V,"},
        {"a state line in a report", "DEDA111ZO,VRNG,500V,", "", false, ""},
        {"a start line", "DEDA111ZO,START", "", false, "START"},
        {"run together", "DEDA111ZO,DAT\nDEDA111ZO,DATA,EARTH,EARTH", "", false, ""},
        {"another tag", "RIRO103VU,VRNG,500V,", "", true, ""},
    };
    for (const auto& c : cases) {
        // parse answers in one of two forms: raw holds a state line as it came, otherwise parts
        // holds the fields that stamped completes with the date and time. A refused line has to
        // end as the empty string, without a stamp.
        const auto made = DEDA111ZO::parse(c.line, c.testVoltage, c.notReport);
        EXPECT_EQ(made.raw ? *made.raw : MeterModel::stamped(made.parts, modeltest::STAMP), c.record) << c.name;
    }
}
