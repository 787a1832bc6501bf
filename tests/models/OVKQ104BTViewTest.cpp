// Insulation and continuity tester: the display built from a record (bar,
// scale, marks, digits, clock, verdict and the layout's tag), list cells,
// detail panel and summary line.

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "models/OVKQ104BT.h"
#include "models/OVKQ104BTDisplay.h"

using modeltest::leftEdge;
using modeltest::topEdge;

namespace {

// Each test turns a tester line or a raw record into a node tree, list cell, caption or summary
// text and checks what came out. For displays the path is payload, record, createDisplay, then a
// search of the resulting children by picture name, label text, position, scale or tag. The
// helpers below shorten that path and filter its results. The tests share no state of their own
// beyond the meter that the fixture provides, and some hand createDisplay a raw record to reach
// lengths a converted line would not have.
class OVKQ104BTViewTest : public modeltest::SingleMeterTest<OVKQ104BT> {
protected:
    // The payload leaves out the model's tag, which is put in front here before the line becomes a
    // record. A false measuring flag asks for the held display, and blink picks the phase in which
    // the energisation mark is lit.
    engine::Node* display(const std::string& payload, bool measuring = true, bool blink = true) {
        return meter.model->createDisplay(meter.record("OVKQ104BT," + payload), measuring, blink, 0);
    }
    std::vector<std::string> pictures(const std::string& payload, bool measuring = true) {
        return shownPictures(display(payload, measuring));
    }
    // Keeps the order of the list. A name shorter than the prefix compares unequal, so it is
    // dropped without a length check.
    static std::vector<std::string> withPrefix(const std::vector<std::string>& list, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& p : list)
            if (p.compare(0, prefix.size(), prefix) == 0) out.push_back(p);
        return out;
    }
    // Looks at direct children only; the cast gives null for pictures, which are skipped. The
    // texts keep the order of getChildren, and the tests rely on it when they compare whole lists
    // or pick a label by index.
    static std::vector<std::string> labels(engine::Node* node) {
        std::vector<std::string> out;
        for (auto* child : node->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) out.push_back(label->getString());
        return out;
    }
    // Top edge measured from the canvas's top, as the display is laid out.
    static float fromTop(engine::Node* picture) { return 480 - topEdge(picture); }
};

// Segment numbers fall as the value rises, nine to a decade: 10 gives 23, 1 gives 32 and 0.1 gives
// 41. Everything from 0.1 down to 0 stays at 41, while a value above 5000 gives 0, meaning no
// segment at all.
TEST_F(OVKQ104BTViewTest, BarSegmentsFollowTheLogarithmicThresholds) {
    struct Case {
        float barValue;
        int segment;
    } cases[] = {{5000, 1}, {4500, 1},  {1000, 5},   {200, 13}, {20, 22},     {10, 23},
                 {1, 32},   {0.1f, 41}, {0.05f, 41}, {0, 41},   {5000.5f, 0}, {6000, 0}};
    for (const auto& c : cases) EXPECT_EQ(OVKQ104BTDisplay::barSegment(c.barValue), c.segment) << c.barValue;
    // The bar value is ten times the reading below 500 V; GΩ count 1000 MΩ.
    EXPECT_TRUE(has(pictures("250V,01,03,    20,MΩ"), "standard/bar_l13.png"));
    // At 250 V the reading of 20 MΩ becomes a bar value of 200, hence segment 13, and the scale
    // picture changes with the factor. At 500 V the same reading stays 20 and lands on segment 22.
    EXPECT_TRUE(has(pictures("250V,01,03,    20,MΩ"), "Q104/bar_scale500log.png"));
    EXPECT_TRUE(has(pictures("500V,01,03,    20,MΩ"), "standard/bar_l22.png"));
    EXPECT_TRUE(has(pictures("500V,01,03,    20,MΩ"), "Q104/bar_scale5000log.png"));
    // 0.02 GΩ is 20 MΩ, so it must light the same segment as the 500 V reading above.
    EXPECT_TRUE(has(pictures("1000V,01,03,  0.02,GΩ"), "standard/bar_l22.png"));
    // 6.00 GΩ is 6000 MΩ, past the 5000 limit, so no segment picture may be added.
    EXPECT_TRUE(withPrefix(pictures("1000V,01,03,  6.00,GΩ"), "standard/bar_l").empty());
}

