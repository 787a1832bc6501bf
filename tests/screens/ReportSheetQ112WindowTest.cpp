// The report sheet on the launched app with installation tester Q112
// linked: the model's measurement window follows the latest reading, a tap
// on a plate enters its text, and automatic entry enters the report text.

#include <chrono>
#include <thread>

#include "core/BTContext.h"
#include "core/BTDevice.h"
#include "core/ModelDelegate.h"
#include "core/ReportData.h"
#include "engine/Label.h"
#include "report/ReportManager.h"
#include "screens/ReportSheetWindowFixture.h"
#include "screens/SceneNewData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/SheetControlPanel.h"
#include "sim/OVKQ112BTSimulator.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"

namespace screentest {
namespace {

using btframework::SceneSpreadSheet;
using btframework::SheetControlPanel;

constexpr const char* SERIAL = "2212001";
constexpr const char* ADDRESS = "C4:7F:51:12:B0:01";

std::string record(const std::string& function, const std::string& values) {
    return std::string("2024/03/05,07:08:09,35.5,139.25,,,") + SERIAL + "," + function + ",MEAS," + values;
}

class ReportSheetQ112WindowTest : public ReportSheetWindowTest {
protected:
    SceneSpreadSheet* openLinkedSheet() {
        return ReportSheetWindowTest::openLinkedSheet(std::make_shared<sim::OVKQ112BTSimulator>(SERIAL, ADDRESS),
                                                      "OVKQ112BT", SERIAL, ADDRESS);
    }
};

TEST_F(ReportSheetQ112WindowTest, WindowFollowsTheReadingAndItsTextsEnterTheSheet) {
    SceneSpreadSheet* screen = openLinkedSheet();
    ASSERT_NE(screen, nullptr);
    auto* context = btframework::BTContext::getInstance();
    ASSERT_NE(context->model, nullptr);
    ASSERT_EQ(context->model->modelName, "OVKQ112BT");
    SheetControlPanel* panel = screen->getPanel();
    panel->setDirectionConfig(SheetControlPanel::DIRECTION_OFF);
    panel->setAutoConfig(SheetControlPanel::AUTO_OFF);
    panel->setWithUnit(true);
    spreadsheet::Sheet* sheet = screen->getSheetView()->getSheet();

    // The latest reading shows its window, rebuilt as the Function changes.
    context->latest = record("VOLTS", " 230.1,50.0,229.8,0.4");
    run(0.5);
    EXPECT_EQ(plateText(windowRow(screen, "volt0"), "lpevButton"), "230.1V");
    EXPECT_TRUE(windowRow(screen, "volt0")->isVisible());
    context->latest = record("CONT", "0.52,a,b,c,");
    run(0.5);
    EXPECT_EQ(windowRow(screen, "volt0"), nullptr);
    engine::Node* cont = windowRow(screen, "cont0");
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(plateText(cont, "valueButton"), "0.52Ω");
    EXPECT_TRUE(screenshot("q112-window-in-sheet.png"));

    // A tap on the plate enters exactly its text.
    sheet->setCursor(0, 0);
    spreadsheet::Cell* cell = sheet->getActiveCell();
    ASSERT_NE(cell, nullptr);
    tap(cont->getChildByName("valueButton"));
    run(0.2);
    EXPECT_EQ(cell->_text, "0.52Ω");

    // Without unit and with the minimum held, the bare kept minimum.
    panel->setWithUnit(false);
    panel->setHoldConfig(SheetControlPanel::HOLD_MIN);
    context->latest = record("CONT", "0.48,a,b,c,");
    run(0.2);
    context->latest = record("CONT", "0.61,a,b,c,");
    run(0.2);
    EXPECT_EQ(plateText(windowRow(screen, "cont1"), "valueButton"), "0.48");

    // Automatic entry: a saved reading enters the kept text, with the panel's settings.
    panel->setAutoConfig(SheetControlPanel::AUTO_ON);
    context->data->getRepogitory()->push_back(context->latest);
    run(0.2);
    EXPECT_EQ(cell->_text, "0.48");
    // The charger windows keep no text: a saved lock reading enters nothing.
    panel->setHoldConfig(SheetControlPanel::HOLD_OFF);
    context->latest = record("EV/LOCK", " 0.12,OK, 0.15");
    run(0.2);
    EXPECT_EQ(plateText(windowRow(screen, "lock1"), "unlockButton"), " 0.15");
    context->data->getRepogitory()->push_back(context->latest);
    run(0.2);
    EXPECT_EQ(cell->_text, "0.48");
}

// A box of a node in world coordinates.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

TEST_F(ReportSheetQ112WindowTest, TheRcdPhaseWindowStaysBelowThePlatesTitleAndOnThePlate) {
    SceneSpreadSheet* screen = openLinkedSheet();
    ASSERT_NE(screen, nullptr);
    auto* context = btframework::BTContext::getInstance();
    for (bool withUnit : {true, false}) {
        SCOPED_TRACE(withUnit);
        screen->getPanel()->setWithUnit(withUnit);
        // Field 23 names the phase: the 0° window, whose caption pair reaches above its row.
        context->latest = record("ELB AUTO", "25ms,,40ms,,18mA,,,,,,,,,,0°,");
        run(0.5);
        engine::Node* layout = findByName(screen, "measWindowLayout");
        ASSERT_NE(layout, nullptr);
        engine::Node* row = layout->getChildByName(withUnit ? "rcdAuto0-0" : "rcdAuto0-1");
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->isVisible());
        float titleBottom = 1e9f;
        for (const char* name : {"labelTitle", "selimg", "labelDisc"})
            if (engine::Node* n = layout->getChildByName(name))
                titleBottom = std::min(titleBottom, worldBox(n).getMinY());
        const engine::Rect plate = worldBox(findByName(screen, "measWindow"));
        const float plateScale = findByName(screen, "measWindow")->getScale();
        for (engine::Node* widget : row->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(widget);
            if (!widget->isVisible() || (label && label->getString().find_first_not_of(' ') == std::string::npos))
                continue;
            SCOPED_TRACE(label ? label->getString() : widget->getName());
            // The title row stands 4 units into the window's top edge, as laid out.
            EXPECT_LE(worldBox(widget).getMaxY(), titleBottom + 4 * plateScale + 0.5f) << "below the title row";
            EXPECT_LE(worldBox(widget).getMaxX(), plate.getMaxX()) << "on the plate";
        }
    }
}

} // namespace
} // namespace screentest
