// The report sheet on the launched app with installation tester Q113
// linked: the model's measurement window follows the latest reading (posted
// as records), a tap on a plate enters its text, and automatic entry enters
// the report text, except for the automatic RCD sequence.

#include "core/BTContext.h"
#include "core/ModelDelegate.h"
#include "screens/ReportSheetWindowFixture.h"
#include "screens/SheetControlPanel.h"
#include "sim/LengthFramedInstrument.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"

namespace screentest {
namespace {

using btframework::SheetControlPanel;

constexpr const char* SERIAL = "3301001";
constexpr const char* ADDRESS = "C4:7F:51:13:B0:01";

// A record of n fields with the given values from field 9 on, the rest empty.
std::string record(const std::string& function, std::vector<std::string> values, std::size_t n) {
    std::string r = std::string("2025/01/02,10:11:12,35.5,139.25,,,") + SERIAL + "," + function + ",MEAS";
    values.resize(n - 9);
    for (const std::string& v : values) r += "," + v;
    return r;
}

class ReportSheetQ113WindowTest : public ReportSheetWindowTest {};

TEST_F(ReportSheetQ113WindowTest, WindowFollowsTheReadingAndItsTextsEnterTheSheet) {
    SceneSpreadSheet* screen = openLinkedSheet(
        std::make_shared<sim::LengthFramedInstrument>("OVKQ113BT", SERIAL, ADDRESS), "OVKQ113BT", SERIAL, ADDRESS);
    ASSERT_NE(screen, nullptr);
    auto* context = btframework::BTContext::getInstance();
    ASSERT_NE(context->model, nullptr);
    ASSERT_EQ(context->model->modelName, "OVKQ113BT");
    SheetControlPanel* panel = screen->getPanel();
    panel->setDirectionConfig(SheetControlPanel::DIRECTION_OFF);
    panel->setAutoConfig(SheetControlPanel::AUTO_OFF);
    panel->setWithUnit(true);
    spreadsheet::Sheet* sheet = screen->getSheetView()->getSheet();

    context->latest = record("LOOP HIGH", {" 0.42", "1.23k"}, 23);
    run(0.5);
    engine::Node* loop = windowRow(screen, "loopHigh0");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(plateText(loop, "valueButton"), "0.42Ω");
    EXPECT_EQ(plateText(loop, "pfcButton"), "1.23kA");
    EXPECT_TRUE(screenshot("q113-window-in-sheet.png"));

    // A tap on a plate enters exactly its text.
    sheet->setCursor(0, 0);
    spreadsheet::Cell* cell = sheet->getActiveCell();
    ASSERT_NE(cell, nullptr);
    tap(loop->getChildByName("pfcButton"));
    run(0.2);
    EXPECT_EQ(cell->_text, "1.23kA");

    // Automatic entry without unit: a saved reading enters the bare report text.
    panel->setWithUnit(false);
    panel->setAutoConfig(SheetControlPanel::AUTO_ON);
    context->latest = record("RCD RAMP", {"18mA"}, 25);
    run(0.2);
    EXPECT_EQ(windowRow(screen, "loopHigh0"), nullptr);
    EXPECT_EQ(plateText(windowRow(screen, "rcd1"), "valueButton"), "18");
    context->data->getRepogitory()->push_back(context->latest);
    run(0.2);
    EXPECT_EQ(cell->_text, "18");

    // The automatic sequence keeps no text: a saved reading enters nothing, a tap does.
    context->latest = record("RCD AUTO", {"", "", "25ms", "30ms"}, 27);
    run(0.2);
    engine::Node* grid = windowRow(screen, "rcdAuto1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(plateText(grid, "21Button"), "30");
    context->data->getRepogitory()->push_back(context->latest);
    run(0.2);
    EXPECT_EQ(cell->_text, "18");
    tap(grid->getChildByName("21Button"));
    run(0.2);
    EXPECT_EQ(cell->_text, "30");
}

} // namespace
} // namespace screentest