TEST_F(OVKQ104BTViewTest, InsulationReadingShowsTestVoltageBarEnergisationDigitsAndUnit) {
    auto* shown = display("500V,01,03,    20,MΩ", true, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getContentSize(), engine::Size(1024, 480));
    // The record carries no verdict, which leaves the neutral tag.
    EXPECT_EQ(shown->getTag(), OVKQ104BTDisplay::TAG_OTHER);
    auto* bar = findByName(shown, "standard/bar_l22.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(leftEdge(bar), 150);
    EXPECT_FLOAT_EQ(fromTop(bar), 60);
    EXPECT_FLOAT_EQ(bar->getRotation(), 0.6f);
    auto* energisation = findByName(shown, "Q104/energization.png");
    ASSERT_NE(energisation, nullptr);
    // While measuring, the node exists in both blink phases and only its visibility changes; in
    // the held display further down it is missing altogether.
    EXPECT_FALSE(energisation->isVisible()); // off in this blink phase
    EXPECT_TRUE(findByName(display("500V,01,03,    20,MΩ", true, true), "Q104/energization.png")->isVisible());
    auto* voltage = findByName(shown, "Q104/500V.png");
    ASSERT_NE(voltage, nullptr);
    EXPECT_FLOAT_EQ(voltage->getPositionX(), 350 + 7.5f * voltage->getContentSize().width);
    EXPECT_FLOAT_EQ(voltage->getScale(), 1.5f);
    EXPECT_TRUE(has(shownPictures(shown), "standard/unit_mohm.png"));
    EXPECT_FALSE(has(shownPictures(shown), "standard/mark1_hold.png"));
    // "    20" has six characters: its blanks move nothing, the 2 starts at 333.
    auto* two = findByName(shown, "standard/seg_2.png");
    EXPECT_FLOAT_EQ(leftEdge(two), 333);
    EXPECT_FLOAT_EQ(fromTop(two), 170);
    EXPECT_FLOAT_EQ(leftEdge(findByName(shown, "standard/seg_0.png")), 333 + two->getContentSize().width);
    // Five characters with a leading blank: the pen moves by 132 first.
    auto* held = display("500V,01,03, 52.4,MΩ", false);
    auto* five = findByName(held, "standard/seg_5.png");
    auto* dot = findByName(held, "standard/seg_dot.png");
    ASSERT_NE(five, nullptr);
    ASSERT_NE(dot, nullptr);
    // The blank moves the pen from 333 to 465, where the 5 begins. In the six-character value
    // above, the blanks left the pen at 333.
    EXPECT_FLOAT_EQ(leftEdge(five), 333 + 132);
    EXPECT_TRUE(has(shownPictures(held), "standard/mark1_hold.png"));
    EXPECT_EQ(findByName(held, "Q104/energization.png"), nullptr);
    // The dot's right edge meets the pen and moves nothing.
    const float pen =
        333 + 132 + five->getContentSize().width + findByName(held, "standard/seg_2.png")->getContentSize().width;
    EXPECT_FLOAT_EQ(leftEdge(dot) + dot->getContentSize().width, pen);
    EXPECT_FLOAT_EQ(leftEdge(findByName(held, "standard/seg_4.png")), pen);
}

TEST_F(OVKQ104BTViewTest, SignsUnitsAndShortRecords) {
    // 4000 itself lies below the 5000 limit of the bar, so the missing segment comes from the sign
    // and not from the number. The scale is still drawn.
    auto greater = pictures("1000V,01,03,>4000,MΩ");
    EXPECT_TRUE(has(greater, "standard/ltgt_gt.png"));
    EXPECT_TRUE(withPrefix(greater, "standard/bar_l").empty());
    EXPECT_TRUE(has(greater, "Q104/bar_scale5000log.png"));
    auto* less = display("500V,01,03,<0.10,MΩ");
    auto* lt = findByName(less, "standard/ltgt_lt.png");
    ASSERT_NE(lt, nullptr);
    // The sign is placed by its right edge, so its left edge depends on the width of the picture.
    EXPECT_FLOAT_EQ(leftEdge(lt) + lt->getContentSize().width, 280);
    EXPECT_TRUE(has(pictures("1000V,01,03,  1.25,GΩ"), "standard/unit_gohm.png"));

    // Continuity: no test voltage, bar, scale or energisation; the ohm unit.
    auto cont = pictures("CONT,01,02,  0.52,Ω", false);
    // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
    // the names that should not be there.
    EXPECT_EQ(withPrefix(cont, "Q104/"), std::vector<std::string>{});
    EXPECT_TRUE(withPrefix(cont, "standard/bar_l").empty());
    EXPECT_TRUE(has(cont, "standard/unit_ohm.png"));
    EXPECT_TRUE(has(cont, "standard/mark1_hold.png"));
    EXPECT_EQ(display("CONT,01,02,  0.52,Ω")->getTag(), OVKQ104BTDisplay::TAG_OTHER);

    // Voltage: AC/DC from the trimmed Meas.info, the minus of a negative DC value.
    auto dc = pictures("VOLT,01,02,  12.6,V,DC-", false);
    EXPECT_TRUE(has(dc, "standard/acdc_dc.png"));
    EXPECT_TRUE(has(dc, "standard/ltgt_minus.png"));
    EXPECT_TRUE(has(dc, "standard/unit_v.png"));
    // The display was asked for as held, yet a voltage reading carries no hold mark, unlike the
    // continuity reading above.
    EXPECT_FALSE(has(dc, "standard/mark1_hold.png"));
    EXPECT_TRUE(withPrefix(dc, "standard/bar_").empty());
    // The blank in front of AC has to be trimmed before the text can select the picture.
    auto ac = pictures("VOLT,01,02,   231,V, AC", false);
    EXPECT_TRUE(has(ac, "standard/acdc_ac.png"));
    EXPECT_FALSE(has(ac, "standard/ltgt_minus.png"));
    EXPECT_TRUE(has(pictures("VOLT,01,02,  12.6,V, DC"), "standard/acdc_dc.png"));

    // 11 fields: only the 5000 scale and the megohm unit; the tag is left alone.
    auto* empty = meter.model->createDisplay("a,b,c,d,e,f,g,h,i,j,k", true, true, 0);
    EXPECT_EQ(shownPictures(empty), (std::vector<std::string>{"Q104/bar_scale5000log.png", "standard/unit_mohm.png"}));
    EXPECT_EQ(empty->getTag(), engine::Node::INVALID_TAG);
    // An empty record takes the same route as a short one and still yields the scale and the unit,
    // here with both flags off.
    EXPECT_EQ(shownPictures(meter.model->createDisplay("", false, false, 0)).size(), 2u);
}

TEST_F(OVKQ104BTViewTest, DisplayPicturesNameEveryPictureButTheBarSegments) {
    // The check runs both ways: each announced name must resolve to a file, and each picture drawn
    // for the payloads below must have been announced. Bar segments are exempt from the second
    // part.
    const auto ahead = meter.model->displayPictures();
    for (const auto& picture : ahead)
        EXPECT_FALSE(engine::FileUtils::getInstance()->fullPathForFilename(picture).empty()) << picture;
    for (const char* payload :
         {"500V,01,03,    20,MΩ", "1000V,01,03,<0.10,MΩ", "250V,01,03, 52.4,GΩ", "CONT,01,02,  0.52,Ω,,,,,,FAIL",
          "500V,01,03, 105.3,MΩ,10:00,,MΩ,1.25,,PASS", "VOLT,01,01, -12.8,V", "50V,01,03,>1.96,MΩ"}) {
        // Both states are needed, since the hold mark appears only in held displays and the
        // energisation mark only while measuring.
        for (bool measuring : {true, false}) {
            for (const auto& picture : pictures(payload, measuring)) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test. The scale pictures do not begin this way and are still checked.
                if (picture.rfind("standard/bar_l", 0) == 0) continue;
                EXPECT_TRUE(has(ahead, picture)) << payload << ": " << picture;
            }
        }
    }
}

TEST_F(OVKQ104BTViewTest, TimedBlockShowsClockResultsAndVerdict) {
    // After the unit come the clock, the one-minute value and its unit, DAR, PI and the verdict.
    // The one-minute value and PI are empty here and must appear as four dashes.
    auto* pass = display("500V,01,03, 105.3,MΩ,10:00,,MΩ,1.25,,PASS");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getTag(), OVKQ104BTDisplay::TAG_PASS);
    auto shown = shownPictures(pass);
    EXPECT_TRUE(has(shown, "Q104/mater_pass.png"));
    EXPECT_TRUE(has(shown, "Q104/mater_comp.png"));
    EXPECT_EQ(labels(pass), (std::vector<std::string>{"1min: ---- MΩ", "DAR: 1.25", "PI: ----"}));
    // The clock: 1, 0, ":", 0, 0 in half-size digits from a pen at 0.
    std::vector<engine::Node*> clock;
    // The main digits are not drawn at half scale, which separates them from the clock's digits;
    // the colon is picked by name so that its own scale does not matter.
    for (auto* child : pass->getChildren())
        if (child->getScale() == 0.5f || child->getName() == "Q104/seg_colon_bk.png") clock.push_back(child);
    ASSERT_EQ(clock.size(), 5u);
    // This is the unscaled width. At half scale each digit moves the pen by w / 2, so with a width
    // of 100 the first two digits would sit at 30 and 80, and the colon is placed from a pen at
    // 100.
    const float w = clock[0]->getContentSize().width;
    EXPECT_FLOAT_EQ(clock[0]->getPositionX(), -20 + w / 2);
    EXPECT_FLOAT_EQ(clock[1]->getPositionX(), w / 2 - 20 + w / 2);
    EXPECT_EQ(clock[2]->getName(), "Q104/seg_colon_bk.png");
    EXPECT_FLOAT_EQ(clock[2]->getPositionX(), w - 20 + clock[2]->getContentSize().width);
    EXPECT_TRUE(writeDisplayShot(pass, "OVKQ104BT.png"));

    // A leading zero of a four-character clock is left blank; three characters draw nothing.
    auto* zero = display("500V,01,03, 105.3,MΩ,0:15,,MΩ,,,");
    int halfDigits = 0;
    // The comparison adds 1 for each half-size child. For 0:15 only the 1 and the 5 remain, as the
    // colon is not counted here.
    for (auto* child : zero->getChildren()) halfDigits += child->getScale() == 0.5f;
    EXPECT_EQ(halfDigits, 2);
    EXPECT_TRUE(has(shownPictures(zero), "Q104/seg_colon_bk.png"));
    EXPECT_EQ(zero->getTag(), OVKQ104BTDisplay::TAG_OTHER);
    auto* shortClock = display("500V,01,03, 105.3,MΩ,1:0,,MΩ,,,");
    EXPECT_FALSE(has(shownPictures(shortClock), "Q104/seg_colon_bk.png"));

    // The five empty fields keep the verdict in its column; a continuity record has a verdict but
    // no timed values.
    auto* fail = display("CONT,01,02,  2.87,Ω,,,,,,FAIL");
    EXPECT_EQ(fail->getTag(), OVKQ104BTDisplay::TAG_FAIL);
    EXPECT_TRUE(has(shownPictures(fail), "Q104/mater_fail.png"));
    EXPECT_FALSE(has(shownPictures(fail), "Q104/mater_comp.png")); // not for continuity
    auto* mark = findByName(fail, "Q104/mater_fail.png");
    EXPECT_FLOAT_EQ(fromTop(mark), 250);
    EXPECT_FLOAT_EQ(mark->getScale(), 0.7f);
}

TEST_F(OVKQ104BTViewTest, ListCellsDetailAndSummaryNameTheFunction) {
    const std::string insu = MeterModel::localized("function.insu");
    const std::string volt = MeterModel::localized("function.volt");
    const std::string cont = MeterModel::localized("function.cont");
    // Stops the test if the translation is missing, because comparisons built on an empty name
    // would prove little.
    ASSERT_FALSE(insu.empty());
    const auto* table = meter.model->getDataListColInfo();
    // Fatal on purpose, since the last column is read by index right after it.
    ASSERT_EQ(btframework::DataListColInfo::countColumns(table), 8);
    EXPECT_FALSE(table[7].visible);
    // The marker text keeps a cell that has no label apart from a label with an empty string.
    auto text = [&](const std::string& record, int row) {
        auto* label =
            dynamic_cast<engine::Label*>(meter.model->createDataListContent(fields(record), &table[row], {120, 60}));
        return label ? label->getString() : std::string("<none>");
    };
    const std::string timed = meter.record("OVKQ104BT,50V,01,03, 105.3,MΩ,1:00, 105.3,MΩ,1.25,2.5,PASS");
    EXPECT_EQ(text(timed, 1), insu + "\n50V");
    EXPECT_EQ(text(timed, 2), " 105.3 MΩ");
    EXPECT_EQ(text(timed, 6), modeltest::SERIAL);
    EXPECT_EQ(text(timed, 7), "1min: 105.3 MΩ\nDAR:1.25, PI:2.5");
    // Without a timed block the hidden results column yields no label, and continuity adds no
    // second line to its name.
    const std::string plain = meter.record("OVKQ104BT,CONT,01,02,  0.52,Ω");
    EXPECT_EQ(text(plain, 1), cont);
    EXPECT_EQ(text(plain, 7), "<none>");
    EXPECT_EQ(text(meter.record("OVKQ104BT,VOLT,01,02,   231,V,AC"), 1), volt + "\nAC");
    // Short records are spelled out here: without an AC/DC field the name stands alone, and with
    // only date and time there is no function to name.
    EXPECT_EQ(text("2024/03/05,07:08:09,VOLT,01,02", 1), volt);
    EXPECT_EQ(text("2024/03/05,07:08:09", 1), "<none>");
    EXPECT_EQ(text("2024/03/05,07:08:09,VOLT,01,02", 2), "<none>");

    // The caption is the first label and the value the second; at() throws if the panel has none,
    // so the test fails instead of reading past the end.
    auto captionOf = [&](const std::string& record) {
        return labels(meter.model->createMeasDetail(fields(record), {600, 300})).at(0);
    };
    EXPECT_EQ(captionOf(plain), cont + " "); // no Meas.info
    EXPECT_EQ(captionOf(timed), insu + " 50V");
    EXPECT_EQ(captionOf(meter.record("OVKQ104BT,VOLT,01,02,   231,V,AC")), volt + " AC");
    EXPECT_EQ(labels(meter.model->createMeasDetail(fields(plain), {600, 300})).at(1), "  0.52");

    const btframework::DataListColInfo function{"datalist.function", 0.8f, engine::TextHAlignment::CENTER, 20, true};
    auto drawingCell = [&](const std::string& line) {
        auto* label = dynamic_cast<engine::Label*>(
            meter.model->createDrawingDataListContent(fields(meter.drawing(line)), &function, {90, 60}));
        return label ? label->getString() : std::string("<none>");
    };
    EXPECT_EQ(drawingCell("OVKQ104BT,500V,01,03,  52.4,MΩ"), insu + "\n500V");
    // A drawing cell leaves out the AC/DC text that the list cell above shows, but keeps the test
    // voltage for insulation.
    EXPECT_EQ(drawingCell("OVKQ104BT,VOLT,01,02,   231,V,AC"), volt);
    EXPECT_EQ(drawingCell("OVKQ104BT,CONT,01,02,  0.52,Ω"), cont);

    // The value keeps its padding: one separating blank and the two in front of 52.4 make the
    // three seen here.
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields(meter.drawing("OVKQ104BT,500V,01,03,  52.4,MΩ"))),
              insu + " 500V   52.4 MΩ");
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields(meter.drawing("OVKQ104BT,VOLT,01,02,   231,V,AC"))),
              volt + "    231 V");
    // A START marker holds no reading, so its summary is empty.
    EXPECT_EQ(meter.model->createMiniMeasViewText(fields(meter.drawing("OVKQ104BT,START"))), "");
}

} // namespace
